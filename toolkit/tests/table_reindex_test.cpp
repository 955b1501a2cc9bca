// Rebuilding index tags against crashes: "Переиндексация" (BuildTag of one tag) and the
// rebuild of every tag (the command-line tool's reindex) killed at random moments of a
// large build keep every row and every tag, with an index that agrees with the table, and
// leave no work file once the table is opened again; the states a dead rebuild can leave
// are put right by the next open; a tag is still built while another program has the
// table open.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "table_test_support.h"
#include "toolkit/core/table_index_rebuild.h"
#include "toolkit/core/table_names.h"

namespace toolkit {
namespace {

using table_test::fromEnvironment;
using table_test::makeWaterTable;
using table_test::rowsOf;
using table_test::runTool;
using table_test::tagsOf;
using table_test::workFiles;
using test_support::TempFolder;
namespace fs = std::filesystem;

const std::vector<std::string> kCompared = {"ID", "NAME", "RUS"};
const std::string kTags = "IND|ID;NM|NAME;";

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first `count` IDs in the order of `tag`.
std::vector<std::string> firstInTag(const std::string& path, const std::string& tag, int count) {
    std::vector<std::string> ids;
    auto table = dataSetFor(path, false);
    table->Open();
    table->OpenIndex(indexFileList(indexFileName(path)), tag);
    for (table->First(); !table->Eof() && static_cast<int>(ids.size()) < count; table->Next()) {
        ids.push_back(table->FindField("ID")->AsString());
    }
    table->Close();
    return ids;
}

class Reindex : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.path() + "/WATER.DBF";
        index_ = indexFileName(path_);
        saved_ = folder_.path() + "/saved";
    }

    // Every row, both tags, an index that agrees with the table, no work file.
    void expectIntact(const std::vector<std::string>& rows, const std::string& when) {
        EXPECT_EQ(rowsOf(path_, kCompared), rows) << when;
        EXPECT_EQ(tagsOf(path_), kTags) << when;
        EXPECT_EQ(runTool({"check", path_}, {}), 0) << when << ": index agrees with the table";
        EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{}) << when;
        EXPECT_EQ(table_test::headerByte(path_, 28), 1) << when << ": the table claims its index";
    }

    void save() {
        fs::create_directory(saved_);
        for (const std::string& file : {path_, index_}) {
            fs::copy_file(file, saved_ + "/" + fs::path(file).filename().string(),
                          fs::copy_options::overwrite_existing);
        }
    }

    void restore() {
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            if (entry.is_regular_file()) {
                fs::remove(entry.path());
            }
        }
        for (const auto& entry : fs::directory_iterator(saved_)) {
            fs::copy_file(entry.path(), folder_.path() + "/" + entry.path().filename().string());
        }
    }

    TempFolder folder_;
    std::string path_;
    std::string index_;
    std::string saved_;
};

// Runs `rebuild` (0 when done, the status of a killed one below 0) uninterrupted, then killed at
// `kills` random moments of such a run; after each kill the table is intact at its next open, and
// the next rebuild works. WD_REINDEX_ROWS and WD_REINDEX_KILLS make it the large run.
void killAtRandomMoments(const std::function<int(std::chrono::microseconds)>& rebuild,
                         const std::function<void(const std::string&)>& expectIntact,
                         const std::function<void()>& restore) {
    const std::uint32_t kills = fromEnvironment("WD_REINDEX_KILLS", 8);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(rebuild({}), 0);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    expectIntact("uninterrupted rebuild");
    std::mt19937 random(777);
    std::uint32_t interrupted = 0;
    for (std::uint32_t k = 0; k < kills; ++k) {
        restore();
        const auto moment = std::chrono::microseconds(
            std::uniform_int_distribution<std::int64_t>(500, duration.count())(random));
        const int status = rebuild(moment);
        interrupted += status == -SIGKILL ? 1 : 0;
        const std::string when = "kill after " + std::to_string(moment.count()) + " us (status " +
                                 std::to_string(status) + ")";
        std::cerr << when << "\n";
        expectIntact(when);
        EXPECT_EQ(rebuild({}), 0) << when << ": next rebuild";
        expectIntact(when + ", rebuilt again");
    }
    EXPECT_GT(interrupted, 0u) << "no kill landed while the rebuild was working";
}

TEST_F(Reindex, RebuildOfEveryTagKilledAtRandomMomentsKeepsEveryTag) {
    const auto rows = makeWaterTable(path_, fromEnvironment("WD_REINDEX_ROWS", 30000));
    save();
    killAtRandomMoments(
        [&](std::chrono::microseconds after) {
            return runTool({"reindex", path_}, after);
        },
        [&](const std::string& when) { expectIntact(rows, when); }, [&] { restore(); });
}

// The settings dialog's "Переиндексация": BuildTag of tag IND, in a process of its own.
TEST_F(Reindex, TagBuildKilledAtRandomMomentsKeepsEveryTag) {
    const auto rows = makeWaterTable(path_, fromEnvironment("WD_REINDEX_ROWS", 30000));
    save();
    const auto buildTag = [&](std::chrono::microseconds after) {
        const pid_t child = table_test::startChild([&] {
            RecordingUi quiet;
            ScopedUi scoped(quiet);
            return BuildTag(path_, "IND", "ID", 0) && quiet.messages().empty();
        });
        if (after.count() > 0) {
            std::this_thread::sleep_for(after);
            ::kill(child, SIGKILL);
        }
        const int status = table_test::waitChild(child);
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    };
    killAtRandomMoments(
        buildTag,
        [&](const std::string& when) {
            expectIntact(rows, when);
            EXPECT_EQ(firstInTag(path_, "IND", 2),
                      (std::vector<std::string>{"W0000001", "W0000002"}))
                << when;
        },
        [&] { restore(); });
}

// The states a rebuild that died can leave, made from the files of a finished one: the
// work table "_pk<table key>_<stamp>.dbf" (the mark of a build in progress) with a partial or a
// complete new index, or the new index alone (complete, waiting for its rename).
TEST_F(Reindex, NextOpenPutsRightWhatADeadRebuildLeft) {
    const auto rows = makeWaterTable(path_, 3000);
    const std::string oldIndex = folder_.path() + "/old.mdx";
    fs::copy_file(index_, oldIndex);
    {
        RecordingUi quiet;
        ScopedUi scoped(quiet);
        // the new index differs from the old: IND now keeps every record
        BuildTag(path_, "IND", "ID", 1);
    }
    const std::string newIndex = folder_.path() + "/new.mdx";
    fs::copy_file(index_, newIndex);
    ASSERT_NE(bytesOf(oldIndex), bytesOf(newIndex));
    const std::string stem = folder_.path() + "/_pk131313130";

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> work;  // work file <- copy of
        std::string expected;                                   // the index after the open
    };
    const std::vector<Case> cases = {
        {"work table, index copy half written",
         {{".dbf", ""}, {".mdx", newIndex + "/2"}},
         oldIndex},
        {"work table, index copy complete", {{".dbf", ""}, {".mdx", newIndex}}, oldIndex},
        {"index copy complete, work table gone", {{".mdx", newIndex}}, newIndex},
    };
    for (const Case& c : cases) {
        fs::copy_file(oldIndex, index_, fs::copy_options::overwrite_existing);
        for (const auto& [suffix, from] : c.work) {
            if (from.empty()) {
                std::ofstream(stem + suffix);
            } else if (from.ends_with("/2")) {
                const std::string whole = bytesOf(newIndex);
                std::ofstream(stem + suffix, std::ios::binary) << whole.substr(0, whole.size() / 2);
            } else {
                fs::copy_file(from, stem + suffix);
            }
        }
        EXPECT_EQ(rowsOf(path_, kCompared), rows) << c.name;
        EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(bytesOf(index_), bytesOf(c.expected)) << c.name << ": index in place";
        EXPECT_EQ(tagsOf(path_), kTags) << c.name;
        EXPECT_EQ(runTool({"check", path_}, {}), 0) << c.name;
    }
}

// While another program has the table open, BuildTag cannot hold it alone: the tag is
// built in the shared index, as before, and the other tags stay.
TEST_F(Reindex, TagBuildWhileAnotherProgramHasTheTableOpen) {
    const auto rows = makeWaterTable(path_, 500);
    table_test::TableHolder holder(path_);
    ASSERT_TRUE(holder.opened());
    RecordingUi ui;
    ScopedUi scoped(ui);
    EXPECT_TRUE(BuildTag(path_, "IND", "ID", 1));
    EXPECT_TRUE(ui.messages().empty());
    holder.release();
    EXPECT_EQ(tagsOf(path_), kTags);
    std::string unused;
    EXPECT_FALSE(MaintainTable(7, path_, unused, "IND", "", true, false))
        << "IND rebuilt, not unique";
    EXPECT_EQ(runTool({"check", path_}, {}), 0);
    EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{});
}

// Rebuilding one tag keeps the others whole: their filter and order survive.
TEST_F(Reindex, TagBuildKeepsTheOtherTagsDefinitions) {
    makeWaterTable(path_, 200);
    ASSERT_EQ(runTool({"index", path_, "DESC", "ID", "--descending"}, {}), 0);
    EXPECT_EQ(firstInTag(path_, "DESC", 1), std::vector<std::string>{"W0000200"});
    RecordingUi ui;
    ScopedUi scoped(ui);
    EXPECT_TRUE(BuildTag(path_, "IND", "NAME", 0));
    EXPECT_EQ(tagsOf(path_), "DESC|ID;IND|NAME;NM|NAME;");
    EXPECT_EQ(firstInTag(path_, "DESC", 1), std::vector<std::string>{"W0000200"});
    EXPECT_TRUE(BuildTag(path_, "IND", "NOSUCHFIELD", 0));
    EXPECT_EQ(ui.messages(),
              (std::vector<RecordedMessage>{
                  {MessageKind::Info, cp1251("DB07 Неверное индексное выражение: NOSUCHFIELD")}}));
    EXPECT_EQ(tagsOf(path_), "DESC|ID;IND|NAME;NM|NAME;") << "a bad key leaves the index as it was";
    EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{});
}

// The definitions of `tags` as text: name, key, filter, unique, descending.
std::string definitionsOf(const std::vector<TagDefinition>& tags) {
    std::string text;
    for (const TagDefinition& tag : tags) {
        text += tag.name + "|" + tag.expression + "|" + tag.forExpression +
                (tag.unique ? "|unique" : "|") + (tag.descending ? "|descending;" : "|;");
    }
    return text;
}

// The rebuild of every tag gives each back as the old index states it (a tag keeping every
// record of a key stays so, a descending one descending), and changes nothing when a tag
// cannot be given back: an empty index file, a key whose field the table no longer has.
TEST_F(Reindex, RebuildOfEveryTagKeepsEachAsTheIndexStatesItOrChangesNothing) {
    makeWaterTable(path_, 300);
    ASSERT_EQ(runTool({"index", path_, "ALL", "RUS"}, {}), 0);
    ASSERT_EQ(runTool({"index", path_, "DESC", "ID", "--descending"}, {}), 0);
    const std::string stated = "ALL|RUS|||;DESC|ID|||descending;IND|ID||unique|;NM|NAME||unique|;";
    const auto rebuild = [&] {
        auto table = dataSetFor(path_, true);
        table->Open();
        try {
            const bool rebuilt = rebuildProductionIndex(*table, path_);
            table->Close();
            return rebuilt;
        } catch (...) {
            table->Close();
            throw;
        }
    };
    const auto definitions = [&] {
        auto table = dataSetFor(path_, true);
        table->Open();
        const std::string text = definitionsOf(indexTagDefinitions(*table, index_));
        table->Close();
        return text;
    };
    ASSERT_EQ(definitions(), stated);
    EXPECT_TRUE(rebuild());
    EXPECT_EQ(definitions(), stated);
    EXPECT_EQ(runTool({"check", path_}, {}), 0);

    struct Case {
        const char* name;
        std::function<void()> damage;
        storage::DbfErrorKind kind;
    };
    const Case cases[] = {
        {"an empty index", [&] { std::ofstream(index_, std::ios::trunc); },
         storage::DbfErrorKind::Corrupt},
        // the table's field RUS renamed RUX: tag ALL names a field the table has not
        {"a key on a field that is gone",
         [&] { table_test::setHeaderByte(path_, 32 + 2 * 32 + 2, 'X'); },
         storage::DbfErrorKind::Argument},
    };
    save();
    for (const Case& c : cases) {
        restore();
        c.damage();
        const std::string table = bytesOf(path_);
        const std::string index = bytesOf(index_);
        try {
            rebuild();
            ADD_FAILURE() << c.name << ": rebuilt";
        } catch (const storage::DbfError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
        }
        EXPECT_EQ(bytesOf(path_), table) << c.name;
        EXPECT_EQ(bytesOf(index_), index) << c.name;
        EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{}) << c.name;
    }
}

}  // namespace
}  // namespace toolkit
