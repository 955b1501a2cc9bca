// The table slots: OpenTable, CloseTable and the routines over the current slot, with
// their numbered messages.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "storage/dataset/dbf_data_set.h"
#include "storage/text/code_page.h"
#include "table_test_support.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"

namespace toolkit {
namespace {

using table_test::closeAllSlots;
using test_support::TempFolder;

// The fixture installs its RecordingUi for each test. TearDown drops it first and then closes
// every slot, so a table left open by one test cannot hold its files in the next.
class TableSlots : public ::testing::Test {
  protected:
    void SetUp() override { scoped_ = std::make_unique<ScopedUi>(ui_); }
    void TearDown() override {
        scoped_.reset();
        closeAllSlots();
    }

    // INN.DBF with the given INNs (field INN C(12), NAME C(10)) and tag IND on INN.
    std::string innTable(const std::vector<std::string>& inns, bool withTag = true) {
        const std::string path = folder_.path() + "/INN.DBF";
        std::string fields = "INN,C,12,0;NAME,C,10,0;";
        // Mode 1 creates the table; with withTag false an empty tag name is passed.
        EXPECT_TRUE(MaintainTable(1, path, fields, withTag ? "IND" : "", "INN", true, true));
        // Rows are appended through slot 9 and the table is closed again, so no slot holds it when
        // BuildTag runs.
        SelectSlot(9);
        EXPECT_TRUE(OpenTable(path, ""));
        for (const std::string& inn : inns) {
            // NAME is "n" followed by the INN, so INN 200 gets NAME n200, which the lookups
            // expect.
            AppendRow({inn, "n" + inn}, true);
        }
        CloseTable();
        if (withTag) {
            BuildTag(path, "IND", "INN", 1);
        }
        return path;
    }

    std::vector<RecordedMessage> messages() const { return ui_.messages(); }
    // The expected message is the UTF-8 prefix converted to cp1251, with the rest (usually a path)
    // appended unchanged.
    static RecordedMessage info(const std::string& utf8Prefix, const std::string& rest = "") {
        return {MessageKind::Info, cp1251(utf8Prefix) + rest};
    }

    TempFolder folder_;
    RecordingUi ui_;
    std::unique_ptr<ScopedUi> scoped_;
};

// OpenTable trims surrounding spaces and adds .dbf to a name with no extension ("  …/svogvr "
// opens "…/svogvr.dbf"), while a name with an extension opens as given; neither case gives a
// message.
TEST_F(TableSlots, NameWithoutExtensionGetsDbf) {
    std::string fields = "ID,C,5,0;";
    ASSERT_TRUE(MaintainTable(1, folder_.path() + "/svogvr.dbf", fields, "", "", true, false));
    SelectSlot(1);
    EXPECT_TRUE(OpenTable("  " + folder_.path() + "/svogvr ", ""));
    EXPECT_EQ(slotTable(1)->TablePath(), folder_.path() + "/svogvr.dbf");
    std::filesystem::rename(folder_.path() + "/svogvr.dbf", folder_.path() + "/svogvr.tab");
    EXPECT_TRUE(OpenTable(folder_.path() + "/svogvr.tab", ""));  // three-letter extension kept
    EXPECT_TRUE(messages().empty());
}

// Byte 29 is patched before each open. 0xC9 leaves translation off, 0x26 and 0x00 turn it on, and
// the flag is checked on both the slot and its dataset.
TEST_F(TableSlots, CodePageByteDecidesTranslation) {
    struct Case {
        std::uint8_t byte29;
        bool translate;
    };
    const Case cases[] = {{0xC9, false}, {0x26, true}, {0x00, true}};
    const std::string path = folder_.path() + "/CP.DBF";
    std::string fields = "NAME,C,10,0;";
    ASSERT_TRUE(MaintainTable(1, path, fields, "", "", true, false));
    for (const Case& c : cases) {
        table_test::setHeaderByte(path, 29, c.byte29);
        SelectSlot(2);
        ASSERT_TRUE(OpenTable(path, "")) << int{c.byte29};
        EXPECT_EQ(slotTranslates(2), c.translate) << int{c.byte29};
        EXPECT_EQ(slotTable(2)->TranslateASCII(), c.translate) << int{c.byte29};
        // Moving to slot 3 and back shows that SelectSlot sets the dataset's flag from what slot 2
        // stored.
        SelectSlot(3);
        SelectSlot(2);  // selecting again sets the flag from the slot
        EXPECT_EQ(slotTable(2)->TranslateASCII(), c.translate) << int{c.byte29};
    }
}

// Each failure gives one numbered Info message, in order: slot 11 outside the range, a missing
// file shown with .dbf added, an unknown tag, a missing index file.
TEST_F(TableSlots, NumberedFailures) {
    const std::string path = innTable({"1"});
    SelectSlot(11);
    EXPECT_FALSE(OpenTable(path, "IND"));
    SelectSlot(4);
    EXPECT_FALSE(OpenTable(folder_.path() + "/NONE", ""));
    EXPECT_FALSE(OpenTable(path, "NOPE"));
    EXPECT_TRUE(slotTable(4)->Active()) << "DB05 leaves the table open";
    std::filesystem::remove(folder_.path() + "/INN.mdx");
    EXPECT_FALSE(OpenTable(path, "IND"));
    EXPECT_TRUE(slotTable(4)->Active()) << "DB04 leaves the table open";
    // With no tag named, the missing index does not stop the open.
    EXPECT_TRUE(OpenTable(path, "")) << "no tag, no index: natural order";
    SelectSlot(5);
    EXPECT_TRUE(CloseTable()) << "an empty slot: nothing to close, no message";
    SelectSlot(0);
    EXPECT_TRUE(CloseTable()) << "outside 1-10 nothing happens";
    EXPECT_EQ(messages(), (std::vector<RecordedMessage>{
                              info("DB01 Неверно указана область 11"),
                              info("DB02 Нет файла ", folder_.path() + "/NONE.dbf"),
                              info("DB05 Неверный индех: NOPE"),
                              info("DB04 Нет индексного файла ", folder_.path() + "/INN.mdx"),
                          }));
}

// An index file cut short: one message names it and says how to mend it.
TEST_F(TableSlots, DamagedIndexIsNamedWithItsRebuild) {
    // The table is filled with 300 keys, and its index is then cut to 1000 bytes.
    std::vector<std::string> codes;
    for (int i = 0; i < 300; ++i) {
        codes.push_back(std::to_string(100000 + i));
    }
    const std::string path = innTable(codes);
    const std::string index = folder_.path() + "/INN.mdx";
    std::filesystem::resize_file(index, 1000);
    SelectSlot(4);
    EXPECT_FALSE(OpenTable(path, "IND"));
    ASSERT_EQ(messages().size(), 1u);
    const std::string text = messages()[0].text;
    // `rfind(x, 0) == 0` checks only that the message starts with x; any text after the rebuild
    // hint is not checked, and a failing check prints the message converted to UTF-8.
    EXPECT_EQ(text.rfind(cp1251("DB05 Неверный индех: IND\r\nФайл поврежден: ") + index +
                             cp1251("\r\nПостройте индекс заново: \"Настройка\", "
                                    "\"Переиндексация\"."),
                         0),
              0u)
        << storage::text::cp1251ToUtf8(text);
}

TEST_F(TableSlots, OpenFailsWhileTheTableIsHeldExclusively) {
    const std::string path = innTable({"1"}, false);
    // dataSetFor with true is used here as the exclusive holder; rowsOf and TableHolder pass
    // false.
    auto holder = dataSetFor(path, true);
    holder->Open();
    SelectSlot(3);
    EXPECT_FALSE(OpenTable(path, "IND"));
    ASSERT_EQ(messages().size(), 1u);
    // the numbered message, then its cause: the table is in use, not refused to this user
    EXPECT_EQ(
        messages()[0].text.rfind(cp1251("DB03 Ошибка открытия файла ") + "3:" + path + "(IND)\r\n" +
                                     cp1251("Таблица занята другой рабочей станцией"),
                                 0),
        0u)
        << storage::text::cp1251ToUtf8(messages()[0].text);
    // Once the holder closes, the same path opens without a tag.
    holder->Close();
    EXPECT_TRUE(OpenTable(path, ""));
}

// In a process of its own as a user who may read the files but not write them (the tests
// may run as root, who may write anything): the table opens read-only for the lookup,
// with one note per table, whether the table or only its index refuses writes.
TEST_F(TableSlots, ATableTheUserMayOnlyReadOpensReadOnlyWithOneNote) {
    const std::string path = innTable({"300", "100", "200"});
    const std::string index = folder_.path() + "/INN.mdx";
    // The folder is made 0755 so the unprivileged user can reach the files.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
    for (const bool tableToo : {true, false}) {
        SCOPED_TRACE(tableToo ? "table and index read-only" : "index read-only");
        // The first pass makes the table read-only too; the second leaves it writable and only the
        // index read-only.
        ASSERT_EQ(::chmod(path.c_str(), tableToo ? 0444 : 0666), 0);
        ASSERT_EQ(::chmod(index.c_str(), 0444), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Running as root, the child switches to group and user 65534 before opening anything
            // and exits with 10 if either call fails.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(10);
            }
            SelectSlot(1);
            // The lookup must work: FirstRow on IND gives 100 out of 300, 100 and 200, and seeking
            // "2" reaches 200, whose NAME is n200.
            if (!OpenTable(path, "IND") || !FirstRow() || FieldText("INN") != "100" ||
                !SeekKey("2", false, true) || FieldText("NAME") != "n200") {
                ::_exit(11);
            }
            // A second open of the same table in the child must leave the message count at one.
            if (!OpenTable(path, "IND") || messages().size() != 1) {
                ::_exit(12);  // opened again: no second note
            }
            const std::string text = messages()[0].text;
            const bool named =
                messages()[0].kind == MessageKind::Info && text.find(path) != std::string::npos &&
                text.find(cp1251("только для просмотра и выбора")) != std::string::npos;
            ::_exit(named ? 0 : 13);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10: no user without rights, 11: not opened for reading, 12: not opened again "
               "or noted twice, 13: the note does not name the table or what is possible";
    }
}

// The slot is opened three times and closed once. Mode 6 opens exclusively, so it succeeds only if
// none of the earlier opens is still holding the table; the tag list it writes back is checked
// too.
TEST_F(TableSlots, ReusedSlotClosesItsOldTable) {
    const std::string path = innTable({"1", "2"});
    SelectSlot(1);
    ASSERT_TRUE(OpenTable(path, "IND"));
    ASSERT_TRUE(OpenTable(path, "IND"));
    ASSERT_TRUE(OpenTable(path, ""));
    CloseTable();
    std::string tags;
    EXPECT_TRUE(MaintainTable(6, path, tags, "", "", true, false))
        << "an exclusive open succeeds: no table left open by the slot";
    EXPECT_EQ(tags, "IND|INN;");
}

TEST_F(TableSlots, RowsSkipSeekAppendAndDelete) {
    const std::string path = innTable({"300", "100", "200"});
    SelectSlot(1);
    ASSERT_TRUE(OpenTable(path, "IND"));
    EXPECT_EQ(FieldText("inn"), "300") << "the record current before the tag stays current";
    // SkipRows returns the rows actually moved. Row 300 stays current after the tag is set and is
    // last in IND order, so -1 reaches 200. From 100, +5 stops after 2 at 300, +1 there returns 0
    // and sets AtEnd, and -5 returns -2.
    EXPECT_EQ(SkipRows(-1), -1);
    EXPECT_TRUE(FirstRow());
    EXPECT_EQ(FieldText("inn"), "100");
    EXPECT_EQ(SkipRows(5), 2);
    EXPECT_EQ(FieldText("INN"), "300");
    EXPECT_EQ(SkipRows(1), 0) << "SkipRows(1) on the last record";
    EXPECT_TRUE(AtEnd());
    EXPECT_EQ(SkipRows(-5), -2);
    EXPECT_TRUE(SeekKey("2", false, true));
    EXPECT_EQ(FieldText("NAME"), "n200");
    // After the failed seek of "25", the current row is 300.
    EXPECT_FALSE(SeekKey("25", false, true));
    EXPECT_EQ(FieldText("INN"), "300");
    EXPECT_EQ(SetFieldText("NAME", "changed", true), "changed");
    // A blank first value appends a blank record and ignores the rest; its blank key then sorts
    // first under IND.
    EXPECT_TRUE(AppendRow({"   ", "ignored"}, true));  // blank first text: blank record
    EXPECT_EQ(FieldText("INN"), "");
    EXPECT_EQ(FieldText("NAME"), "");
    EXPECT_TRUE(FirstRow());
    EXPECT_EQ(FieldText("INN"), "") << "the blank key sorts first";
    // Deleting 100 makes 200 current. The final read in natural order has no 100, keeps the
    // changed NAME on 300 and the blank record last.
    EXPECT_TRUE(SeekKey("100", true, false));
    EXPECT_TRUE(DeleteRow());
    EXPECT_EQ(FieldText("INN"), "200");
    // An unknown field name throws DbfError rather than returning empty text.
    EXPECT_THROW(FieldText("NOFIELD"), storage::DbfError);
    CloseTable();
    EXPECT_EQ(table_test::rowsOf(path, {"INN", "NAME"}),
              (std::vector<std::string>{"300|changed|", "200|n200|", "||"}));
}

}  // namespace
}  // namespace toolkit
