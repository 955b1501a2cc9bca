// Replacing a table's files on a share whose client renames no file that is open, nor over
// one (an SMB share, served here by sharefs with rename=refuse_open at two mount points,
// two workstations): the index rebuild, the restructure and the import's move into place
// take the new files in when nobody else holds the old ones; when another workstation holds
// an old file open they leave every old file exactly as it was, report the error and keep
// no work file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "storage/tests/support/share_mount.h"
#include "storage/tests/support/whole_file.h"
#include "table_test_support.h"
#include "toolkit/core/import_work_folder.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_restructure.h"

namespace toolkit {
namespace {

using storagetest::ShareMount;
using table_test::makeWaterTable;
using table_test::rowsOf;
using table_test::tagsOf;
using Side = ShareMount::Side;
namespace fs = std::filesystem;

const std::vector<std::string> kCompared = {"ID", "NAME", "RUS"};

// A file held open through the other mount: another workstation that has it open.
class HeldOpen {
  public:
    explicit HeldOpen(const std::string& path)
        : fd_(path.empty() ? -1 : ::open(path.c_str(), O_RDONLY)) {}
    ~HeldOpen() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool holding() const { return fd_ >= 0; }

  private:
    int fd_;
};

class ShareReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        share_ = std::make_unique<ShareMount>(storagetest::shareOptions("samba"));
        ASSERT_FALSE(storage::platform::renameReplacesOpenFiles(share_->a() + "/"))
            << "the share's client renames over open files";
    }

    // The names in the server's folder.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(share_->backing())) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    std::string bytes(const std::string& name) const {
        return storagetest::readText(share_->file(Side::Backing, name));
    }
    // Empties the folder for the next case, through the workstation that works in it (its
    // client then knows at once that the names are gone).
    void clear() const {
        for (const std::string& name : names()) {
            fs::remove_all(share_->file(Side::A, name));
        }
    }
    // What another workstation holding `name` open (none when empty) sees as "the file".
    std::string onB(const std::string& name) const {
        return name.empty() ? std::string() : share_->file(Side::B, name);
    }

    std::unique_ptr<ShareMount> share_;
    RecordingUi recorded_;
    ScopedUi scoped_{recorded_};
};

TEST_F(ShareReplace, IndexRebuildTakesTheNewIndexInOrLeavesTheOldOneAsItWas) {
    struct Case {
        const char* name;
        const char* heldOpen;  // by the other workstation; "" none
        bool replaced;
    };
    const Case cases[] = {
        {"nobody else has the index open", "", true},
        {"another workstation holds the index open", "WATER.mdx", false},
    };
    for (const Case& each : cases) {
        const std::string path = share_->file(Side::A, "WATER.DBF");
        const auto rows = makeWaterTable(path, 300);
        recorded_.clear();
        const std::string table = bytes("WATER.DBF");
        const std::string index = bytes("WATER.mdx");
        {
            const HeldOpen other(onB(each.heldOpen));
            ASSERT_EQ(other.holding(), !each.replaced) << each.name;
            EXPECT_TRUE(BuildTag(path, "NM", "NAME", 0)) << each.name;
        }
        EXPECT_EQ(names(), (std::set<std::string>{"WATER.DBF", "WATER.mdx"}))
            << each.name << ": no work file and nothing moved aside is left";
        EXPECT_EQ(rowsOf(path, kCompared), rows) << each.name;
        EXPECT_EQ(tagsOf(path), "IND|ID;NM|NAME;") << each.name;
        if (each.replaced) {
            EXPECT_TRUE(recorded_.messages().empty())
                << each.name << ": " << recorded_.messages().front();
        } else {
            EXPECT_EQ(bytes("WATER.DBF"), table) << each.name;
            EXPECT_EQ(bytes("WATER.mdx"), index) << each.name;
            ASSERT_EQ(recorded_.messages().size(), 1u) << each.name;
            EXPECT_EQ(recorded_.messages()[0].kind, MessageKind::Error) << each.name;
            EXPECT_NE(recorded_.messages()[0].text.find(indexFileName(path)), std::string::npos)
                << each.name << ": " << recorded_.messages()[0];
        }
        clear();
    }
}

TEST_F(ShareReplace, RestructureTakesTheNewTableInOrRollsBackWithTheOldOneAsItWas) {
    struct Case {
        const char* name;
        const char* heldOpen;
        bool restructured;
    };
    const Case cases[] = {
        {"nobody else has the table open", "", true},
        {"another workstation opens the old table", "WATER.DBF", false},
    };
    for (const Case& each : cases) {
        const std::string path = share_->file(Side::A, "WATER.DBF");
        const auto rows = makeWaterTable(path, 300);
        recorded_.clear();
        const std::string table = bytes("WATER.DBF");
        const std::string index = bytes("WATER.mdx");
        bool done = false;
        {
            const HeldOpen other(onB(each.heldOpen));
            std::string fields = "ID,C,8,0;NAME,C,20,0;RUS,N,8,2;CUDA,C,1,0;";
            done = MaintainTable(4, path, fields, "", "", true, false);
        }
        EXPECT_EQ(done, each.restructured) << each.name;
        EXPECT_EQ(rowsOf(path, kCompared), rows) << each.name;
        EXPECT_EQ(tagsOf(path), "IND|ID;NM|NAME;") << each.name;
        if (each.restructured) {
            EXPECT_EQ(names(), (std::set<std::string>{"WATER.DBF", "WATER.mdx", "WATER_old.dbf",
                                                      "WATER_old.mdx"}))
                << each.name << ": the backups stay, no work file";
            EXPECT_TRUE(recorded_.messages().empty())
                << each.name << ": " << recorded_.messages().front();
        } else {
            EXPECT_EQ(names(), (std::set<std::string>{"WATER.DBF", "WATER.mdx"})) << each.name;
            EXPECT_EQ(bytes("WATER.DBF"), table) << each.name;
            EXPECT_EQ(bytes("WATER.mdx"), index) << each.name;
            ASSERT_EQ(recorded_.messages().size(), 1u) << each.name;
            EXPECT_EQ(
                recorded_.messages()[0].text.rfind(cp1251("Реструктуризация не выполнена: "), 0),
                0u)
                << each.name << ": " << recorded_.messages()[0];
        }
        clear();
    }
}

TEST_F(ShareReplace, ImportMovesItsFilesInOrLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        bool tableThere;       // another workstation's import put a table in place meanwhile
        const char* heldOpen;  // by the other workstation; "" none
        bool moved;
    };
    const Case cases[] = {
        {"an empty folder", false, "", true},
        {"a table there, nobody holds it", true, "", true},
        {"a table there, held open by another workstation", true, "T.DBF", false},
        {"its index held open by another workstation", true, "t.MDX", false},
    };
    for (const Case& each : cases) {
        const std::string directories = share_->a() + "/";
        if (each.tableThere) {
            storagetest::writeText(share_->file(Side::A, "T.DBF"), "old table");
            storagetest::writeText(share_->file(Side::A, "t.MDX"), "old index");
        }
        bool moved = false;
        {
            ImportWorkFolder work(directories, "T-import-");
            storagetest::writeText(work.path() + "T.DBF", "new table");
            storagetest::writeText(work.path() + "T.mdx", "new index");
            const HeldOpen other(onB(each.heldOpen));
            try {
                work.moveInPlace("T.DBF");
                moved = true;
            } catch (const storage::DbfError&) {
                // the refused rename: the caller shows it
            }
        }
        EXPECT_EQ(moved, each.moved) << each.name;
        const std::string index = each.tableThere ? "t.MDX" : "T.mdx";
        EXPECT_EQ(names(), (std::set<std::string>{"T.DBF", index}))
            << each.name << ": the work folder is gone, nothing moved aside is left";
        EXPECT_EQ(bytes("T.DBF"), each.moved ? "new table" : "old table") << each.name;
        EXPECT_EQ(bytes(index), each.moved ? "new index" : "old index") << each.name;
        clear();
    }
}

}  // namespace
}  // namespace toolkit
