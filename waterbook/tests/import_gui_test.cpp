/*
 * Opens the main window with "NEW" over a directories folder that has no main table, so activation
 * imports 3000 rows from a local PostgreSQL server. A zero-interval timer runs inside the event
 * loop that the import keeps turning. It records the progress dialog's label twice and then
 * cancels it. After a cancel, the dialog must be gone, no message may appear and the main table
 * must not exist.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

#include "toolkit/core/recording_ui.h"
#include "toolkit/gui/qt_text.h"
#include "waterbook/gui/main_form.h"
#include "waterbook/tests/directory_fixture.h"
#include "waterbook/tests/postgres_server.h"

namespace waterbook {
namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
  public:
    // argc and argv are static because QApplication keeps references to them for its whole life.
    // One application serves every test in the binary.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "waterbook_import_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The window started with "NEW" over a folder without SVOGVR.DBF, the central database
// holding 3000 water objects.
TEST(ImportProgress, ShowsTheRowsSoFarStaysResponsiveAndStopsCleanly) {
    test_support::PostgresServer server;
    // Each ID is "01" followed by n padded to 21 digits, which makes 3000 distinct 23-character
    // IDs.
    server.runSql("trp",
                  "INSERT INTO trp.zwo_water_object SELECT '01' || lpad(n::text, 21, '0'), "
                  "'c', 'n', NULL, 'ROSGIDROMET' FROM generate_series(1, 3000) n;");
    test_support::DirectoryFixture fixture;
    fixture.writeOffices({{"0100", "A"}});
    fixture.writeSiteTree("");
    // Replaces the fixture's settings so the window finds the folder and the database connection;
    // there is no SAVE section.
    test_support::putBytes(fixture.working() / "waterbook.ini",
                           "[PATH]\r\nSP=" + fixture.folder() +
                               "\r\n\r\n[SQL]\r\nCONNECT=" + server.connectionString() + "\r\n");
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scoped(ui);
    TfmMain window({"NEW"});

    // Runs from the event loop while the import works: it sees the dialog, then asks to stop.
    QStringList labels;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* dialog = window.findChild<QProgressDialog*>("importProgress")) {
            labels << dialog->labelText();
            // Cancelling only on the second label proves that the dialog was updated while the
            // import kept running.
            if (labels.size() == 2) {
                dialog->cancel();
            }
        }
    });
    watcher.start(0);
    window.FormActivate();
    watcher.stop();

    ASSERT_GE(labels.size(), 2) << "the event loop ran during the import";
    EXPECT_TRUE(labels[0].startsWith(
        QString::fromUtf8("Загрузка справочника из центральной базы данных: ")))
        << labels[0].toStdString();
    EXPECT_TRUE(labels[0].endsWith(QString::fromUtf8(" записей")));
    EXPECT_EQ(window.findChild<QProgressDialog*>("importProgress"), nullptr) << "closed after";
    EXPECT_TRUE(ui.messages().empty()) << "a stop is not an error";
    EXPECT_FALSE(fs::exists(fixture.directories() / "SVOGVR.DBF"));
    // Only the files the fixture wrote remain; the cancelled import leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(fixture.directories()), {}), 3)
        << "BVUOVR.DBF, BVUOVR.mdx, VHU.tvf only";
    window.logic().shutdown();
}

}  // namespace
}  // namespace waterbook
