/*
 * Tests for importing the water body table from a PostgreSQL server that is started once per
 * suite. They check which rows are copied and how their fields come out, that the seas follow the
 * imported rows, that a stop leaves no files, that a failed start-up import writes nothing and the
 * next start succeeds, and how the connection string comes from the settings file. The helpers
 * read a table back as text records and list a folder's files.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "storage/platform/file_names.h"
#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/tests/temp_folder.h"
#include "waterbook/core/central_connection.h"
#include "waterbook/core/directory_import.h"
#include "waterbook/core/main_window_logic.h"
#include "waterbook/core/water_body_table.h"
#include "waterbook/tests/directory_fixture.h"
#include "waterbook/tests/postgres_server.h"

namespace waterbook {
namespace {

namespace fs = std::filesystem;
using toolkit::cp1251;

// The fields ID to NEW of every record of a table, in record order, joined by "|" (UTF-8).
std::vector<std::string> recordsOf(const std::string& tablePath) {
    // Slot 5 is used so the read does not disturb a table open in the current slot; the previous
    // slot is restored at the end.
    const int previous = toolkit::SelectSlot(5);
    std::vector<std::string> records;
    // A table that fails to open yields an empty list.
    if (toolkit::OpenTable(tablePath, "")) {
        toolkit::FirstRow();
        while (!toolkit::AtEnd()) {
            std::string record;
            for (const char* field :
                 {"ID", "KVO", "NVO", "OP", "PR", "IDPR", "RUS", "LEN", "AREA", "PL", "NEW"}) {
                record += toolkit::TrimText(toolkit::FieldText(field)) + "|";
            }
            // Drops the last "|", leaving eleven fields joined by ten separators.
            record.pop_back();
            // The fields are converted from CP1251, so the expectations can be UTF-8 literals.
            records.push_back(storage::text::cp1251ToUtf8(record));
            // A skip that moves no row also ends the loop, not only AtEnd.
            if (toolkit::SkipRows(1) == 0) {
                break;
            }
        }
        toolkit::CloseTable();
    }
    toolkit::SelectSlot(previous);
    return records;
}

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// A loopback port that refuses connections: bound, never listening, for the object's life.
class ClosedPort {
  public:
    // Binding to port 0 lets the system pick a free loopback port, and getsockname reads it back.
    // With no listen call, connections to it are refused.
    ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no loopback port");
        }
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket frees the port when the object goes away.
    ~ClosedPort() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};

// The fifteen seas and oceans as the table holds them after every import.
std::vector<std::string> seaRecords() {
    const char* seas[][2] = {
        {"00Б00000115000000000010", "Балтийское море"},
        {"00В00000115000000000010", "Черное море"},
        {"00Г00000115000000000010", "Азовское море"},
        {"00Д00000115000000000010", "Каспийское море"},
        {"00Ж00000115000000000010", "Беринговое море"},
        {"00З00000115000000000010", "Чукотское море"},
        {"00К00000115000000000010", "Восточно-Сибирское море"},
        {"00Л00000115000000000010", "Охотское море"},
        {"00М00000115000000000010", "Японское море"},
        {"00Н00000115000000000010", "Баренцево море"},
        {"00П00000115000000000010", "Белое море"},
        {"00Р00000115000000000010", "Море Лаптевых"},
        {"00С00000115000000000010", "Карское море"},
        {"00Т00000115000000000010", "Тихий океан"},
        {"00Ф00000115000000000010", "Северный Ледовитый океан"},
    };
    std::vector<std::string> records;
    for (const auto& sea : seas) {
        // Fills the eleven fields with the code in ID, an empty KVO, the name in NVO, four empty
        // fields, then 0 for RUS, LEN and AREA and empty PL and NEW.
        records.push_back(std::string(sea[0]) + "||" + sea[1] + "||||0|0|0||");
    }
    return records;
}

class CentralImport : public ::testing::Test {
  protected:
    // One server serves every test in the suite, so SetUp empties its three tables before each
    // test.
    static void SetUpTestSuite() { server_ = std::make_unique<test_support::PostgresServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // A '.' separator makes the imported numbers read as "12.3" in the records.
        toolkit::setDecimalSeparator('.');
        server_->runSql("trp",
                        "TRUNCATE trp.zwo_location, trp.zwo_water_object, trp.zwo_waterway;");
    }

    std::string folder() const { return temp_.path() + "/"; }
    ImportOutcome runImport(const std::string& connection) {
        return importDirectory(folder(), connection, progress_, log_);
    }

    static std::unique_ptr<test_support::PostgresServer> server_;
    toolkit::test_support::TempFolder temp_;
    toolkit::RecordingUi ui_;
    // Declared after ui_, so it is built after it and destroyed before it.
    toolkit::ScopedUi scopedUi_{ui_};
    std::vector<std::int64_t> reports_;
    // Records each reported row count and returns true to go on; a test can replace it to stop the
    // import.
    ImportProgress progress_ = [this](std::int64_t rows) {
        reports_.push_back(rows);
        return true;
    };
    std::vector<std::string> log_;
};

std::unique_ptr<test_support::PostgresServer> CentralImport::server_;

TEST_F(CentralImport, CopiesTheSelectedObjectsThenTheSeas) {
    // The data mixes rows that are imported with rows that are not: codes starting "00" or "21",
    // and an owner other than ROSGIDROMET. A code appears twice, and one code is blank. Only the
    // first code has a waterway row.
    server_->runSql("trp", R"(
INSERT INTO trp.zwo_location VALUES (1, 'Калининградская область'), (2, 'р.Неман');
INSERT INTO trp.zwo_water_object VALUES
  ('01010000112104300000010', 'БАЛТ/1', 'Шешупе', 1, 'ROSGIDROMET'),
  ('20010000112104300000010', NULL, NULL, NULL, 'ROSGIDROMET'),
  ('00010000112104300000010', 'below', 'the range', 1, 'ROSGIDROMET'),
  ('21010000112104300000010', 'above', 'the range', 1, 'ROSGIDROMET'),
  ('05010000112104300000010', 'other', 'owner', 1, 'MINPRIRODY'),
  ('02010000112104300000010', 'ДВА/1', 'Первый', 2, 'ROSGIDROMET'),
  ('02010000112104300000010', 'ДВА/2', 'Второй', 2, 'ROSGIDROMET'),
  ('   ', 'blank', 'code', 1, 'ROSGIDROMET');
INSERT INTO trp.zwo_waterway VALUES
  ('01010000112104300000010', 12.34, 1234.56, 2, '01010000112104300000001', 15.5),
  ('00010000112104300000010', 1, 1, 2, '', 0);
)");
    const ImportOutcome outcome = runImport(server_->connectionString());
    ASSERT_EQ(outcome.result, ImportResult::Done) << storage::text::cp1251ToUtf8(outcome.message);
    // Five rows are taken: the "01", "20" and blank codes plus both "02" rows.
    EXPECT_EQ(outcome.rows, 5);
    EXPECT_EQ(log_, std::vector<std::string>{cp1251("SVOGVR.DBF, всего 5 записей")});
    EXPECT_EQ(reports_.back(), 5);

    std::vector<std::string> records = recordsOf(folder() + kTableFile);
    // Five imported records come first, then the fifteen seas.
    ASSERT_EQ(records.size(), 5u + 15u) << ::testing::PrintToString(records);
    std::vector<std::string> imported(records.begin(), records.begin() + 5);
    std::sort(imported.begin(), imported.end());  // the server's order is its own
    const std::vector<std::string> expected = {
        "01010000112104300000010|БАЛТ/1|Шешупе|Калининградская область|р.Неман|"
        "01010000112104300000001|0|12.3|1234.6||",  // one decimal kept
        "02010000112104300000010|ДВА/1|Первый|р.Неман|||0|0|0||",
        "02010000112104300000010|ДВА/2|Второй|р.Неман|||0|0|0||",
        "20010000112104300000010||||||0|0|0||",  // NULL texts, no waterway row
        "||||||0|0|0||",                         // blank code: a blank record
    };
    EXPECT_EQ(imported, expected);
    // The seas follow the imported rows, in the fixed order of seaRecords.
    EXPECT_EQ(std::vector<std::string>(records.begin() + 5, records.end()), seaRecords());

    // The unique tag IND holds the code returned twice once, for the row appended first.
    std::string firstTwiceCode;
    for (const std::string& record : records) {
        if (record.starts_with("02010000112104300000010")) {
            firstTwiceCode = record;
            break;
        }
    }
    // The table is reopened under the index tag, and the record found for the twice-returned code
    // must have the KVO of the first record with that code.
    toolkit::SelectSlot(kMainSlot);
    ASSERT_TRUE(toolkit::OpenTable(folder() + kTableFile, kIndexTag));
    ASSERT_TRUE(toolkit::SeekKey("02010000112104300000010", true, false));
    const std::string found = storage::text::cp1251ToUtf8(toolkit::FieldText("KVO"));
    EXPECT_NE(firstTwiceCode.find("|" + toolkit::TrimText(found) + "|"), std::string::npos)
        << "the tag points at " << found << ", first appended: " << firstTwiceCode;
    toolkit::CloseTable();
    // Only the table and its index file remain in the folder.
    EXPECT_EQ(folderEntries(temp_.path()), (std::vector<std::string>{"SVOGVR.DBF", "SVOGVR.mdx"}))
        << "the work folder is gone";
}

TEST_F(CentralImport, NoMatchingObjectGivesTheSeasOnly) {
    // The only row has a code starting "21", so nothing is imported and the table holds just the
    // seas.
    server_->runSql("trp",
                    "INSERT INTO trp.zwo_water_object VALUES "
                    "('21010000112104300000010', 'x', 'y', NULL, 'ROSGIDROMET');");
    const ImportOutcome outcome = runImport(server_->connectionString());
    ASSERT_EQ(outcome.result, ImportResult::Done) << storage::text::cp1251ToUtf8(outcome.message);
    EXPECT_EQ(log_, std::vector<std::string>{cp1251("SVOGVR.DBF, всего 0 записей")});
    EXPECT_EQ(recordsOf(folder() + kTableFile), seaRecords());
}

TEST_F(CentralImport, AStopLeavesNothingBehind) {
    // Six hundred rows with codes "01" plus a zero-padded number give the import enough rows to
    // reach the stop.
    server_->runSql("trp",
                    "INSERT INTO trp.zwo_water_object SELECT '01' || lpad(n::text, 21, '0'), "
                    "'c', 'n', NULL, 'ROSGIDROMET' FROM generate_series(1, 600) n;");
    // Returns false once 500 rows are reported, which stops the import.
    progress_ = [](std::int64_t rows) { return rows < 500; };
    const ImportOutcome outcome = runImport(server_->connectionString());
    EXPECT_EQ(outcome.result, ImportResult::Stopped);
    // A stopped import leaves the folder empty and writes no log line.
    EXPECT_TRUE(folderEntries(temp_.path()).empty())
        << ::testing::PrintToString(folderEntries(temp_.path()));
    EXPECT_TRUE(log_.empty());
}

// Start-up with "NEW" over a folder without the table: a failed import shows the driver's
// message and that nothing was written, leaves no file, stops; the next start imports.
TEST_F(CentralImport, FailedImportsWriteNothingAndTheNextStartImports) {
    server_->runSql("trp",
                    "INSERT INTO trp.zwo_water_object VALUES "
                    "('01010000112104300000010', 'БАЛТ/1', 'Шешупе', NULL, 'ROSGIDROMET');");
    // The refused port makes the unreachable case fail at once rather than wait for a timeout.
    ClosedPort closed;
    const struct {
        const char* name;
        std::string connect;
        std::string inMessage;
    } failures[] = {
        {"server not reachable",
         "Driver={FreeTDS};Server=127.0.0.1;Port=" + std::to_string(closed.port()) +
             ";Database=TRP;",
         ""},
        {"query fails", server_->connectionString("postgres"), "zwo_water_object"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Each case gets a fresh fixture, so no file from the previous case remains.
        test_support::DirectoryFixture fixture;
        fixture.writeOffices({{"0100", "A"}});
        const auto writeIni = [&fixture](const std::string& connect) {
            test_support::putBytes(fixture.working() / "waterbook.ini",
                                   "[PATH]\r\nSP=" + fixture.folder() +
                                       "\r\n\r\n[SQL]\r\nCONNECT=" + connect + "\r\n");
        };
        writeIni(failure.connect);
        ui_.clear();
        {
            // The inner scope destroys the logic before its messages are checked.
            MainWindowLogic logic({"NEW"});
            EXPECT_FALSE(logic.startUp().completed);
        }
        ASSERT_EQ(ui_.messages().size(), 1u);
        const std::string message = ui_.messages()[0].text;
        EXPECT_EQ(ui_.messages()[0].kind, toolkit::MessageKind::Error);
        EXPECT_TRUE(message.ends_with("\r\n" + nothingWrittenText()))
            << storage::text::cp1251ToUtf8(message);
        // The message must be longer than the CRLF plus the fixed text, so some driver text comes
        // before them.
        EXPECT_GT(message.size(), nothingWrittenText().size() + 2) << "the driver's message";
        EXPECT_NE(message.find(failure.inMessage), std::string::npos)
            << storage::text::cp1251ToUtf8(message);
        // Only the offices table and its index are in the directories folder; no water body table
        // was written.
        EXPECT_EQ(folderEntries(fixture.directories()),
                  (std::vector<std::string>{"BVUOVR.DBF", "BVUOVR.mdx"}));

        // The second start uses the working connection and an empty site tree file. It imports one
        // row, giving 1 + 15 = 16 records.
        writeIni(server_->connectionString());
        fixture.writeSiteTree("");
        ui_.clear();
        MainWindowLogic logic({"NEW"});
        EXPECT_TRUE(logic.startUp().completed) << ::testing::PrintToString(ui_.messages());
        EXPECT_EQ(logic.state().lists.log,
                  std::vector<std::string>{cp1251("SVOGVR.DBF, всего 1 записей")});
        EXPECT_EQ(recordsOf(fixture.folder() + kTableFile).size(), 16u);
        logic.shutdown();
    }
}

// A CONNECT setting is used as it stands, and SERVER is ignored. Otherwise a FreeTDS string is
// built from the given server, SERVER overriding its name, with LOGIN added as UID and WSID as
// given.
TEST(CentralConnection, ConnectWinsOverTheFreeTdsString) {
    toolkit::test_support::TempFolder temp;
    const CentralServer server{"TRPSERVER", "trp"};
    const struct {
        const char* name;
        std::string ini;
        std::string expected;
    } cases[] = {
        {"nothing set", "",
         "Driver={FreeTDS};Server=TRPSERVER;Database=TRP;Trusted_Connection=Yes;"},
        {"server, login and workstation", "[SQL]\nSERVER=db.office\nLOGIN=bvu01\nWSID=OVR\n",
         "Driver={FreeTDS};Server=db.office;Database=TRP;Trusted_Connection=Yes;UID=bvu01;"
         "WSID=OVR;"},
        {"complete string", "[SQL]\nCONNECT=DSN=central;\nSERVER=ignored\n", "DSN=central;"},
    };
    for (const auto& c : cases) {
        // Every case rewrites the same settings file before the string is built.
        const std::string path = temp.path() + "/waterbook.ini";
        test_support::putBytes(path, c.ini);
        EXPECT_EQ(centralConnectionString(toolkit::SettingsFile(path), server), c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace waterbook
