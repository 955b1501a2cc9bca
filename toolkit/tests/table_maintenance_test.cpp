// BuildTag and MaintainTable modes 0-3 and 5-7, with the exclusive modes refused while
// another process has the table open.

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "storage/dataset/dbf_data_set.h"
#include "storage/text/code_page.h"
#include "table_test_support.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"

namespace toolkit {
namespace {

using table_test::closeAllSlots;
using table_test::headerByte;
using table_test::rowsOf;
using table_test::setHeaderByte;
using table_test::tagsOf;
using test_support::TempFolder;
namespace fs = std::filesystem;

// Each test runs with its messages, confirmation answers and progress reports sent to ui_ through
// the ScopedUi made in SetUp. TearDown drops that ScopedUi first and then calls closeAllSlots.
class TableMaintenance : public ::testing::Test {
  protected:
    void SetUp() override { scoped_ = std::make_unique<ScopedUi>(ui_); }
    void TearDown() override {
        scoped_.reset();
        closeAllSlots();
    }

    // A table of codes (KOD C(6), INN C(10)) with the given rows, no index, in `folder`
    // (Windows-1251; the temporary folder when empty).
    std::string codeTable(const std::vector<std::pair<std::string, std::string>>& rows,
                          const std::string& folder = "") {
        // With no folder given, the table goes into the temporary folder as CODES.DBF. With a
        // folder given, it goes there, so its path must already be in the layer's encoding.
        const std::string path = (folder.empty() ? folder_.path() : folder) + "/CODES.DBF";
        // Each field is written as name, type, length and decimals, and each one ends with a
        // semicolon; mode 5 gives a list back in this same form.
        std::string fields = "KOD,C,6,0;INN,C,10,0;";
        // Mode 1 creates the table. The first of the two flags is true here, so an existing
        // CODES.DBF is replaced without the question that CreateAsksBeforeReplacing answers.
        EXPECT_TRUE(MaintainTable(1, path, fields, "", "", true, true));
        // Slot 10 is used by both helpers, apart from the slots 1 and 2 that the tests select.
        // Each helper closes its table before it returns.
        SelectSlot(10);
        EXPECT_TRUE(OpenTable(path, ""));
        for (const auto& [kod, inn] : rows) {
            AppendRow({kod, inn}, true);
        }
        CloseTable();
        return path;
    }

    // The values of `field` in the order of `tag`.
    std::vector<std::string> inTagOrder(const std::string& path, const std::string& tag,
                                        const std::string& field) {
        SelectSlot(10);
        EXPECT_TRUE(OpenTable(path, tag));
        std::vector<std::string> values;
        // This walks the rows from FirstRow one at a time until AtEnd. For rows {2,b},{1,a} and a
        // tag on KOD, it gives {"1","2"}.
        for (FirstRow(); !AtEnd(); SkipRows(1)) {
            values.push_back(FieldText(field));
        }
        CloseTable();
        return values;
    }

    TempFolder folder_;
    RecordingUi ui_;
    std::unique_ptr<ScopedUi> scoped_;
};

TEST_F(TableMaintenance, FieldListOfSvogvrAndUpperCasedCreation) {
    const std::string path = folder_.path() + "/SVOGVR.DBF";
    std::string lower;
    // The creation gets the field list in lower case. Mode 5 must still return kSvogvrFields
    // exactly, so the names are stored upper-cased.
    for (const char c : table_test::kSvogvrFields) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The fourth and fifth arguments of mode 1 are a tag name and its key, and they give the
    // single tag IND on ID.
    ASSERT_TRUE(MaintainTable(1, path, lower, "IND", "ID", true, true));
    std::string list;
    // Mode 5 writes the field list into the string passed by reference, and the table is left as
    // it is.
    EXPECT_TRUE(MaintainTable(5, path, list, "", "", true, false));
    EXPECT_EQ(list, table_test::kSvogvrFields);
    EXPECT_EQ(headerByte(path, 29), 0x26) << "the code-page mark";
    EXPECT_EQ(tagsOf(path), "IND|ID;");
    EXPECT_EQ(headerByte(path, 28), 1) << "the table claims its production index";
}

TEST_F(TableMaintenance, CreateAsksBeforeReplacing) {
    const std::string path = codeTable({{"1", "a"}});
    std::string fields = "X,C,1,0;";
    // The answer is refused, so the call returns false and the old row "1" is kept. Both calls
    // pass false as the first flag, and each records one question, which makes two messages.
    ui_.answerConfirmation(false);
    EXPECT_FALSE(MaintainTable(1, path, fields, "", "", false, false));
    EXPECT_EQ(rowsOf(path, {"KOD"}), std::vector<std::string>{"1|"});
    ui_.answerConfirmation(true);
    EXPECT_TRUE(MaintainTable(1, path, fields, "", "", false, false));
    std::string list;
    MaintainTable(5, path, list, "", "", true, false);
    EXPECT_EQ(list, "X,C,1,0;");
    ASSERT_EQ(ui_.messages().size(), 2u);
    EXPECT_EQ(ui_.messages()[0].text,
              cp1251("Создать новый файл: файл уже сущетвует!!! ") + "\r\n" + path + "\r\n" +
                  cp1251("При пересоздании данные будут потеряны. Продолжить ?"));
}

TEST_F(TableMaintenance, BuildTagDeletesAnIndexTheTableDoesNotClaim) {
    const std::string path = codeTable({{"2", "b"}, {"1", "a"}});
    // tagsOf lists BYINN before BYKOD even though BYKOD was built first.
    BuildTag(path, "BYKOD", "KOD", 0);
    BuildTag(path, "BYINN", "INN", 0);
    EXPECT_EQ(tagsOf(path), "BYINN|INN;BYKOD|KOD;");
    // Clearing header byte 28 makes the table stop claiming CODES.mdx. The next BuildTag then
    // starts a new index, so both old tags go and the byte is set to 1 again.
    table_test::setHeaderByte(path, 28, 0);
    EXPECT_TRUE(BuildTag(path, "IND", "KOD", 0));
    EXPECT_EQ(tagsOf(path), "IND|KOD;") << "the stale index was replaced";
    EXPECT_EQ(headerByte(path, 28), 1);
    // Here the flag is still set but the file is missing. BuildTag must make a fresh index holding
    // IND alone, with no message.
    fs::remove(folder_.path() + "/CODES.mdx");
    EXPECT_TRUE(BuildTag(path, "IND", "KOD", 0)) << "flag set, file missing";
    EXPECT_EQ(inTagOrder(path, "IND", "KOD"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(TableMaintenance, AFolderWithBlanksCommasAndSemicolonsKeepsItsIndex) {
    // OpenIndex takes a list of files separated by these characters: the layer's own
    // index file must reach it as one name.
    const std::string folder = cp1251(folder_.path() + "/Мои справочники, 2026; копия");
    fs::create_directory(folder_.path() + "/Мои справочники, 2026; копия");
    // The folder name is converted to the layer's encoding for the table path, while
    // std::filesystem made the folder from the same name as written in the source.
    const std::string path = codeTable({{"2", "b"}, {"1", "a"}, {"3", "c"}}, folder);
    EXPECT_TRUE(BuildTag(path, "BYKOD", "KOD", 0));
    EXPECT_EQ(inTagOrder(path, "BYKOD", "KOD"), (std::vector<std::string>{"1", "2", "3"}));
    SelectSlot(10);
    ASSERT_TRUE(OpenTable(path, "BYKOD"));
    EXPECT_TRUE(SeekKey("3", false, true));
    EXPECT_EQ(FieldText("INN"), "c");
    DeleteRow();
    CloseTable();
    std::string unused;
    // Mode 2 runs after row "3" was deleted through the tag. The tag has to keep working from
    // inside this folder, and the order shows only 1 and 2.
    EXPECT_TRUE(MaintainTable(2, path, unused, "", "", true, false)) << "pack";
    EXPECT_EQ(tagsOf(path), "BYKOD|KOD;") << "the tags survive the pack";
    EXPECT_EQ(inTagOrder(path, "BYKOD", "KOD"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

TEST_F(TableMaintenance, BuildTagRemovesTagsAndReportsBadOnes) {
    const std::string path = codeTable({{"1", "a"}});
    BuildTag(path, "BYKOD", "KOD", 0);
    BuildTag(path, "BYINN", "INN", 0);
    // A key naming no field still returns true; it only records DB07 and builds nothing.
    EXPECT_TRUE(BuildTag(path, "BAD", "NOSUCHFIELD", 0));
    // An empty key removes the named tag.
    EXPECT_TRUE(BuildTag(path, "BYINN", "", 0));
    EXPECT_EQ(tagsOf(path), "BYKOD|KOD;");
    EXPECT_TRUE(BuildTag(path, "NOPE", "", 0)) << "DB08; DeleteTag ignores a missing tag";
    // An empty name and an empty key remove the whole index file and clear header byte 28.
    EXPECT_TRUE(BuildTag(path, "", "", 0));
    EXPECT_FALSE(fs::exists(folder_.path() + "/CODES.mdx"));
    EXPECT_EQ(headerByte(path, 28), 0);
    EXPECT_EQ(ui_.messages(),
              (std::vector<RecordedMessage>{
                  {MessageKind::Info, cp1251("DB07 Неверное индексное выражение: NOSUCHFIELD")},
                  {MessageKind::Info, cp1251("DB08 Неверный индех: NOPE")}}));
    ASSERT_FALSE(ui_.progress().empty()) << "index builds report progress";
    EXPECT_EQ(ui_.progress().back().percent, 100);
}

// A program gives the message of a missing tag its own spelling.
TEST_F(TableMaintenance, BuildTagShowsTheProgramsMissingTagMessage) {
    const std::string path = codeTable({{"1", "a"}});
    BuildTag(path, "BYKOD", "KOD", 0);
    // The prefix of the missing-tag message is a process-wide setting. It is set back to the
    // spelling the other tests expect, so that later tests in this run still see that default.
    setMissingTagMessage(cp1251("DB08 Неверный индекс: "));
    BuildTag(path, "NOPE", "", 0);
    setMissingTagMessage(cp1251("DB08 Неверный индех: "));
    EXPECT_EQ(
        ui_.messages(),
        (std::vector<RecordedMessage>{{MessageKind::Info, cp1251("DB08 Неверный индекс: NOPE")}}));
}

// "Переиндексация" rebuilds its tags through BuildTag: a damaged index file is replaced
// and the build succeeds without a message; the key expression is not blamed.
TEST_F(TableMaintenance, BuildTagReplacesADamagedIndexFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"cut to 1000 bytes", [](const std::string& f) { fs::resize_file(f, 1000); }},
        {"cut to 300 bytes", [](const std::string& f) { fs::resize_file(f, 300); }},
        {"bytes past 1024 overwritten",
         [](const std::string& f) {
             // Opening with both in and out keeps the file's contents, so only the bytes written
             // over are changed.
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(1024);
             // The junk runs from offset 1024 to the end, so the file keeps its size. A 3000-byte
             // index, for example, gets 1976 bytes of 0xA5.
             const std::string junk(fs::file_size(f) - 1024, '\xA5');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"header overwritten",
         [](const std::string& f) {
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // This writes the 31 characters of the string over the start of the file.
             io.write("garbage garbage garbage garbage", 31);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts with no index and a newly made table, so the damage done by one case
        // cannot reach the next.
        fs::remove(folder_.path() + "/CODES.mdx");
        const std::string path = codeTable({{"3", "c"}, {"1", "a"}, {"2", "b"}});
        BuildTag(path, "KOD", "KOD", 0);
        c.damage(folder_.path() + "/CODES.mdx");
        // Clearing here leaves only the messages of the rebuild to be checked.
        ui_.clear();
        EXPECT_TRUE(BuildTag(path, "KOD", "KOD", 0)) << c.name;
        EXPECT_TRUE(ui_.messages().empty()) << c.name << ": " << ui_.messages()[0];
        EXPECT_EQ(tagsOf(path), "KOD|KOD;") << c.name;
        EXPECT_EQ(inTagOrder(path, "KOD", "KOD"), (std::vector<std::string>{"1", "2", "3"}))
            << c.name;
    }
}

TEST_F(TableMaintenance, UniqueRebuildKeepsOneEntryPerCodeNonUniqueEveryInn) {
    const std::string path =
        codeTable({{"B", "111"}, {"A", "222"}, {"B", "333"}, {"A", "111"}, {"C", "111"}});
    // With flag 0, the tag keeps one entry per key, from the first record with that key. A gives
    // 222, B gives 111 and C gives 111, which yields 222,111,111.
    BuildTag(path, "IND", "KOD", 0);
    EXPECT_EQ(inTagOrder(path, "IND", "INN"), (std::vector<std::string>{"222", "111", "111"}));
    // With flag 1, every record is kept. INN 111 gives B, A, C in record order, then 222 gives A
    // and 333 gives B.
    BuildTag(path, "IND", "INN", 1);
    EXPECT_EQ(inTagOrder(path, "IND", "KOD"), (std::vector<std::string>{"B", "A", "C", "A", "B"}));
    std::string unused;
    // Mode 7 with a tag name returns false while that tag keeps every record, and true once it
    // keeps one entry per key.
    EXPECT_FALSE(MaintainTable(7, path, unused, "IND", "", true, false));
    // a rebuild of every tag keeps each one as it was defined: none of the water users that
    // share an INN drops out of the list
    EXPECT_TRUE(MaintainTable(2, path, unused, "", "", true, false));
    EXPECT_FALSE(MaintainTable(7, path, unused, "IND", "", true, false)) << "still not unique";
    EXPECT_EQ(inTagOrder(path, "IND", "KOD"), (std::vector<std::string>{"B", "A", "C", "A", "B"}));
    BuildTag(path, "IND", "KOD", 0);
    EXPECT_TRUE(MaintainTable(2, path, unused, "", "", true, false));
    EXPECT_TRUE(MaintainTable(7, path, unused, "IND", "", true, false)) << "still unique";
    EXPECT_EQ(inTagOrder(path, "IND", "INN"), (std::vector<std::string>{"222", "111", "111"}));
}

// The whole file is read as raw bytes, so the table and the index can be compared before and
// after.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A rebuild of every tag that cannot give back each tag as the old index states it (the
// index cut short, a tag on a field that is gone) changes nothing and says so; before, it
// removed the index and cleared the table's mark, and the tags were gone.
TEST_F(TableMaintenance, RebuildOfEveryTagChangesNothingWhenATagCannotBeGivenBack) {
    std::vector<std::pair<std::string, std::string>> rows;
    // KOD runs from 100000 to 100399 and fits C(6). INN is i%7, so it has only the values 0 to 6.
    // IND is built with flag 0 and INN with flag 1.
    for (int i = 0; i < 400; ++i) {
        rows.push_back({std::to_string(100000 + i), std::to_string(i % 7)});
    }
    const std::string path = codeTable(rows);
    BuildTag(path, "IND", "KOD", 0);
    BuildTag(path, "INN", "INN", 1);
    const std::string index = folder_.path() + "/CODES.mdx";
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"index cut short", [&] { fs::resize_file(index, 1000); }},
        {"a tag on a field that is gone",
         [&] {
             // the table made again without INN, beside the old index
             fs::remove(index);
             fs::remove(path);
             // The case rebuilds everything first, because the case before it left the index cut
             // short.
             codeTable(rows);
             BuildTag(path, "IND", "KOD", 0);
             BuildTag(path, "INN", "INN", 1);
             const std::string other = folder_.path() + "/KODONLY.DBF";
             std::string fields = "KOD,C,6,0;";
             ASSERT_TRUE(MaintainTable(1, other, fields, "", "", true, true));
             fs::rename(other, path);
             // A table with KOD alone is renamed over CODES.DBF, and its byte 28 is set to 1. It
             // now claims the old index, whose INN tag names a field that no longer exists.
             setHeaderByte(path, 28, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const std::string tableBefore = bytesOf(path);
        const std::string indexBefore = bytesOf(index);
        ui_.clear();
        std::string unused;
        // Failing here means exactly one message, with both the table and the index left byte for
        // byte as they were.
        EXPECT_FALSE(MaintainTable(2, path, unused, "", "", true, false));
        EXPECT_EQ(ui_.messages().size(), 1u);
        EXPECT_EQ(bytesOf(path), tableBefore);
        EXPECT_EQ(bytesOf(index), indexBefore);
    }
}

TEST_F(TableMaintenance, ZapAndPackAskUnlessSilent) {
    const std::string path = codeTable({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    BuildTag(path, "IND", "KOD", 0);
    SelectSlot(1);
    ASSERT_TRUE(OpenTable(path, "IND"));
    // Row "2" is deleted through the tag, so mode 3 has a row to remove.
    SeekKey("2", true, false);
    DeleteRow();
    CloseTable();
    std::string unused;
    ui_.answerConfirmation(false);
    EXPECT_FALSE(MaintainTable(3, path, unused, "IND", "", false, false));
    ui_.answerConfirmation(true);
    EXPECT_TRUE(MaintainTable(3, path, unused, "IND", "", false, false));
    // The header is 32 bytes, plus two field descriptors of 32 bytes each and one terminator,
    // which makes 97. Each record is one flag byte plus 6 plus 10, which makes 17. Two records and
    // the end mark give 132.
    EXPECT_EQ(fs::file_size(path), 32u * 2 + 33 + 2 * 17 + 1) << "two records left";
    EXPECT_EQ(inTagOrder(path, "IND", "KOD"), (std::vector<std::string>{"1", "3"}));
    // With the first flag true, mode 0 empties the table without asking. So the only message left
    // is the pack question from the call that was refused.
    EXPECT_TRUE(MaintainTable(0, path, unused, "", "", true, false));
    EXPECT_TRUE(rowsOf(path, {"KOD"}).empty());
    EXPECT_EQ(ui_.messages()[0].text, cp1251("Вы хотите упаковать файл ?") + "\r\n" + path);
}

TEST_F(TableMaintenance, ExclusiveModesFailWhileAnotherProcessHasTheTableOpen) {
    const std::string path = codeTable({{"1", "a"}, {"2", "b"}});
    BuildTag(path, "IND", "KOD", 0);
    // Mode 4 is checked here too. It is given a field list that widens INN from 10 to 12.
    const int modes[] = {0, 2, 3, 4, 6, 7};
    {
        table_test::TableHolder holder(path);
        ASSERT_TRUE(holder.opened());
        // The "2:" in the expected message comes from this selected slot.
        SelectSlot(2);
        for (const int mode : modes) {
            ui_.clear();
            std::string list = mode == 4 ? "KOD,C,6,0;INN,C,12,0;" : "";
            EXPECT_FALSE(MaintainTable(mode, path, list, "", "", true, false)) << mode;
            ASSERT_FALSE(ui_.messages().empty()) << mode;
            // said to be in use, not refused as a matter of rights
            const std::string& text = ui_.messages().back().text;
            // rfind with position 0 only matches at the start, so this checks that the message
            // begins with the in-use text.
            EXPECT_EQ(text.rfind(cp1251("DB03 Ошибка открытия файла ") + "2:" + path + "()\r\n" +
                                     cp1251("Таблица занята другой рабочей станцией или "
                                            "программой: ") +
                                     path,
                                 0),
                      0u)
                << mode << ": " << storage::text::cp1251ToUtf8(text);
            EXPECT_EQ(text.find("Access denied"), std::string::npos) << mode;
        }
        // None of the refused modes changed the rows.
        EXPECT_EQ(rowsOf(path, {"KOD", "INN"}), (std::vector<std::string>{"1|a|", "2|b|"}));
    }
    for (const int mode : modes) {
        std::string list = mode == 4 ? "KOD,C,6,0;INN,C,12,0;" : "";
        EXPECT_TRUE(MaintainTable(mode, path, list, "IND", "", true, false)) << mode;
        // Mode 0 comes first and empties the table, so one row is put back before modes 2 to 7
        // run.
        if (mode == 0) {  // refill for the modes that follow
            SelectSlot(2);
            OpenTable(path, "");
            AppendRow({"1", "a"}, true);
            CloseTable();
        }
    }
}

}  // namespace
}  // namespace toolkit
