// The main window TfmMain and the details form TfmNewVP driven through their real widgets
// over INN.DBF files written by the table layer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "partybook/core/filter_boxes.h"
#include "partybook/core/fixed_lists.h"
#include "partybook/core/identifier_checks.h"
#include "partybook/core/main_window_logic.h"
#include "partybook/core/row_layout.h"
#include "partybook/demo/synthetic_users.h"
#include "partybook/tests/gui_fixture.h"
#include "partybook/tests/sample_users.h"
#include "partybook/tests/test_texts.h"
#include "partybook/tests/xls_fixture.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/settings_file.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/tests/list_table_reader.h"
#ifndef _WIN32
#include "toolkit/tests/program_process.h"
#endif
#include "toolkit/tests/this_test_again.h"

namespace partybook {
namespace {

using testing::GuiTest;
using testing::sampleUser;
using testing::u;
using testing::w;
using toolkit::MessageKind;

// Test literals are UTF-8, while widget texts are QString, so each expected text passes through
// this.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Strips the padding from one column, so that the BVU column compares equal to "1203".
std::string columnOf(const std::string& row, RowColumn column) {
    return toolkit::TrimText(rowColumn(row, column));
}

// Copies the window's rows in the order the list shows them.
std::vector<std::string> rowsOf(const TfmMain& window) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < window.rowList().size(); ++i) {
        rows.push_back(window.rowList().row(i));
    }
    return rows;
}

// Works out, from the generated users themselves, how many rows a filter should leave, so the test
// does not depend on what syntheticUsers produced.
std::size_t countWhere(const std::vector<WaterUser>& users,
                       const std::function<bool(const WaterUser&)>& pass) {
    return static_cast<std::size_t>(std::count_if(users.begin(), users.end(), pass));
}

class MainWindowTest : public GuiTest {
  protected:
    // Made-up users in every office, and one in the region the tests of `BR` choose.
    std::vector<WaterUser> users() {
        // syntheticUsers(300) supplies the bulk records. The extra user's INN starts with the code
        // of region box item 5 in name order, so the saved-region test always has at least one
        // row.
        std::vector<WaterUser> all = demo::syntheticUsers(300);
        const std::string regionCode = regionBoxItems(false)[5].substr(0, 2);
        all.push_back(sampleUser((regionCode + "01000001").c_str(), "ООО Регион", "0700"));
        return all;
    }

    // Moving the current index is what the details labels and "Выбрать" follow, so tests select
    // before reading Linn or choosing.
    void select(int row) {
        auto* list = control<QListView>("LB");
        list->setCurrentIndex(list->model()->index(row, 0));
    }

    // Returns -1 when no row passes, and callers assert the result is at least 0 before selecting.
    int rowWhere(const std::function<bool(const std::string&)>& pass) {
        const auto rows = rowsOf(*window_);
        const auto found = std::find_if(rows.begin(), rows.end(), pass);
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }

    // The "?" default makes a missing key fail any comparison with a real saved value.
    std::string setting(const char* section, const char* key) {
        return toolkit::SettingsFile(folder_.path() + "/partybook.ini").read(section, key, "?");
    }
};

// The argument "3" picks the administration whose BVU codes start with "03", clears the region
// box, makes the first row current and shows its raw 14-wide INN column after "ИНН: ".
TEST_F(MainWindowTest, ArgumentChoosesTheAdministration) {
    const auto all = users();
    writeUsers(all);
    TfmMain& window = start({"3"});

    EXPECT_EQ(control<QComboBox>("CBB")->currentText(), q("Верхне-Волжское БВУ"));
    EXPECT_EQ(control<QComboBox>("CBR")->currentIndex(), -1);
    const auto rows = rowsOf(window);
    EXPECT_EQ(rows.size(),
              countWhere(all, [](const WaterUser& user) { return user.BVU.starts_with("03"); }));
    for (const auto& row : rows) {
        EXPECT_EQ(columnOf(row, column::kBvu).substr(0, 2), "03") << u(row.substr(0, 100));
    }
    auto* list = control<QListView>("LB");
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(control<QLabel>("Linn")->text(),
              q("ИНН: ") + toolkit::toQString(rowColumn(rows[0], column::kInn)));
    // front() is read only for the failure text. The expectation is that the start-up raised no
    // message.
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
}

// The saved "2,5,0" restores the region box unticked and in name order, with index 5 chosen and
// the administration cleared. It then lists exactly the users whose INN starts with that region's
// code.
TEST_F(MainWindowTest, SavedRegionSortsTheRegionBoxByNameAndSelectsIt) {
    const auto all = users();
    writeUsers(all);
    toolkit::SettingsFile(folder_.path() + "/partybook.ini").write("EXIT", "BR", "2,5,0");
    TfmMain& window = start();

    auto* regions = control<QComboBox>("CBR");
    EXPECT_FALSE(control<QCheckBox>("CBRsort")->isChecked());
    const auto& byName = regionBoxItems(false);
    ASSERT_EQ(regions->count(), static_cast<int>(byName.size()));
    for (int i = 0; i < regions->count(); ++i) {
        EXPECT_EQ(regions->itemText(i), toolkit::toQString(byName[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(regions->currentIndex(), 5);
    EXPECT_EQ(control<QComboBox>("CBB")->currentIndex(), -1);
    const std::string code = byName[5].substr(0, 2);
    const auto rows = rowsOf(window);
    EXPECT_EQ(rows.size(),
              countWhere(all, [&](const WaterUser& user) { return user.INN.starts_with(code); }));
    EXPECT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_EQ(row.substr(0, 2), code) << u(row.substr(0, 100));
    }
}

// Without a saved filter every record is listed. setCurrentIndex does not emit
// QComboBox::activated, so the test emits it itself, as a user's choice would.
TEST_F(MainWindowTest, ChoosingOneFilterClearsTheOther) {
    const auto all = users();
    writeUsers(all);
    TfmMain& window = start();
    auto* administrations = control<QComboBox>("CBB");
    auto* regions = control<QComboBox>("CBR");
    EXPECT_EQ(window.rowList().size(), all.size()) << "no filter: every record";

    regions->setCurrentIndex(22);  // "23 Краснодарский край"
    emit regions->activated(22);
    const auto regionRows = rowsOf(window);
    EXPECT_EQ(regionRows.size(),
              countWhere(all, [](const WaterUser& user) { return user.INN.starts_with("23"); }));

    // Administration index 11 filters by BVU prefix "12".
    administrations->setCurrentIndex(11);
    emit administrations->activated(11);
    EXPECT_EQ(regions->currentIndex(), -1) << "an administration clears the region";
    EXPECT_EQ(window.rowList().size(),
              countWhere(all, [](const WaterUser& user) { return user.BVU.starts_with("12"); }));

    regions->setCurrentIndex(22);
    emit regions->activated(22);
    EXPECT_EQ(administrations->currentIndex(), -1) << "a region clears the administration";
    // Going back to the same region reproduces the earlier list row for row.
    EXPECT_EQ(rowsOf(window), regionRows);

    // Brdel clears the region box and Bbdel clears the administration box. Each then lists every
    // record again.
    control<QPushButton>("Brdel")->click();
    EXPECT_EQ(regions->currentIndex(), -1);
    EXPECT_EQ(window.rowList().size(), all.size());

    administrations->setCurrentIndex(0);
    emit administrations->activated(0);
    control<QPushButton>("Bbdel")->click();
    EXPECT_EQ(administrations->currentIndex(), -1);
    EXPECT_EQ(window.rowList().size(), all.size());
}

// Four records are chosen so that three names hold "водоканал" in different letter cases and one
// does not.
TEST_F(MainWindowTest, FilterSearchAndOrder) {
    std::vector<WaterUser> all = {
        sampleUser("7701000001", "ООО Водоканал Столицы", "1203", "ИГ"),
        sampleUser("5001000002", "ооо водоканал области", "1204"),
        sampleUser("3301000003", "Агрофирма \"Заря\"", "0301"),
        sampleUser("2301000004", "АО Водоканал Кубани", "1001"),
    };
    writeUsers(all);
    TfmMain& window = start();
    auto* search = control<QLineEdit>("EP");
    auto* find = control<QPushButton>("Bp");
    auto* next = control<QPushButton>("Bpp");
    auto* info = control<QLabel>("Linf");
    auto* list = control<QListView>("LB");
    ASSERT_EQ(window.rowList().size(), 4u);

    // The search goes through the list in tag (INN) order and reports its end.
    search->setText(q("водоканал"));
    // Bp jumps to the first match in list (INN) order. Each Bpp moves to the next match, and Linf
    // stays empty while a match is found.
    find->click();
    std::vector<std::string> hits;
    hits.push_back(columnOf(
        window.rowList().row(static_cast<std::size_t>(list->currentIndex().row())), column::kInn));
    EXPECT_TRUE(next->isEnabled());
    // The last click reports the end and disables Bpp, so only clicks that leave Linf empty add a
    // hit.
    while (next->isEnabled()) {
        next->click();
        if (info->text().isEmpty()) {
            hits.push_back(
                columnOf(window.rowList().row(static_cast<std::size_t>(list->currentIndex().row())),
                         column::kInn));
        }
    }
    EXPECT_EQ(hits, (std::vector<std::string>{"2301000004", "5001000002", "7701000001"}));
    EXPECT_EQ(info->text(), q("Достигнут конец списка!"));

    // A search with no match reports "Строка не найдена!" and leaves Bpp disabled, so no next
    // match can be asked for.
    search->setText(q("нет такого"));
    find->click();
    EXPECT_EQ(info->text(), q("Строка не найдена!"));
    EXPECT_FALSE(next->isEnabled());

    // The name filter keeps the rows whose INN or name holds the text.
    search->setText(q("ВОДОКАНАЛ"));
    control<QCheckBox>("CBfil")->click();
    EXPECT_EQ(window.rowList().size(), 3u);
    const int errorRow = rowWhere([](const std::string& row) { return row.starts_with("7701"); });
    ASSERT_GE(errorRow, 0);
    select(errorRow);
    EXPECT_EQ(control<QLabel>("Lerr")->text(), q("Ошибки: ИНН, ОГРН"));
    EXPECT_TRUE(list->model()->index(errorRow, 0).data().toString().startsWith('-'));

    // Name order, then a reload returns to INN order while the box stays unchecked.
    auto* byInn = control<QCheckBox>("CBsort");
    // CBsort starts ticked for INN order, and the click switches to name order. The name order
    // ignores letter case, which puts "ооо водоканал области" before "ООО Водоканал Столицы"
    // because "о" sorts before "С".
    byInn->click();
    EXPECT_FALSE(byInn->isChecked());
    std::vector<std::string> names;
    for (const auto& row : rowsOf(window)) {
        names.push_back(u(columnOf(row, column::kName)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"АО Водоканал Кубани", "ооо водоканал области",
                                               "ООО Водоканал Столицы"}));
    // Reloading without the filter lists all four rows in INN order again, but leaves CBsort
    // unticked.
    control<QCheckBox>("CBfil")->click();  // unchecked: reload without the filter
    std::vector<std::string> inns;
    for (const auto& row : rowsOf(window)) {
        inns.push_back(row.substr(0, 10));
    }
    EXPECT_EQ(inns,
              (std::vector<std::string>{"2301000004", "3301000003", "5001000002", "7701000001"}));
    EXPECT_FALSE(byInn->isChecked());

    // The name filter with blanks only lists nothing; with an empty text it stays off.
    search->setText("   ");
    control<QCheckBox>("CBfil")->click();
    EXPECT_EQ(window.rowList().size(), 0u);
    search->clear();
    control<QCheckBox>("CBfil")->click();
    EXPECT_FALSE(control<QCheckBox>("CBfil")->isChecked());
}

// All three identifiers are made invalid on purpose, and the asserts confirm the check functions
// reject them before the form is expected to say so.
TEST_F(MainWindowTest, DetailsFormShowsTheRecordAndMarksBadIdentifiers) {
    WaterUser user = sampleUser("1234567895", "ООО \"Мосводоканал\"", "1203", "ИОГ");
    user.OKPO = "12345679";
    user.OGRN = "1020000000018";
    user.OKVED = "01.11.1";
    user.OKPF = "65";
    user.OKFS = "16";
    user.TIP = w("ЮЛ");
    ASSERT_FALSE(innValid(user.INN, user.TIP));
    ASSERT_FALSE(okpoValid(user.OKPO));
    ASSERT_FALSE(ogrnValid(user.OGRN));
    writeUsers({sampleUser("3301000003", "Агрофирма", "0301"), user});
    start();
    select(rowWhere([](const std::string& row) { return row.starts_with("1234567895"); }));

    bool checked = false;
    // The callback runs once the modal form opens and must close it through Botm, or the Bcorr
    // click below would not return.
    whenModalOpens([&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->windowTitle(), q("Корректировка данных водопользователя"));
        const auto text = [&](const char* name) {
            auto* box = modal->findChild<QComboBox*>(name);
            return box == nullptr ? q("<none>") : box->currentText();
        };
        const auto label = [&](const char* name) {
            auto* widget = modal->findChild<QLabel*>(name);
            return widget == nullptr ? q("<none>") : widget->text();
        };
        EXPECT_TRUE(text("CBbvu").startsWith(q("Московско-Окское БВУ")))
            << text("CBbvu").toStdString();
        EXPECT_TRUE(text("CBbvu").endsWith(q("1200")));
        EXPECT_TRUE(text("CBovr").startsWith(q("ОВР по городу Москве")))
            << text("CBovr").toStdString();
        EXPECT_TRUE(text("CBovr").endsWith(q("1203")));
        EXPECT_EQ(text("CBokved"), q("01.11.1   Выращивание зерновых и зернобобовых культур"));
        EXPECT_EQ(text("CBokpf"), q("65      Общества с ограниченной ответственностью"));
        EXPECT_EQ(text("CBokfs"), q("16  Частная собственность"));
        EXPECT_EQ(text("CBtip"), q("ЮЛ"));
        EXPECT_EQ(modal->findChild<QLineEdit*>("Einn")->text(), q("1234567895"));
        // The form only shows the record: the INN is read-only, Bzap is disabled and the code
        // boxes cannot be changed.
        EXPECT_TRUE(modal->findChild<QLineEdit*>("Einn")->isReadOnly());
        EXPECT_EQ(label("Linnerr"), q("Неверный ИНН"));
        EXPECT_EQ(label("Lokpoerr"), q("Неверный ОКПО"));
        EXPECT_EQ(label("Logrnerr"), q("Неверный ОГРН"));
        EXPECT_FALSE(modal->findChild<QPushButton*>("Bzap")->isEnabled());
        EXPECT_FALSE(modal->findChild<QComboBox*>("CBokved")->isEnabled());
        checked = true;
        modal->findChild<QPushButton*>("Botm")->click();
    });
    control<QPushButton>("Bcorr")->click();
    EXPECT_TRUE(checked);
    // Closing the details form through Botm must leave the main window open.
    EXPECT_FALSE(window_->closed());
}

// Records whose INN repeats: one water user in two offices, and names that differ only
// in letter case.
std::vector<WaterUser> repeatedInns() {
    // Every record's BVU starts with "12", so the argument "12" lists all four. Only UADR tells
    // apart the records that share an INN.
    WaterUser first = sampleUser("7701000002", "ООО Мосводо", "1201");
    first.UADR = w("адрес первого офиса");
    WaterUser second = sampleUser("7701000002", "ООО Мосводо", "1203");
    second.UADR = w("адрес второго офиса");
    WaterUser upper = sampleUser("500100000412", "МУП ВОДОКАНАЛ", "1204");
    upper.UADR = w("большие буквы");
    WaterUser lower = sampleUser("500100000412", "МУП Водоканал", "1204");
    lower.UADR = w("малые буквы");
    return {first, second, upper, lower};
}

TEST_F(MainWindowTest, ChoosingWritesTheLocatedRecord) {
    struct ChoiceCase {
        const char* name;
        std::function<bool(const std::string&)> row;
        // Four CRLF-terminated lines, in the table's encoding once passed through w(): the INN,
        // the name, the type and the address.
        const char* expected;  // Sel_VP.prm in UTF-8
    };
    const std::vector<ChoiceCase> cases = {
        {"first office",
         [](const std::string& row) {
             return row.starts_with("7701") && columnOf(row, column::kBvu) == "1201";
         },
         "7701000002\r\nООО Мосводо\r\nЮЛ\r\nадрес первого офиса\r\n"},
        {"second office of the same INN",
         [](const std::string& row) {
             return row.starts_with("7701") && columnOf(row, column::kBvu) == "1203";
         },
         "7701000002\r\nООО Мосводо\r\nЮЛ\r\nадрес второго офиса\r\n"},
        {"name in small letters after one in capitals",
         [](const std::string& row) { return columnOf(row, column::kName) == w("МУП Водоканал"); },
         "500100000412\r\nМУП Водоканал\r\nФЛ\r\nмалые буквы\r\n"},
        {"name in capitals",
         [](const std::string& row) { return columnOf(row, column::kName) == w("МУП ВОДОКАНАЛ"); },
         "500100000412\r\nМУП ВОДОКАНАЛ\r\nФЛ\r\nбольшие буквы\r\n"},
    };
    // Each case writes the table again and starts a fresh window. The window is reset and the
    // hand-off removed at the end, so each check sees only that case's choice.
    for (const auto& c : cases) {
        writeUsers(repeatedInns());
        TfmMain& window = start({"12"});
        ASSERT_EQ(window.rowList().size(), 4u) << c.name;
        const int row = rowWhere(c.row);
        ASSERT_GE(row, 0) << c.name;
        select(row);
        control<QPushButton>("BitBtn2")->click();
        // The address proves that the record handed off is the selected row itself, not the first
        // record with the same INN.
        EXPECT_EQ(folder_.read("Sel_VP.prm"), w(c.expected)) << c.name;
        EXPECT_TRUE(window.closed()) << c.name;
        // "1,11" is the saved administration choice: index 11, whose codes start with "12".
        EXPECT_EQ(setting("EXIT", "BR"), "1,11") << c.name;
        EXPECT_TRUE(ui_.messages().empty()) << c.name << ": " << ui_.messages().front();
        window_.reset();
        std::filesystem::remove(std::filesystem::path(folder_.path()) / "Sel_VP.prm");
    }
}

// Another workstation's "Переиндексация": the settings dialog's rebuild of INN.DBF in the
// directories folder named by WD_REBUILD_FOLDER, in a process of its own (runThisTestAgain).
TEST(AnotherWorkstation, DISABLED_RebuildsTheIndex) {
    // Only runs when runThisTestAgain starts it in a separate process with WD_REBUILD_FOLDER set,
    // so a rebuild in another process can be checked.
    const char* folder = std::getenv("WD_REBUILD_FOLDER");
    ASSERT_NE(folder, nullptr);
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    MainWindowLogic logic({});
    // MainWindowLogic is made with no arguments, and rebuildIndex must succeed on that folder
    // without raising any message.
    EXPECT_TRUE(logic.confProgram({}).rebuildIndex(folder));
    EXPECT_TRUE(ui.messages().empty()) << ui.messages()[0];
}

// The window is shown and the second office selected before the files change underneath it.
TEST_F(MainWindowTest, TableReplacedOrReindexedUnderTheWindowIsListedAgain) {
    writeUsers(repeatedInns());
    TfmMain& window = start({"12"});
    window.show();
    select(rowWhere([](const std::string& row) { return columnOf(row, column::kBvu) == "1203"; }));
    // The first office gone, the second one's address changed: INN.DBF and inn.mdx written
    // anew and renamed over the old ones, as an import does.
    std::vector<WaterUser> users = repeatedInns();
    // Removing the first office leaves three records. The second office, now at the front, gets a
    // new address.
    users.erase(users.begin());
    users[0].UADR = w("новый адрес");
    const std::filesystem::path folder(folder_.path());
    std::filesystem::create_directories(folder / "new");
    ASSERT_TRUE(demo::writeDirectory((folder / "new").string() + "/", users));
    for (const auto& made : std::filesystem::directory_iterator(folder / "new")) {
        std::filesystem::rename(made.path(), folder / made.path().filename());
    }
    // Nothing prompts a reload: the window has to notice the renamed files by itself, and qWaitFor
    // polls until it lists three rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.rowList().size() == 3; }));
    const int selected = control<QListView>("LB")->currentIndex().row();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(columnOf(window.rowList().row(static_cast<std::size_t>(selected)), column::kBvu),
              "1203")
        << "the second office stays selected";

    // Another workstation rebuilds the index; the pick right after hands off the record.
    ASSERT_EQ(
        toolkit::test_support::runThisTestAgain("AnotherWorkstation.DISABLED_RebuildsTheIndex",
                                                "WD_REBUILD_FOLDER", folder_.path() + "/"),
        0);
    // The choice made straight after the rebuild in the other process must hand off the new
    // address, so it reads the current files.
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(folder_.read("Sel_VP.prm"), w("7701000002\r\nООО Мосводо\r\nЮЛ\r\nновый адрес\r\n"));
    EXPECT_TRUE(window.closed());
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
}

TEST_F(MainWindowTest, SettingsDialogRebuildsTheIndexKeepingRepeatedInns) {
    writeUsers(repeatedInns());
    // A tag built unique holds one record per INN.
    const std::string table = folder_.path() + "/INN.DBF";
    // The final 0 makes BuildTag build a unique tag, so only one record per INN is visible and the
    // window lists two rows instead of four.
    toolkit::BuildTag(table, "IND", "INN", 0);
    TfmMain& window = start();
    ASSERT_EQ(window.rowList().size(), 2u);

    bool checked = false;
    whenModalOpens([&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->windowTitle(), q("Настройка"));
        auto* administrations = modal->findChild<QComboBox*>("CBbvu");
        // Fifteen administrations are offered. Choosing index 11 fills CBovr with that
        // administration's nine offices, the first one current.
        ASSERT_EQ(administrations->count(), 15);
        EXPECT_TRUE(administrations->itemText(11).startsWith(q("Московско-Окское БВУ")));
        administrations->setCurrentIndex(11);
        emit administrations->activated(11);
        auto* divisions = modal->findChild<QComboBox*>("CBovr");
        EXPECT_EQ(divisions->count(), 9);
        EXPECT_TRUE(divisions->currentText().startsWith(q("ОВР по Брянской области")));
        modal->findChild<QPushButton*>("Btest")->click();
        EXPECT_EQ(modal->findChild<QLabel*>("Ltest")->text(), q("Соединение установлено."));
        // Breind rebuilds the tag and shows Lreind. Bzap then saves BVU index 11, OVR index 0 and
        // the worker's name under SAVE.
        modal->findChild<QPushButton*>("Breind")->click();
        EXPECT_FALSE(modal->findChild<QLabel*>("Lreind")->isHidden());
        modal->findChild<QLineEdit*>("Esotr")->setText(q("Петров"));
        modal->findChild<QPushButton*>("Bzap")->click();
        checked = true;
    });
    control<QToolButton>("Bconf")->click();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
    // After the dialog closes, the rebuilt tag lists both records of each repeated INN, and the
    // start-up runs again, choosing administration 11.
    EXPECT_EQ(window.rowList().size(), 4u) << "the rebuilt tag keeps every record of an INN";
    EXPECT_EQ(setting("SAVE", "BVU"), "11");
    EXPECT_EQ(setting("SAVE", "OVR"), "0");
    EXPECT_EQ(u(setting("SAVE", "SOTR")), "Петров");
    EXPECT_EQ(control<QComboBox>("CBB")->currentIndex(), 11) << "the start-up ran again";
}

// The old hand-off has a lower-case name, so the check below shows the window writes into that one
// file instead of adding a second.
TEST_F(MainWindowTest, LeavingWritesFourEmptyLinesAndSavesTheFilter) {
    writeUsers(users());
    folder_.write("sel_vp.prm", "old choice\r\n");
    TfmMain& window = start();
    auto* regions = control<QComboBox>("CBR");
    // CBRsort starts ticked, and this click unticks it to sort regions by name. That is why the
    // saved value ends in 0 and the restored box below is unticked.
    control<QCheckBox>("CBRsort")->click();  // by name
    regions->setCurrentIndex(3);
    emit regions->activated(3);
    control<QPushButton>("Bexit")->click();

    EXPECT_TRUE(window.closed());
    std::vector<std::string> answers;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        // Names are compared in upper case, so every file named sel_vp.prm in any mixture of case
        // is counted.
        if (u(toolkit::UpperCyr(entry.path().filename().string())) == "SEL_VP.PRM") {
            answers.push_back(folder_.read(entry.path().filename().string()));
        }
    }
    EXPECT_EQ(answers, std::vector<std::string>{"\r\n\r\n\r\n\r\n"})
        << "one answer file, whatever the letter case of the old one";
    // The saved value is the region choice: index 3 in name order.
    EXPECT_EQ(setting("EXIT", "BR"), "2,3,0");

    // The next start restores it.
    TfmMain& again = start();
    EXPECT_EQ(control<QComboBox>("CBR")->currentIndex(), 3);
    EXPECT_FALSE(control<QCheckBox>("CBRsort")->isChecked());
    // The restored choice must list only INNs with the code of item 3 in name order.
    const std::string code = regionBoxItems(false)[3].substr(0, 2);
    for (const auto& row : rowsOf(again)) {
        EXPECT_EQ(row.substr(0, 2), code);
    }
}

// Each case starts a new window after clearing recorded messages, so exactly one error is expected
// and it must quote the bad value.
TEST_F(MainWindowTest, NonNumericValuesStopTheStartUp) {
    struct BadCase {
        const char* name;
        std::vector<std::string> arguments;
        const char* br;
        const char* named;  // the value the message names
    };
    const std::vector<BadCase> cases = {
        {"argument", {"abc"}, "", "abc"},
        {"saved filter", {}, "2,x5,0", "x5"},
    };
    writeUsers(users());
    for (const auto& c : cases) {
        // Clears the messages of the previous case, so the one-message count below holds for each
        // case separately.
        ui_.clear();
        // An empty saved filter leaves only the bad argument to report in the first case.
        toolkit::SettingsFile(folder_.path() + "/partybook.ini").write("EXIT", "BR", c.br);
        TfmMain& window = start(c.arguments);
        ASSERT_EQ(ui_.messages().size(), 1u) << c.name;
        EXPECT_EQ(ui_.messages()[0].kind, MessageKind::Error) << c.name;
        EXPECT_NE(ui_.messages()[0].text.find(c.named), std::string::npos)
            << c.name << ": " << ui_.messages()[0];
        EXPECT_EQ(window.rowList().size(), 0u) << c.name;
        EXPECT_EQ(control<QListView>("LB")->model()->rowCount(), 0) << c.name;
    }
}

TEST_F(MainWindowTest, TableWithoutAFieldReportsItAndListsNothing) {
    // The table has only INN and NAME, so reading a row has to fail on a missing field.
    std::string fieldList = "INN,C,12,0;NAME,C,200,0;";
    const std::string table = folder_.path() + "/INN.DBF";
    ASSERT_TRUE(toolkit::MaintainTable(1, table, fieldList, "", "", true, true));
    toolkit::BuildTag(table, "IND", "INN", 1);
    TfmMain& window = start();
    // An empty table gives no rows to read, so the missing fields raise no message yet.
    ASSERT_EQ(ui_.messages().size(), 0u) << "an empty table is no fault";
    EXPECT_EQ(window.rowList().size(), 0u);

    // The window's table is closed in slot 1, and a row is appended through slot 9. FormActivate
    // then reads the table again and reports the first missing field, OKPO.
    toolkit::SelectSlot(1);
    toolkit::CloseTable();
    toolkit::SelectSlot(9);
    ASSERT_TRUE(toolkit::OpenTable(table, ""));
    toolkit::AppendRow({"7701000002", w("ООО Мосводо")}, true);
    toolkit::CloseTable();
    window.FormActivate();
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].kind, MessageKind::Error);
    EXPECT_NE(ui_.messages()[0].text.find("OKPO"), std::string::npos) << ui_.messages()[0];
    EXPECT_EQ(window.rowList().size(), 0u);
}

TEST_F(MainWindowTest, DamagedTableGivesOneMessageAndAQuietWindow) {
    namespace fs = std::filesystem;
    // Each damage hits INN.DBF after a complete write: its header overwritten, the file cut inside
    // the header, or cut to a third of its size.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"header overwritten",
         [](const fs::path& table) {
             std::fstream file(table, std::ios::binary | std::ios::in | std::ios::out);
             file.write(std::string(32, '\xa5').data(), 32);
         }},
        {"truncated inside its header", [](const fs::path& table) { fs::resize_file(table, 20); }},
        {"truncated in its rows",
         [](const fs::path& table) { fs::resize_file(table, fs::file_size(table) / 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeUsers(users());
        c.damage(fs::path(folder_.path()) / "INN.DBF");
        // A stale hand-off is planted, to show that leaving writes the empty one over it.
        folder_.write("Sel_VP.prm", "1234567894\r\nold\r\nЮЛ\r\naddress\r\n");
        ui_.clear();
        TfmMain& window = start();
        ASSERT_EQ(ui_.messages().size(), 1u) << ::testing::PrintToString(ui_.messages());
        EXPECT_NE(ui_.messages()[0].text.find("INN."), std::string::npos) << ui_.messages()[0];
        EXPECT_EQ(control<QListView>("LB")->model()->rowCount(), 0);

        // Every control is used on the broken window. The message count stays at one, so none of
        // them adds a message.
        control<QLineEdit>("EP")->setText(QStringLiteral("ООО"));
        control<QPushButton>("Bp")->click();
        control<QCheckBox>("CBfil")->click();
        control<QCheckBox>("CBsort")->click();
        auto* regions = control<QComboBox>("CBR");
        regions->setCurrentIndex(3);
        emit regions->activated(3);
        control<QPushButton>("Brdel")->click();
        control<QPushButton>("Bcorr")->click();
        // With nothing listed, "Выбрать" still closes the window and replaces the stale choice
        // with four empty lines.
        control<QPushButton>("BitBtn2")->click();
        EXPECT_EQ(ui_.messages().size(), 1u) << ::testing::PrintToString(ui_.messages());
        EXPECT_TRUE(window.closed());
        EXPECT_EQ(folder_.read("Sel_VP.prm"), "\r\n\r\n\r\n\r\n");

        folder_.write("Sel_VP.prm", "1234567894\r\nold\r\nЮЛ\r\naddress\r\n");
        ui_.clear();
        // The same holds when leaving through Bexit in a second window on the same damaged table.
        TfmMain& again = start();
        control<QPushButton>("Bexit")->click();
        EXPECT_TRUE(again.closed());
        EXPECT_EQ(folder_.read("Sel_VP.prm"), "\r\n\r\n\r\n\r\n");
        EXPECT_EQ(ui_.messages().size(), 1u) << ::testing::PrintToString(ui_.messages());
    }
}

TEST_F(MainWindowTest, ListCommandsSaveTheListedRowsAndAreOnTheContextMenu) {
    writeUsers({sampleUser("7701000002", "ООО Мосводо", "0100"),
                sampleUser("5001000003", "АО Подмосковье", "0100"),
                sampleUser("7801000004", "ООО Невская вода", "0200")});
    start();
    // The filter leaves the two "ООО" records, and those are what the saved list must contain.
    control<QLineEdit>("EP")->setText(QStringLiteral("ООО"));
    control<QCheckBox>("CBfil")->click();
    auto* list = control<QListView>("LB");
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList commands;
    for (const QAction* action : list->actions()) {
        commands.append(action->text());
    }
    EXPECT_EQ(commands, (QStringList{q("Сохранить список…"), q("Печать…")}));

    const std::string csv = folder_.path() + "/list.csv";
    // The recording UI answers the save dialog with this path, and unusedAnswers() drops to 0 once
    // it is asked.
    ui_.answerFile(csv);
    // The window is shown and made active so that the key press goes through to the Ctrl+S
    // shortcut.
    window_->show();
    QApplication::setActiveWindow(window_.get());
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui_.unusedAnswers(), 0u) << "Ctrl+S asked for the file";
    // the rows the filter leaves, in the list's order: INN and name of each
    EXPECT_EQ(toolkit::test_support::readListFirstTwoCells(csv),
              (std::vector<std::string>{"ИНН\tНаименование", "7701000002\tООО Мосводо",
                                        "7801000004\tООО Невская вода"}));
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

TEST_F(MainWindowTest, NewBuildsTheDirectoryFromTheSpreadsheet) {
    // NEW imports from ИНН.xls in the test folder. When that file is missing, the import reports
    // it and stops without creating INN.DBF.
    TfmMain& window = start({"NEW"});
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(u(ui_.messages()[0].text), std::string("Не найден файл ") + folder_.path() +
                                             "/ИНН.xls !!! Обработка прекращена!!!");
    EXPECT_EQ(window.rowList().size(), 0u);
    EXPECT_FALSE(folder_.exists("INN.DBF")) << "a failed import leaves no table behind";

    ui_.clear();
    // A plain start with no table asks for the directories path.
    start();
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(u(ui_.messages()[0].text), "Укажите в настройке путь к справочникам !!!");

    // The INN is given as a number in one row and as text in the other, so both cell kinds reach
    // the INN column. The type sits in the 11th cell and the administration name in the 14th.
    const testing::XlsSheet sheet = {
        {std::string("ИНН"), std::string("Наименование")},
        {1234567894.0,
         std::string("ООО Вода"),
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         std::string("ЮЛ"),
         {},
         {},
         std::string("МОБВУ")},
        {std::string("123456789048"),
         std::string("Петров"),
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         std::string("ФЛ"),
         {},
         {},
         std::string("нвбву")},
    };
    // The same sheet is written four times, and the import reports its result as "2 / 4 строк".
    testing::writeXls(std::filesystem::path(WD_SOURCE_DIR) / "partybook/tests/make_xls.py",
                      std::filesystem::path(folder_.path()) / "ИНН.xls",
                      {sheet, sheet, sheet, sheet});
    ui_.clear();
    start({"NEW"});
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(u(ui_.messages()[0].text), "*** Обработка закончена. 2 / 4 строк.");
    ASSERT_EQ(window_->rowList().size(), 2u);
    // in tag order: "123456789048" before "1234567894"
    EXPECT_EQ(columnOf(window_->rowList().row(0), column::kInn), "123456789048");
    // The 12-digit INN of a ФЛ is marked with "И", and "МОБВУ" becomes BVU "1200".
    EXPECT_EQ(columnOf(window_->rowList().row(0), column::kErr), w("И"));
    EXPECT_EQ(columnOf(window_->rowList().row(1), column::kInn), "1234567894");
    EXPECT_EQ(columnOf(window_->rowList().row(1), column::kBvu), "1200");
    // The import must have shown some progress while it ran.
    EXPECT_FALSE(ui_.progress().empty()) << "the import shows its progress";
}

TEST_F(MainWindowTest, VersionBoxReadsTheVersionRecord) {
    writeUsers(users());
    TfmMain& window = start({"1"});
    // A right-button release near the lower left of the window opens the version box, which reads
    // the version record.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 540), QPointF(5, 540),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(
        u(ui_.messages()[0].text),
        "Версия программы 1.02 от 08.11.2012\r\nВерсия справочника 1.02 от 08.11.2012 (пример)");
    // The main list still walks slot 1.
    const std::size_t listed = window.rowList().size();
    // The list was started with administration "1". Clearing it must list more rows, which shows
    // the list is still read from its own slot after the version box.
    control<QPushButton>("Bbdel")->click();
    EXPECT_GT(window.rowList().size(), listed);
}

}  // namespace
}  // namespace partybook

namespace partybook {
namespace {

// Each case writes a stale hand-off first. However the window is left, the file must end as four
// empty lines, never as the old choice.
TEST_F(MainWindowTest, LeavingWithoutAChoiceNeverHandsBackAnOldOne) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"the title bar's close", {}, [this] { window_->close(); }},
        {"\"Выбрать\" with a filter that leaves no rows",
         {},
         [this] {
             control<QLineEdit>("EP")->setText(QStringLiteral("нет такого"));
             control<QCheckBox>("CBfil")->click();
             EXPECT_EQ(control<QListView>("LB")->model()->rowCount(), 0);
             // A filter that empties the list also clears the details, so "Выбрать" has no row to
             // hand off.
             EXPECT_EQ(control<QLabel>("Linn")->text(), QString()) << "no stale details";
             control<QPushButton>("BitBtn2")->click();
         }},
        {"\"Выбрать\" after a bad argument",
         {"abc"},
         [this] { control<QPushButton>("BitBtn2")->click(); }},
    };
    writeUsers(users());
    for (const Case& each : cases) {
        // The stale hand-off is rewritten before each case, so every case must clear it again on
        // its own.
        folder_.write("Sel_VP.prm", "1234567894\r\nold\r\nЮЛ\r\naddress\r\n");
        TfmMain& window = start(each.arguments);
        each.leave();
        EXPECT_TRUE(window.closed()) << each.name;
        EXPECT_EQ(folder_.read("Sel_VP.prm"), "\r\n\r\n\r\n\r\n") << each.name;
    }
}

// The check skips the marker character and takes the 14-wide INN column of the current line. It
// compares that with the text after the first blank of Linn, so the details and the selection show
// the same row.
TEST_F(MainWindowTest, UntickingInnOrderKeepsTheShownRowSelected) {
    writeUsers(users());
    start();
    auto* list = control<QListView>("LB");
    ASSERT_GT(list->model()->rowCount(), 2);
    list->setCurrentIndex(list->model()->index(2, 0));
    const QString shown = control<QLabel>("Linn")->text();
    control<QCheckBox>("CBsort")->click();  // by name
    const QModelIndex current = list->currentIndex();
    ASSERT_TRUE(current.isValid() && list->selectionModel()->isSelected(current))
        << "a row stays selected while the details show one";
    EXPECT_TRUE(current.data().toString().mid(1, 14).trimmed() ==
                shown.mid(shown.indexOf(QLatin1Char(' ')) + 1).trimmed())
        << current.data().toString().toStdString() << " / " << shown.toStdString();
}

// INN.DBF and inn.mdx of `users` written anew beside the old ones and renamed over them, as
// another workstation's import does.
void replaceDirectory(const std::string& folderPath, const std::vector<WaterUser>& users) {
    // Each file is written whole under "new" and then renamed into place, so a watcher never sees
    // a half-written table.
    const std::filesystem::path folder(folderPath);
    std::filesystem::create_directories(folder / "new");
    // An ASSERT here only returns from this helper, so the calling test carries on after a failed
    // write.
    ASSERT_TRUE(demo::writeDirectory((folder / "new").string() + "/", users));
    for (const auto& made : std::filesystem::directory_iterator(folder / "new")) {
        std::filesystem::rename(made.path(), folder / made.path().filename());
    }
}

// Both reloads follow the deletion of the selected office. The first is a click on "Выбрать", the
// second the watcher's own tick.
TEST_F(MainWindowTest, ARowDeletedElsewhereLeavesNothingSelectedAndIsNeverHandedOff) {
    struct Case {
        const char* name;
        std::function<void(TfmMain&)> reload;  // reads the list again after the change
    };
    const Case cases[] = {
        {"\"Выбрать\" right after the delete",
         [this](TfmMain&) { control<QPushButton>("BitBtn2")->click(); }},
        {"the watch's tick",
         [](TfmMain& window) {
             EXPECT_TRUE(QTest::qWaitFor([&] { return window.rowList().size() == 3; }));
         }},
    };
    for (const Case& each : cases) {
        writeUsers(repeatedInns());
        // The hand-off is removed first, so its absence later shows that the click after the
        // delete handed nothing off.
        std::filesystem::remove(std::filesystem::path(folder_.path()) / "Sel_VP.prm");
        TfmMain& window = start({"12"});
        window.show();
        select(
            rowWhere([](const std::string& row) { return columnOf(row, column::kBvu) == "1201"; }));
        std::vector<WaterUser> users = repeatedInns();
        users.erase(users.begin());  // the selected office
        replaceDirectory(folder_.path(), users);
        each.reload(window);
        EXPECT_FALSE(window.closed()) << each.name;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.path()) / "Sel_VP.prm"))
            << each.name;
        EXPECT_EQ(window.rowList().size(), 3u) << each.name;
        // Waits for any further work the watch does after its reload, before the selection is
        // checked.
        QTest::qWait(50);  // whatever the watch does after its reload has run
        auto* list = control<QListView>("LB");
        // The deleted row's selection is not moved to a neighbour: nothing is selected, the
        // details are empty and Linf says the record was deleted elsewhere.
        EXPECT_FALSE(list->selectionModel()->hasSelection()) << each.name;
        EXPECT_EQ(control<QLabel>("Linn")->text(), QString()) << each.name << ": no details";
        EXPECT_EQ(control<QLabel>("Linf")->text(), q("Запись удалена другим пользователем"))
            << each.name;
        // With nothing selected, a second "Выбрать" leaves with the empty hand-off.
        control<QPushButton>("BitBtn2")->click();
        EXPECT_TRUE(window.closed()) << each.name;
        EXPECT_EQ(folder_.read("Sel_VP.prm"), "\r\n\r\n\r\n\r\n") << each.name;
        window_.reset();
    }
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
}

TEST_F(MainWindowTest, EnterChoosesFromTheListAndTheDefaultButtonButNotFromACheckBox) {
    writeUsers(users());
    // Each check box is clicked with the mouse so that it takes the focus. Return is then pressed
    // on it, and it must not trigger the default button.
    const char* const boxes[] = {"CBsort", "CBfil", "CBRsort"};
    for (const char* box : boxes) {
        TfmMain& window = start();
        window.show();
        control<QLineEdit>("EP")->setText(q("ООО"));  // a text for the filter
        QTest::mouseClick(control<QCheckBox>(box), Qt::LeftButton);
        ASSERT_NE(window.focusWidget(), nullptr) << box;
        // Return goes to whichever widget has the focus after the click, the check box itself.
        QTest::keyClick(window.focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(window.closed()) << box << ": Enter after the tick chooses nothing";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.path()) / "Sel_VP.prm"))
            << box;
        window_.reset();
    }
    TfmMain& window = start();
    window.show();
    auto* choose = control<QPushButton>("BitBtn2");
    // Return on the default button chooses the current row, and the first row is current after
    // start-up.
    EXPECT_TRUE(choose->isDefault()) << "\"Выбрать\" is shown as the default button";
    choose->setFocus();
    QTest::keyClick(choose, Qt::Key_Return);
    EXPECT_TRUE(window.closed());
    EXPECT_NE(folder_.read("Sel_VP.prm"), "\r\n\r\n\r\n\r\n") << "the first row handed off";
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
}

// The end of a session (SIGTERM, SIGHUP) closes the window without a choice: the empty
// hand-off, the table closed, the exit code of a close; a SIGKILL leaves the empty hand-off
// written at the start. An earlier run's choice never stays in the file.
TEST_F(MainWindowTest, ProgramEndedBySignalLeavesTheEmptyHandOff) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows ends a session by closing the window, not by a signal";
#else
    // Each case starts the real program, waits up to 60 seconds until it has written the empty
    // hand-off and opened INN.DBF, then sends the signal. The loop needs both conditions, because
    // the stale file from the previous case must be overwritten first.
    struct Case {
        int signal;
        bool closes;  // the program closes its window and exits with 0
    };
    // SIGTERM and SIGHUP are handled by closing the window, which exits with 0. SIGKILL cannot be
    // handled, so only the hand-off written at start-up remains.
    const Case cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGKILL, false}};
    writeUsers(users());
    const std::string table = folder_.path() + "/INN.DBF";
    const std::string empty = "\r\n\r\n\r\n\r\n";
    for (const Case& each : cases) {
        SCOPED_TRACE(::strsignal(each.signal));
        folder_.write("Sel_VP.prm", w("7701000002\r\nООО Мосводо\r\nЮЛ\r\nадрес\r\n"));
        const pid_t program =
            programtest::startProgram(std::string(WD_BINARY_DIR) + "/partybook/partybook", {});
        ASSERT_GT(program, 0);
        programtest::EndedWithTheTest ended{program};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((folder_.read("Sel_VP.prm") != empty || !programtest::hasOpen(program, table)) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(folder_.read("Sel_VP.prm"), empty) << "the empty hand-off written at the start";
        EXPECT_TRUE(programtest::hasOpen(program, table)) << "the program opened its table";
        ::kill(program, each.signal);
        // endOf waits up to 30 seconds for the process to end. Marking it reaped afterwards tells
        // EndedWithTheTest the process is already gone.
        const std::optional<int> status = programtest::endOf(program, std::chrono::seconds(30));
        ended.reaped = true;
        ASSERT_TRUE(status.has_value()) << "the program ended";
        if (each.closes) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "status " << *status << (WIFSIGNALED(*status) ? " (killed)" : "");
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status));
        }
        EXPECT_EQ(folder_.read("Sel_VP.prm"), empty);
        // After any of the three signals, INN.DBF must not be held elsewhere, and no
        // "Sel_VP.prm.new" may be left beside the hand-off.
        EXPECT_FALSE(programtest::heldElsewhere(table));
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::path(folder_.path()) / "Sel_VP.prm.new"));
    }
#endif
}

}  // namespace
}  // namespace partybook
