// Names from the central database that carry characters DOS Cyrillic lacks (SVOGVR.DBF keeps
// its texts in DOS Cyrillic): the main list shows their stand-ins, not question marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/text/code_page.h"
#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/tests/temp_folder.h"
#include "waterbook/core/directory_import.h"
#include "waterbook/core/list_refresh.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/slot_records.h"
#include "waterbook/core/water_body_table.h"
#include "waterbook/tests/postgres_server.h"

namespace waterbook {
namespace {

// Three rows of the central table use quotes, dashes, an ellipsis, a bullet and letters that have
// no DOS Cyrillic code. Importing them and listing them by site must give readable substitutes in
// the names.
TEST(ImportCodePage, NamesKeepStandInsForWhatDosCyrillicLacks) {
    toolkit::setDecimalSeparator('.');
    test_support::PostgresServer server;
    server.runSql("trp", R"(
INSERT INTO trp.zwo_water_object VALUES
  ('01010000112104300000010', 'КАС/1', 'Ручей «Ёлкин» – приток', NULL, 'ROSGIDROMET'),
  ('01010000112104300000020', 'КАС/2', 'Пруд „Старый“ — № 2…', NULL, 'ROSGIDROMET'),
  ('01010000112104300000030', 'КАС/3', 'Озеро ‘Ґлибоке’ • Ѕ', NULL, 'ROSGIDROMET');
)");
    toolkit::test_support::TempFolder folder;
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    std::vector<std::string> log;
    // The progress callback always returns true, so the import runs to completion. Its lines go
    // into log.
    const ImportOutcome outcome = importDirectory(
        folder.path() + "/", server.connectionString(), [](std::int64_t) { return true; }, log);
    ASSERT_EQ(outcome.result, ImportResult::Done) << storage::text::cp1251ToUtf8(outcome.message);

    toolkit::SelectSlot(kMainSlot);
    ASSERT_TRUE(toolkit::OpenTable(folder.path() + "/" + kTableFile, kIndexTag));
    SlotRecords records;
    const ListContent content = loadList(records, {"01.01.00.001", "", "", false, true});
    toolkit::CloseTable();

    std::vector<std::string> names;
    // Each list row holds the name in its first kNameWidth characters. The name is trimmed and
    // converted to UTF-8 for comparing.
    for (const std::string& row : content.rows) {
        names.push_back(storage::text::cp1251ToUtf8(toolkit::TrimText(row.substr(0, kNameWidth))));
    }
    // Guillemets and curly quotes become '"', dashes become '-', the ellipsis becomes '.', the
    // bullet becomes '*', Ґ becomes Г and Ѕ becomes S. Ё is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"Ручей \"Ёлкин\" - приток", "Пруд \"Старый\" - № 2.",
                                               "Озеро 'Глибоке' * S"}));
}

}  // namespace
}  // namespace waterbook
