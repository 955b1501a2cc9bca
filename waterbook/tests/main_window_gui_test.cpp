/*
 * Drives the Qt main window TfmMain with QTest against the table files DirectoryFixture writes,
 * then checks the list model, the labels, the site and settings dialogs, and the hand-off file
 * left in the working folder. startWindow waits until the start-up has run, and child finds
 * widgets by object name. A click that opens a modal dialog blocks, so whenModal must be armed
 * before it. Later tests replace table files under a running window, or start a second process, to
 * check that the table watch rereads the list and that signals end the program with the empty
 * hand-off.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "storage/dataset/dbf_data_set.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/table_watch.h"
#include "toolkit/tests/list_table_reader.h"
#ifndef _WIN32
#include "toolkit/tests/program_process.h"
#endif
#include "toolkit/tests/this_test_again.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/startup_tables.h"
#include "waterbook/core/waterbook_conf.h"
#include "waterbook/gui/main_form.h"
#include "waterbook/tests/directory_fixture.h"

namespace waterbook {
namespace {

using test_support::DirectoryFixture;
using test_support::TableRow;
using toolkit::cp1251;
namespace fs = std::filesystem;

// Qt's application object for every test of this program, on the offscreen platform.
class QtEnvironment : public ::testing::Environment {
  public:
    // QApplication keeps references to argc and argv for its whole lifetime, so both are static;
    // the program name is the only argument.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "waterbook_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // The environment is torn down once, after every test has run, and only then is the
    // application destroyed.
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};
// Registering at namespace scope adds the environment before the tests run. googletest takes
// ownership of the pointer; kQt only holds the call's result.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Builds a 16-field row in the order of the comment below. RUS, LEN and AREA get 0, the text
// fields are converted to cp1251, and ID stays as given.
TableRow tableRow(const char* id, const char* name, const char* op = "", const char* pr = "",
                  const char* kvo = "", const char* vrem = "") {
    // ID KVO NVO OP PR IDPR RUS LEN AREA PL NEW BVU SOTR DAT VREM CUDA
    return {id,  cp1251(kvo), cp1251(name), cp1251(op), cp1251(pr), "", "0",  "0",
            "0", "",          "",           "",         "",         "", vrem, ""};
}

std::vector<TableRow> siteRows() {
    return {
        tableRow("01010000112104300000010", "Шешупе", "Калининградская область", "Неман", "БАЛТ/1"),
        tableRow("01010000112104300000020", "Анграпа", "Калининградская область", "Преголя",
                 "БАЛТ/2", "1"),
        tableRow("01010000112204300000030", "ручей Волчий"),
        tableRow("01010000111104300000040", "Озеро Виштынецкое"),
        tableRow("01010000112104300000050", "Писса"),
        tableRow("01010000112104300000005", "писса"),
        tableRow("01010000212104300000001", "Преголя"),
        tableRow("99999999999999999999999", "", "", "", "2026.1"),
    };
}

// The tab depth gives the level: two top nodes, one node at each of the next two levels, and two
// sites under the last one, each line ending in CRLF.
const char* const kTree =
    "01  Балтийский бассейновый округ\r\n"
    "\t01.01  Неман\r\n"
    "\t\t01.01.00  Подбассейн отсутствует\r\n"
    "\t\t\t01.01.00.001  Неман от истока\r\n"
    "\t\t\t01.01.00.002  Преголя\r\n"
    "02  Баренцево-Беломорский бассейновый округ\r\n";

// The tables and the site tree of the tests that damage one of them.
void writeSite(const DirectoryFixture& fixture) {
    fixture.writeWaterBodies(siteRows());
    fixture.writeOffices({{"0100", "A"}});
    fixture.writeSiteTree(kTree);
}

// The line the list view shows for a row, built with the program's own helpers, so the expected
// lists follow the program's layout.
std::string visibleLine(const char* code, const char* name, const char* kvo = "") {
    return visibleRow(rowEntry(cp1251(name), code, cp1251(kvo)));
}

// Types a text as a user would, Cyrillic letters included.
void typeInto(QWidget* widget, const char* utf8) {
    // Each character is sent as the text of a Qt::Key_unknown event, because letters such as
    // Cyrillic ones have no Qt key code of their own.
    for (const QChar character : QString::fromUtf8(utf8)) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

// Runs `act` on the modal dialog that the next user action opens.
void whenModal(std::function<void(QWidget*)> act) {
    // A click that opens a modal dialog returns only when the dialog closes, so the action is
    // queued first. The timer polls every 10 ms inside the dialog's event loop and acts once on
    // the first active modal widget. It then stops and deletes itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start(10);
}

class MainWindowGui : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture_.writeWaterBodies(siteRows());
        // Not in code order: the settings dialog lists them in the order of tag KOD.
        fixture_.writeOffices({{"0200", cp1251("Байкалводресурсы")},
                               {"0100", cp1251("Амурское БВУ")},
                               {"0101", cp1251("ОВР по Амурской области")}});
        fixture_.writeSiteTree(kTree);
    }

    // The main window started with `argument`, after its first activation.
    std::unique_ptr<TfmMain> startWindow(const std::string& argument) {
        // startedUp turns true once the start-up has run. qWaitFor gives up after its default five
        // seconds, which fails the test but still returns the window.
        auto window = std::make_unique<TfmMain>(std::vector<std::string>{argument});
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->startedUp(); }));
        return window;
    }

    template <typename Widget>
    static Widget* child(QWidget* window, const char* name) {
        auto* widget = window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Rows are read from LB's model and converted back with fromQString, so they compare directly
    // with visibleLine results.
    static std::vector<std::string> listRows(QWidget* window) {
        std::vector<std::string> rows;
        auto* list = child<QListView>(window, "LB");
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            rows.push_back(toolkit::fromQString(list->model()->index(i, 0).data().toString()));
        }
        return rows;
    }
    static int selectedIndex(QWidget* window) {
        auto* list = child<QListView>(window, "LB");
        // A current index alone is not a choice. The result is -1 whenever the current row is not
        // selected, which the tests check after a row has vanished.
        return list->selectionModel()->isSelected(list->currentIndex()) ? list->currentIndex().row()
                                                                        : -1;
    }
    static std::string labelText(QWidget* window, const char* label) {
        return toolkit::fromQString(child<QLabel>(window, label)->text());
    }
    // The object names met by Tab from `first` round to it again.
    static std::vector<std::string> tabSequence(QWidget* window, const char* first) {
        // Follows nextInFocusChain and keeps only the widgets that Tab reaches: visible, enabled,
        // taking tab focus, without a focus proxy and with an object name. The walk stops back at
        // the start or after 40 names, so a chain that never returns cannot loop forever.
        QWidget* start = child<QWidget>(window, first);
        std::vector<std::string> names;
        QWidget* widget = start;
        do {
            if (widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr &&
                !widget->objectName().isEmpty()) {
                names.push_back(widget->objectName().toStdString());
            }
            widget = widget->nextInFocusChain();
        } while (widget != start && names.size() < 40);
        return names;
    }
    bool hasProgress(const std::string& stagePrefix) const {
        for (const toolkit::ProgressReport& report : ui_.progress()) {
            // A prefix match, so a stage text that goes on with counts or a table name still
            // counts.
            if (report.stage.rfind(stagePrefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
    DirectoryFixture fixture_;
};

TEST_F(MainWindowGui, ListsTheWatercoursesOfTheSiteInNameOrderAndSearchesToTheEnd) {
    // Name order puts Анграпа first, then писса before Писса (same folded name, smaller code …005
    // first), then ручей Волчий and Шешупе; the first row starts selected.
    auto window = startWindow("01.01.00.001,2");
    EXPECT_EQ(toolkit::fromQString(child<QLineEdit>(window.get(), "EVHU")->text()),
              cp1251("01.01.00.001  Неман от истока"));
    EXPECT_EQ(labelText(window.get(), "Ltip1"), cp1251("Водотоки"));
    const std::vector<std::string> expected = {
        visibleLine("01010000112104300000020", "Анграпа", "БАЛТ/2"),
        visibleLine("01010000112104300000005", "писса"),
        visibleLine("01010000112104300000050", "Писса"),
        visibleLine("01010000112204300000030", "ручей Волчий"),
        visibleLine("01010000112104300000010", "Шешупе", "БАЛТ/1")};
    EXPECT_EQ(listRows(window.get()), expected);
    EXPECT_EQ(selectedIndex(window.get()), 0);
    EXPECT_EQ(tabSequence(window.get(), "EVHU"),
              (std::vector<std::string>{"EVHU", "BVHU", "BxVHU", "LB", "EP", "Bp", "CBsort",
                                        "CBfil", "Bconf", "BitBtn2", "Bexit"}))
        << "as on the screen; the hidden Brun and Memo1 and the disabled Bpp are skipped";
    EXPECT_EQ(labelText(window.get(), "Lmest"), cp1251("Местоположение: Калининградская область"));

    // The search for СС selects row 1, писса, the first listed name that contains it in either
    // case.
    typeInto(child<QLineEdit>(window.get(), "EP"), "СС");
    QTest::mouseClick(child<QPushButton>(window.get(), "Bp"), Qt::LeftButton);
    EXPECT_EQ(selectedIndex(window.get()), 1);
    EXPECT_TRUE(child<QLineEdit>(window.get(), "EP")->hasFocus())
        << "a second Enter searches on instead of choosing";
    // писса's code …112104300000005 has number 0000000; its final 5 is the extra digit.
    EXPECT_EQ(labelText(window.get(), "Lnomvo"), cp1251("Номер водного объекта: 0000000"));
    auto* next = child<QPushButton>(window.get(), "Bpp");
    EXPECT_TRUE(next->isEnabled());
    // Bpp continues from the selection and reaches Писса at row 2. The next press finds nothing,
    // says the end is reached, disables Bpp and keeps row 2 selected.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(selectedIndex(window.get()), 2);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(labelText(window.get(), "Linf"), cp1251("Достигнут конец списка!"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(selectedIndex(window.get()), 2);

    auto* search = child<QLineEdit>(window.get(), "EP");
    search->clear();
    typeInto(search, "zz");
    // Return in EP also searches; a text with no match is reported in Linf, with no message box.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(labelText(window.get(), "Linf"), cp1251("Строка не найдена!"));
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

TEST_F(MainWindowGui, FilterAndCodeOrder) {
    auto window = startWindow("01.01.00.001,2");
    auto* filter = child<QCheckBox>(window.get(), "CBfil");
    // Ticking the filter while EP is empty is refused, and the box stays unticked.
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_FALSE(filter->isChecked()) << "no filter without a text";
    typeInto(child<QLineEdit>(window.get(), "EP"), "писс");
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_EQ(listRows(window.get()),
              (std::vector<std::string>{visibleLine("01010000112104300000005", "писса"),
                                        visibleLine("01010000112104300000050", "Писса")}));
    // Unticking the filter lists all five rows again, and CBsort then puts them in code order.
    // писса's number 0000000 comes first. ручей Волчий (type 22) sits at its number 0000003 among
    // the type 21 rows, because the second type digit plays no part in the order.
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(window.get(), "CBsort"), Qt::LeftButton);
    const std::vector<std::string> byCode = {
        visibleLine("01010000112104300000005", "писса"),
        visibleLine("01010000112104300000010", "Шешупе", "БАЛТ/1"),
        visibleLine("01010000112104300000020", "Анграпа", "БАЛТ/2"),
        visibleLine("01010000112204300000030", "ручей Волчий"),
        visibleLine("01010000112104300000050", "Писса")};
    EXPECT_EQ(listRows(window.get()), byCode);
    EXPECT_EQ(toolkit::fromQString(child<QLineEdit>(window.get(), "EP")->text()), cp1251("писс"));

    auto* search = child<QLineEdit>(window.get(), "EP");
    search->clear();
    typeInto(search, "zz");
    // With zz in EP, ticking the filter lists nothing and says so in Linf.
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_EQ(labelText(window.get(), "Linf"), cp1251("Нет ВО для фильтра!"));
    EXPECT_TRUE(listRows(window.get()).empty());
}

TEST_F(MainWindowGui, ChoosingWritesTheHandOffFileAndClosesTheWindow) {
    // The hand-off is twelve CRLF-ended lines: code, name, site code, site name, category,
    // category name, type, type name, OP, PR, KVO and VREM. Анграпа carries VREM 1.
    const std::string angrapa = cp1251(
        "01010000112104300000020\r\nАнграпа\r\n01.01.00.001\r\nНеман от истока\r\n1\r\n"
        "Естественный\r\n21\r\nРека\r\nКалининградская область\r\nПреголя\r\nБАЛТ/2\r\n1\r\n");
    {
        auto window = startWindow("01.01.00.001,2");
        // Enter in the list chooses the selected row 0, hides the window and runs the shutdown.
        QTest::keyClick(child<QListView>(window.get(), "LB"), Qt::Key_Return);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(fixture_.handOff(), angrapa);
        EXPECT_EQ(toolkit::slotTable(kMainSlot), nullptr) << "the shutdown closed slot 1";
    }
    {
        auto window = startWindow("01.01.00.001,2");
        auto* list = child<QListView>(window.get(), "LB");
        // Row 4 is Шешупе, whose empty VREM leaves the last line empty.
        const QRect row = list->visualRect(list->model()->index(4, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(
            fixture_.handOff(),
            cp1251("01010000112104300000010\r\nШешупе\r\n01.01.00.001\r\nНеман от истока\r\n1\r\n"
                   "Естественный\r\n21\r\nРека\r\nКалининградская "
                   "область\r\nНеман\r\nБАЛТ/1\r\n\r\n"));
    }
    {
        auto window = startWindow("01.01.00.001,2");
        // Выбрать hands off the selected row, just as Enter does.
        QTest::mouseClick(child<QPushButton>(window.get(), "BitBtn2"), Qt::LeftButton);
        EXPECT_EQ(fixture_.handOff(), angrapa);
    }
    {
        auto window = startWindow("01.01.00.001,2");
        // Выход leaves without a choice and writes six empty lines.
        QTest::mouseClick(child<QPushButton>(window.get(), "Bexit"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(fixture_.handOff(), "\r\n\r\n\r\n\r\n\r\n\r\n");
    }
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

TEST_F(MainWindowGui, LeavingWithoutAChoiceNeverHandsBackAnOldOne) {
    struct Case {
        const char* name;
        std::function<void(TfmMain*)> leave;
    };
    const Case cases[] = {
        {"the title bar's close", [](TfmMain* window) { window->close(); }},
        {"\"Выбрать\" with a filter that leaves no rows",
         [](TfmMain* window) {
             typeInto(child<QLineEdit>(window, "EP"), "нет такого");
             QTest::mouseClick(child<QCheckBox>(window, "CBfil"), Qt::LeftButton);
             EXPECT_TRUE(listRows(window).empty());
             QTest::mouseClick(child<QPushButton>(window, "BitBtn2"), Qt::LeftButton);
         }},
        {"Enter in the list after \"X\" emptied it",
         [](TfmMain* window) {
             QTest::mouseClick(child<QPushButton>(window, "BxVHU"), Qt::LeftButton);
             EXPECT_EQ(labelText(window, "Lmest"), "") << "no details of a row no longer listed";
             QTest::keyClick(child<QListView>(window, "LB"), Qt::Key_Return);
         }},
    };
    // Each run first writes an earlier choice, so only a window that rewrites the hand-off with
    // six empty lines passes.
    for (const Case& each : cases) {
        test_support::putBytes(fixture_.working() / kHandOffFile, "an earlier run's choice\r\n");
        auto window = startWindow("01.01.00.001,2");
        each.leave(window.get());
        EXPECT_FALSE(window->isVisible()) << each.name;
        EXPECT_EQ(fixture_.handOff(), "\r\n\r\n\r\n\r\n\r\n\r\n") << each.name;
    }
    EXPECT_TRUE(ui_.messages().empty());
}

// Swallows every activation of the window it watches, as a window manager that keeps the
// focus elsewhere (or no window manager at all) would.
class NoActivation : public QObject {
  public:
    // Activation events are consumed and counted so the window never sees them; every other event
    // passes on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::ActivationChange) {
            ++swallowed;
            return true;
        }
        return false;
    }
    int swallowed = 0;
};

// The start-up depends on being shown, not on activation. With activation swallowed and
// WA_ShowWithoutActivating set, it must still run exactly once.
TEST_F(MainWindowGui, StartUpRunsOnceWhenShownEvenWithoutActivation) {
    TfmMain window({"01.01.00.001,2"});
    NoActivation noActivation;
    window.installEventFilter(&noActivation);  // before the window's own filters
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.startedUp(); }));
    EXPECT_FALSE(listRows(&window).empty());
    // Gives the event loop 50 ms, so any further start-up would show in startUps.
    QTest::qWait(50);
    EXPECT_EQ(window.startUps(), 1);
    // a later activation, a hide and a show run nothing again
    window.removeEventFilter(&noActivation);
    window.activateWindow();
    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(window.startUps(), 1);
}

TEST_F(MainWindowGui, VersionBoxOnARightClick) {
    auto window = startWindow("01.01.00.001,2");
    // A right click on the window opens the version box, showing the program's version and the
    // all-nines row's KVO. Afterwards the main slot must be current again, with no table left in
    // slot 7.
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(400, 510));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text,
              cp1251("Версия программы 1.01 от 09.10.2012\r\nВерсия справочника 2026.1"));
    EXPECT_EQ(toolkit::currentSlot(), kMainSlot);
    EXPECT_EQ(toolkit::slotTable(7), nullptr);
}

TEST_F(MainWindowGui, SitePickerFindsRefusesGroupsAndChoosesASite) {
    auto window = startWindow("01.01.00.001,2");
    bool checked = false;
    // These checks run inside the picker that the BVHU click below opens. The picker starts on the
    // current site, with Brun enabled.
    whenModal([&](QWidget* picker) {
        auto* tree = child<QTreeWidget>(picker, "TV");
        auto* choose = child<QPushButton>(picker, "Brun");
        EXPECT_EQ(toolkit::fromQString(tree->currentItem()->text(0)),
                  cp1251("01.01.00.001  Неман от истока"));
        EXPECT_TRUE(choose->isEnabled());
        tree->collapseAll();
        auto* search = child<QLineEdit>(picker, "EP");
        // With the tree collapsed, searching for неман lands on the node 01.01 Неман, the first
        // match in tree order. Brun is disabled there.
        typeInto(search, "неман");
        QTest::keyClick(search, Qt::Key_Return);
        QTreeWidgetItem* group = tree->currentItem();
        EXPECT_EQ(toolkit::fromQString(group->text(0)), cp1251("01.01  Неман"));
        EXPECT_FALSE(choose->isEnabled());
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_TRUE(group->isExpanded()) << "a group node is opened, not chosen";
        EXPECT_TRUE(picker->isVisible());
        group->setExpanded(false);
        // as a real double click comes: a click, then the second press as a double click
        const QPoint onGroup = tree->visualItemRect(group).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, onGroup);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, onGroup);
        EXPECT_TRUE(group->isExpanded()) << "a double click opens a group node too";
        EXPECT_TRUE(picker->isVisible());
        search->clear();
        typeInto(search, "ПРЕГ");
        QTest::mouseClick(child<QPushButton>(picker, "Bp"), Qt::LeftButton);
        EXPECT_TRUE(choose->isEnabled());
        QTest::mouseClick(child<QPushButton>(picker, "Bpp"), Qt::LeftButton);
        EXPECT_EQ(toolkit::fromQString(child<QLabel>(picker, "Linf")->text()),
                  cp1251("Достигнут конец списка!"));
        QTest::mouseClick(choose, Qt::LeftButton);
        checked = true;
    });
    // Blocks until the picker closes. The chosen site lists a single row, the neighbouring site's
    // row in siteRows.
    QTest::mouseClick(child<QPushButton>(window.get(), "BVHU"), Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_EQ(toolkit::fromQString(child<QLineEdit>(window.get(), "EVHU")->text()),
              cp1251("01.01.00.002  Преголя"));
    EXPECT_EQ(listRows(window.get()),
              (std::vector<std::string>{visibleLine("01010000212104300000001", "Преголя")}));

    // X (BxVHU) clears the site text and the list without any message.
    QTest::mouseClick(child<QPushButton>(window.get(), "BxVHU"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(window.get(), "EVHU")->text().isEmpty());
    EXPECT_TRUE(listRows(window.get()).empty());
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
    // the rows went with the lines: a search finds nothing of the emptied list
    child<QLineEdit>(window.get(), "EP")->setText(QString::fromUtf8("Преголя"));
    QTest::mouseClick(child<QPushButton>(window.get(), "Bp"), Qt::LeftButton);
    EXPECT_EQ(toolkit::fromQString(child<QLabel>(window.get(), "Linf")->text()),
              cp1251("Строка не найдена!"));
}

TEST_F(MainWindowGui, SettingsDialogTestsRebuildsSavesAndRestarts) {
    auto window = startWindow("01.01.00.001,2");
    // The site is cleared first, so seeing the command-line site again afterwards proves the
    // start-up ran again.
    QTest::mouseClick(child<QPushButton>(window.get(), "BxVHU"), Qt::LeftButton);
    ui_.clear();
    bool checked = false;
    whenModal([&](QWidget* dialog) {
        EXPECT_EQ(toolkit::fromQString(child<QLineEdit>(dialog, "Edirsp")->text()),
                  fixture_.folder());
        // Of the three offices, two appear in CBbvu and one in CBovr. Each CBbvu item is the name
        // padded to 80 characters, followed by its four-digit code. 0100 comes first although it
        // was written second.
        auto* administrations = child<QComboBox>(dialog, "CBbvu");
        ASSERT_EQ(administrations->count(), 2);
        EXPECT_EQ(toolkit::fromQString(administrations->itemText(0)),
                  toolkit::PadRight(cp1251("Амурское БВУ"), 80) + "0100");
        EXPECT_EQ(child<QComboBox>(dialog, "CBovr")->count(), 1);
        QTest::mouseClick(child<QPushButton>(dialog, "Btest"), Qt::LeftButton);
        EXPECT_EQ(toolkit::fromQString(child<QLabel>(dialog, "Ltest")->text()),
                  cp1251("Соединение установлено."));
        // With SVOGVR.DBF moved away the rebuild fails: a message appears and Lreind stays hidden.
        fs::rename(fixture_.directories() / "SVOGVR.DBF", fixture_.directories() / "moved");
        QTest::mouseClick(child<QPushButton>(dialog, "Breind"), Qt::LeftButton);
        EXPECT_FALSE(child<QLabel>(dialog, "Lreind")->isVisible())
            << "a rebuild without its table is not reported done";
        EXPECT_FALSE(ui_.messages().empty()) << "the failure is reported";
        ui_.clear();
        // With the table back and only its index removed, the rebuild recreates SVOGVR.mdx and
        // shows Lreind.
        fs::rename(fixture_.directories() / "moved", fixture_.directories() / "SVOGVR.DBF");
        fs::remove(fixture_.directories() / "SVOGVR.mdx");
        QTest::mouseClick(child<QPushButton>(dialog, "Breind"), Qt::LeftButton);
        EXPECT_TRUE(child<QLabel>(dialog, "Lreind")->isVisible());
        EXPECT_TRUE(fs::exists(fixture_.directories() / "SVOGVR.mdx"));
        EXPECT_TRUE(hasProgress(cp1251("Построение индекса")))
            << "the index build reports progress";
        typeInto(child<QLineEdit>(dialog, "Esotr"), "Иванов");
        // Записать writes the settings file with the typed employee name in SOTR and BVU=0. It
        // then closes the dialog and reruns the start-up, so the logic's settings carry the new
        // name.
        QTest::mouseClick(child<QPushButton>(dialog, "Bzap"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        checked = true;
    });
    QTest::mouseClick(child<QToolButton>(window.get(), "Bconf"), Qt::LeftButton);
    EXPECT_TRUE(checked);
    const std::string ini = test_support::bytesOf(fixture_.working() / "waterbook.ini");
    EXPECT_NE(ini.find(cp1251("SOTR=Иванов\r\n")), std::string::npos) << ini;
    EXPECT_NE(ini.find("BVU=0\r\n"), std::string::npos) << ini;
    // The start-up ran again: the command line's site and its list are back.
    EXPECT_EQ(toolkit::fromQString(child<QLineEdit>(window.get(), "EVHU")->text()),
              cp1251("01.01.00.001  Неман от истока"));
    EXPECT_EQ(listRows(window.get()).size(), 5u);
    EXPECT_EQ(window->logic().state().settings.employee, cp1251("Иванов"));
}

TEST_F(MainWindowGui, OlderTableWithoutCudaIsUpgradedAtStartUp) {
    // An older table has no CUDA: the field list is cut before CUDA,C,1,0; and each row loses its
    // last value.
    std::string oldFields = kFieldList;
    oldFields.erase(oldFields.find("CUDA,C,1,0;"));
    fs::remove(fixture_.directories() / "SVOGVR.DBF");
    fs::remove(fixture_.directories() / "SVOGVR.mdx");
    std::vector<TableRow> rows = siteRows();
    for (TableRow& row : rows) {
        row.pop_back();
    }
    fixture_.writeWaterBodies(rows, oldFields);
    {  // one more row, marked deleted
        // A further row is added and marked deleted through slot 9, and that table is closed again
        // before the window opens it.
        toolkit::SelectSlot(9);
        toolkit::OpenTable(fixture_.folder() + "SVOGVR.DBF", "IND");
        toolkit::AppendRow(tableRow("01010000112104300000090", "Удалённая"), true);
        toolkit::DeleteRow();
        toolkit::CloseTable();
    }
    auto window = startWindow("01.01.00.001,2");
    // After the start-up the main slot holds the restructured table, with 16 fields including
    // CUDA. A busy state was shown, and progress was reported for both the row copy and the index
    // build.
    const storage::DbfDataSet* table = toolkit::slotTable(kMainSlot);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldDefs().size(), 16u);
    EXPECT_GE(table->FieldDefIndexOf("CUDA"), 0);
    EXPECT_EQ(listRows(window.get()).size(), 5u);
    EXPECT_GT(ui_.busyCount(), 0);
    EXPECT_TRUE(hasProgress(cp1251("Реструктуризация"))) << "the copy of the rows reports progress";
    EXPECT_TRUE(hasProgress(cp1251("Построение индекса"))) << "so does the rebuild of tag IND";
    window->close();

    // Reopens the file through tag IND and reads rows until SkipRows moves no further, joining ID,
    // NVO, OP, KVO, VREM and CUDA for each row.
    toolkit::SelectSlot(9);
    ASSERT_TRUE(toolkit::OpenTable(fixture_.folder() + "SVOGVR.DBF", "IND"));
    std::vector<std::string> seen;
    toolkit::FirstRow();
    while (!toolkit::AtEnd()) {
        seen.push_back(toolkit::FieldText("ID") + "|" + toolkit::FieldText("NVO") + "|" +
                       toolkit::FieldText("OP") + "|" + toolkit::FieldText("KVO") + "|" +
                       toolkit::FieldText("VREM") + "|" + toolkit::FieldText("CUDA"));
        if (toolkit::SkipRows(1) == 0) {
            break;
        }
    }
    toolkit::CloseTable();
    toolkit::SelectSlot(kMainSlot);
    // All eight rows of siteRows must come back, and the deleted row must be gone. In tag IND's
    // order Шешупе and Анграпа come third and fourth, with their values carried over and CUDA
    // empty.
    ASSERT_EQ(seen.size(), siteRows().size())
        << "every row kept, the deleted one gone: " << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[2],
              "01010000112104300000010|" + cp1251("Шешупе|Калининградская область|БАЛТ/1||"));
    EXPECT_EQ(seen[3],
              "01010000112104300000020|" + cp1251("Анграпа|Калининградская область|БАЛТ/2|1|"));
}

// Each case gets its own DirectoryFixture with the whole site written and one file removed or
// damaged. firstMessage is compared only when it is given. The window must come up with an empty
// list and still accept a search, a right click and Выход, which writes the empty hand-off.
TEST_F(MainWindowGui, StartUpFailuresAreReportedAndTheWindowStaysUsable) {
    const struct {
        const char* name;
        std::function<void(DirectoryFixture&)> damage;
        std::string argument;
        std::string firstMessage;  // empty: any message
    } cases[] = {
        {"no table", [](DirectoryFixture& f) { fs::remove(f.directories() / "SVOGVR.DBF"); },
         "01.01.00.001,2", cp1251("Укажите в настройке путь к справочникам !!!")},
        {"new in lower case",
         [](DirectoryFixture& f) { fs::remove(f.directories() / "SVOGVR.DBF"); }, "new",
         cp1251("Укажите в настройке путь к справочникам !!!")},
        {"no site tree", [](DirectoryFixture& f) { fs::remove(f.directories() / "VHU.tvf"); },
         "01.01.00.001,2", ""},
        {"damaged table",
         [](DirectoryFixture& f) {
             // The table is replaced by 700 repeated bytes, and in the next case the index by
             // 2048, so neither opens as its kind.
             test_support::putBytes(f.directories() / "SVOGVR.DBF", std::string(700, '\xff'));
         },
         "01.01.00.001,2", ""},
        {"damaged index",
         [](DirectoryFixture& f) {
             test_support::putBytes(f.directories() / "SVOGVR.mdx", std::string(2048, '\x7f'));
         },
         "01.01.00.001,2", ""},
        {"table without its offices",
         [](DirectoryFixture& f) {
             // Without the offices table and its index the start-up fails, although SVOGVR.DBF is
             // intact.
             fs::remove(f.directories() / "BVUOVR.DBF");
             fs::remove(f.directories() / "BVUOVR.mdx");
         },
         "01.01.00.001,2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryFixture fixture;
        writeSite(fixture);
        c.damage(fixture);
        ui_.clear();
        auto window = startWindow(c.argument);
        ASSERT_FALSE(ui_.messages().empty());
        if (!c.firstMessage.empty()) {
            EXPECT_EQ(ui_.messages()[0].text, c.firstMessage);
        }
        EXPECT_TRUE(listRows(window.get()).empty());
        // Still usable: a search, the version box, and leaving with "Выход".
        typeInto(child<QLineEdit>(window.get(), "EP"), "x");
        QTest::mouseClick(child<QPushButton>(window.get(), "Bp"), Qt::LeftButton);
        QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(400, 510));
        QTest::mouseClick(child<QPushButton>(window.get(), "Bexit"), Qt::LeftButton);
        EXPECT_EQ(fixture.handOff(), "\r\n\r\n\r\n\r\n\r\n\r\n");
        if (c.argument == "NEW") {
            EXPECT_FALSE(fs::exists(fixture.directories() / "SVOGVR.DBF")) << "nothing is created";
        }
    }
}

// A damaged SVOGVR.DBF must produce exactly one message, naming the file and the damage. A search,
// Return, both check boxes, Enter in the list and Выбрать must add nothing. With nothing listed,
// Выбрать still leaves and replaces the earlier choice with the empty hand-off.
TEST_F(MainWindowGui, DamagedTableGivesOneMessageAndAQuietWindow) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"header overwritten",
         [](const fs::path& table) {
             std::string bytes = test_support::bytesOf(table);
             // Overwrites the first 32 bytes of the file.
             bytes.replace(0, 32, std::string(32, '\xa5'));
             test_support::putBytes(table, bytes);
         }},
        {"truncated inside its header", [](const fs::path& table) { fs::resize_file(table, 20); }},
        {"truncated in its rows",
         [](const fs::path& table) { fs::resize_file(table, fs::file_size(table) / 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryFixture fixture;
        writeSite(fixture);
        c.damage(fixture.directories() / "SVOGVR.DBF");
        test_support::putBytes(fixture.working() / kHandOffFile, "an earlier run's choice\r\n");
        ui_.clear();
        auto window = startWindow("01.01.00.001,2");
        ASSERT_EQ(ui_.messages().size(), 1u) << ::testing::PrintToString(ui_.messages());
        EXPECT_NE(ui_.messages()[0].text.find("SVOGVR."), std::string::npos) << ui_.messages()[0];
        EXPECT_NE(ui_.messages()[0].text.find(cp1251("поврежден")), std::string::npos)
            << ui_.messages()[0];
        EXPECT_TRUE(listRows(window.get()).empty());

        auto* search = child<QLineEdit>(window.get(), "EP");
        typeInto(search, "пис");
        QTest::mouseClick(child<QPushButton>(window.get(), "Bp"), Qt::LeftButton);
        QTest::keyClick(search, Qt::Key_Return);
        QTest::mouseClick(child<QCheckBox>(window.get(), "CBfil"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(window.get(), "CBsort"), Qt::LeftButton);
        QTest::keyClick(child<QListView>(window.get(), "LB"), Qt::Key_Return);
        QTest::mouseClick(child<QPushButton>(window.get(), "BitBtn2"), Qt::LeftButton);
        EXPECT_EQ(ui_.messages().size(), 1u) << ::testing::PrintToString(ui_.messages());
        EXPECT_EQ(fixture.handOff(), "\r\n\r\n\r\n\r\n\r\n\r\n")
            << "\"Выбрать\" with nothing listed leaves with the empty hand-off";
        EXPECT_FALSE(window->isVisible());

        test_support::putBytes(fixture.working() / kHandOffFile, "an earlier run's choice\r\n");
        ui_.clear();
        // A second start on the same damage again shows one message, and Выход replaces the
        // earlier choice with the empty hand-off.
        window = startWindow("01.01.00.001,2");
        ASSERT_EQ(ui_.messages().size(), 1u);
        QTest::mouseClick(child<QPushButton>(window.get(), "Bexit"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(fixture.handOff(), "\r\n\r\n\r\n\r\n\r\n\r\n");
        EXPECT_EQ(ui_.messages().size(), 1u) << ::testing::PrintToString(ui_.messages());
    }
}

TEST_F(MainWindowGui, ListCommandsSaveTheListedRowsAndAreOnTheContextMenu) {
    auto window = startWindow("01.01.00.001,2");
    typeInto(child<QLineEdit>(window.get(), "EP"), "писс");
    QTest::mouseClick(child<QCheckBox>(window.get(), "CBfil"), Qt::LeftButton);
    auto* list = child<QListView>(window.get(), "LB");
    // LB uses its own actions as its context menu: saving and printing the listed rows.
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    std::vector<std::string> commands;
    for (const QAction* action : list->actions()) {
        commands.push_back(toolkit::fromQString(action->text()));
    }
    EXPECT_EQ(commands, (std::vector<std::string>{cp1251("Сохранить список…"), cp1251("Печать…")}));

    const std::string csv = (fixture_.working() / "list.csv").string();
    // answerFile queues the path the file dialog will receive; unusedAnswers at 0 shows that it
    // was taken.
    ui_.answerFile(csv);
    // The Ctrl+S shortcut only reaches the active window, and QTest does not activate it.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui_.unusedAnswers(), 0u) << "Ctrl+S asked for the file";
    // the rows the filter leaves, in the list's order: code and name of each
    EXPECT_EQ(toolkit::test_support::readListFirstTwoCells(csv),
              (std::vector<std::string>{"Код\tНаименование", "01010000112104300000005\tписса",
                                        "01010000112104300000050\tПисса"}));
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

TEST_F(MainWindowGui, SeasListOpensThePickerAndABadTreeLevelIsReported) {
    // A line four tabs deep is a level the tree does not allow, and the top node after it is never
    // read.
    fixture_.writeSiteTree(std::string(kTree) +
                           "\t\t\t\t01.01.00.003  Слишком глубоко\r\n03  C\r\n");
    int nodes = -1;
    // Kind 50 opens the picker during the start-up itself, so whenModal is armed before the window
    // starts; Escape closes it without a choice.
    whenModal([&](QWidget* picker) {
        auto* tree = child<QTreeWidget>(picker, "TV");
        nodes = tree->topLevelItemCount();
        QTest::keyClick(tree, Qt::Key_Escape);
    });
    auto window = startWindow(",50");
    EXPECT_EQ(nodes, 0) << "a tree of fewer than 21 top nodes is emptied for the seas";
    EXPECT_EQ(labelText(window.get(), "Ltip1"), cp1251("Моря"));
    // Two messages arrive: first the bad level, then the empty site.
    ASSERT_EQ(ui_.messages().size(), 2u);
    EXPECT_NE(ui_.messages()[0].text.find(cp1251("Неверный уровень (4)")), std::string::npos)
        << ui_.messages()[0];
    EXPECT_EQ(ui_.messages()[1].text, cp1251("По участку  нет водотоков!"));

    // With kind 2 the tree is no longer emptied when the picker opens.
    window->logic().state().listKind = "2";
    whenModal([&](QWidget* picker) {
        nodes = child<QTreeWidget>(picker, "TV")->topLevelItemCount();
        QTest::keyClick(child<QTreeWidget>(picker, "TV"), Qt::Key_Escape);
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "BVHU"), Qt::LeftButton);
    EXPECT_EQ(nodes, 2) << "the nodes before the bad line are shown";
}

// Another workstation's "Переиндексация": the settings dialog's index rebuild of the
// directories folder named by WD_REBUILD_FOLDER, in a process of its own (runThisTestAgain).
TEST(AnotherWorkstation, DISABLED_RebuildsTheIndexes) {
    // This test runs only when started again in a child process that sets WD_REBUILD_FOLDER, and
    // the rebuild must succeed without any message.
    const char* folder = std::getenv("WD_REBUILD_FOLDER");
    ASSERT_NE(folder, nullptr);
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    EXPECT_TRUE(rebuildIndexes(folder));
    EXPECT_TRUE(ui.messages().empty()) << ui.messages()[0];
}

// Writes `rows` as a new table in a folder of its own and renames the new table and index over
// the directories folder's, as an import or a restructure of another program does.
void replaceTable(const DirectoryFixture& fixture, const std::vector<TableRow>& rows) {
    // A subfolder keeps the new files apart until each is renamed over its counterpart, so the
    // window meets whole new files rather than files being written in place.
    fs::create_directories(fixture.directories() / "new");
    fixture.writeTable(std::string("new/") + kTableFile, kFieldList, kIndexTag, kIndexKey, rows);
    for (const auto& made : fs::directory_iterator(fixture.directories() / "new")) {
        // over the file of the same name in any letter case
        fs::path target = fixture.directories() / made.path().filename();
        // On a case-sensitive file system a plain rename would put SVOGVR.MDX beside svogvr.mdx;
        // matching without case replaces the existing file instead.
        for (const auto& old : fs::directory_iterator(fixture.directories())) {
            if (QString::fromStdString(old.path().filename().string())
                    .compare(QString::fromStdString(made.path().filename().string()),
                             Qt::CaseInsensitive) == 0) {
                target = old.path();
            }
        }
        fs::rename(made.path(), target);
    }
}

std::string handOffOf(const char* code, const char* name, const char* op, const char* pr,
                      const char* kvo) {
    // The type is read from characters 10 and 11 of the code: 21 gives Река, anything else gives
    // Ручей. For example, …112204300000030 gives 22, Ручей. Category 1 and the site are fixed, and
    // VREM is empty.
    return cp1251(std::string(code) + "\r\n" + name +
                  "\r\n01.01.00.001\r\nНеман от истока\r\n1\r\nЕстественный\r\n" +
                  std::string(code).substr(10, 2) + "\r\n" +
                  (std::string(code).substr(10, 2) == "21" ? "Река" : "Ручей") + "\r\n" + op +
                  "\r\n" + pr + "\r\n" + kvo + "\r\n\r\n");
}

TEST_F(MainWindowGui, TableReplacedUnderTheWindowIsListedAgainKeepingTheSelection) {
    auto window = startWindow("01.01.00.001,2");
    auto* list = child<QListView>(window.get(), "LB");
    // Row 2 in name order is Писса.
    list->setCurrentIndex(list->model()->index(2, 0));  // Писса, 050
    // Анграпа and писса gone, Шешупе elsewhere, a new row before Писса in name order
    std::vector<TableRow> rows = siteRows();
    // Erasing index 5 first keeps index 1 on Анграпа. Шешупе then gets a new OP, and Лава is
    // added, which sorts before Писса.
    rows.erase(rows.begin() + 5);
    rows.erase(rows.begin() + 1);
    rows[0] = tableRow("01010000112104300000010", "Шешупе", "Новое место", "Неман", "БАЛТ/1");
    rows.push_back(tableRow("01010000112104300000060", "Лава"));
    replaceTable(fixture_, rows);
    const std::vector<std::string> expected = {
        visibleLine("01010000112104300000060", "Лава"),
        visibleLine("01010000112104300000050", "Писса"),
        visibleLine("01010000112204300000030", "ручей Волчий"),
        visibleLine("01010000112104300000010", "Шешупе", "БАЛТ/1")};
    // Polls until the table watch has reread the replaced table, within qWaitFor's default five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listRows(window.get()) == expected; }))
        << "the list is read again within a few seconds";
    EXPECT_EQ(selectedIndex(window.get()), 1) << "Писса stays selected at its new place";

    // The selected row changed and is picked before the watch's next tick.
    list->setCurrentIndex(list->model()->index(3, 0));
    EXPECT_EQ(labelText(window.get(), "Lmest"), cp1251("Местоположение: Новое место"));
    rows[0] = tableRow("01010000112104300000010", "Шешупе", "Третье место", "Неман", "БАЛТ/1");
    replaceTable(fixture_, rows);
    // The hand-off must carry Третье место, although Lmest last showed Новое место.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fixture_.handOff(),
              handOffOf("01010000112104300000010", "Шешупе", "Третье место", "Неман", "БАЛТ/1"));
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

// A selected row deleted elsewhere must leave no selection and no details, only the Linf notice,
// whether Enter or the watch rereads the list. The window stays open, and Выбрать then leaves with
// the empty hand-off.
TEST_F(MainWindowGui, ARowDeletedElsewhereLeavesNothingSelectedAndIsNeverHandedOff) {
    struct Case {
        const char* name;
        // reads the list again after the change: Enter in the list, or the watch's own tick
        std::function<void(TfmMain*)> reload;
    };
    const Case cases[] = {
        {"Enter in the list right after the delete",
         [](TfmMain* window) { QTest::keyClick(child<QListView>(window, "LB"), Qt::Key_Return); }},
        {"the watch's tick",
         [](TfmMain* window) {
             EXPECT_TRUE(QTest::qWaitFor([&] { return listRows(window).size() == 4; }));
         }},
    };
    for (const Case& each : cases) {
        // With the hand-off removed, its absence shows that nothing was chosen.
        fs::remove(fixture_.working() / kHandOffFile);
        fixture_.writeWaterBodies(siteRows());
        auto window = startWindow("01.01.00.001,2");
        auto* list = child<QListView>(window.get(), "LB");
        list->setCurrentIndex(list->model()->index(3, 0));  // ручей Волчий
        std::vector<TableRow> rows = siteRows();
        // Index 2 of siteRows is ручей Волчий, the selected row.
        rows.erase(rows.begin() + 2);
        replaceTable(fixture_, rows);
        each.reload(window.get());
        EXPECT_TRUE(window->isVisible()) << each.name;
        EXPECT_FALSE(fs::exists(fixture_.working() / kHandOffFile)) << each.name;
        EXPECT_EQ(listRows(window.get()).size(), 4u) << each.name;
        QTest::qWait(50);  // whatever the watch does after its reload has run
        EXPECT_EQ(selectedIndex(window.get()), -1) << each.name << ": no row the user never chose";
        EXPECT_EQ(labelText(window.get(), "Lmest"), "") << each.name << ": no details";
        EXPECT_EQ(labelText(window.get(), "Linf"), cp1251("Запись удалена другим пользователем"))
            << each.name;
        QTest::mouseClick(child<QPushButton>(window.get(), "BitBtn2"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible()) << each.name;
        EXPECT_EQ(fixture_.handOff(), "\r\n\r\n\r\n\r\n\r\n\r\n") << each.name;
    }
    // A row deleted that was not the selected one: the selection stays on its water body.
    fixture_.writeWaterBodies(siteRows());
    auto window = startWindow("01.01.00.001,2");
    auto* list = child<QListView>(window.get(), "LB");
    list->setCurrentIndex(list->model()->index(4, 0));  // Шешупе
    std::vector<TableRow> rows = siteRows();
    rows.erase(rows.begin() + 2);
    replaceTable(fixture_, rows);
    // Enter rereads the list and still chooses Шешупе, now at row 3.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fixture_.handOff().substr(0, 25), "01010000112104300000010\r\n");
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

TEST_F(MainWindowGui, EnterChoosesFromTheListAndTheDefaultButtonButNotFromACheckBox) {
    const char* const boxes[] = {"CBsort", "CBfil"};
    for (const char* box : boxes) {
        auto window = startWindow("01.01.00.001,2");
        typeInto(child<QLineEdit>(window.get(), "EP"), "писс");  // a text for the filter
        // Ticking either box moves the focus onto it, and Return there must neither choose a row
        // nor close the window.
        QTest::mouseClick(child<QCheckBox>(window.get(), box), Qt::LeftButton);
        ASSERT_TRUE(child<QCheckBox>(window.get(), box)->isChecked()) << box;
        ASSERT_NE(window->focusWidget(), nullptr) << box;
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(window->isVisible()) << box << ": Enter after the tick chooses nothing";
        EXPECT_FALSE(fs::exists(fixture_.working() / kHandOffFile)) << box;
        window->close();
        fs::remove(fixture_.working() / kHandOffFile);
    }
    auto window = startWindow("01.01.00.001,2");
    auto* choose = child<QPushButton>(window.get(), "BitBtn2");
    EXPECT_TRUE(choose->isDefault()) << "\"Выбрать\" is shown as the default button";
    choose->setFocus();
    // Return on the focused default button chooses the selected first row, Анграпа.
    QTest::keyClick(choose, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fixture_.handOff().substr(0, 25), "01010000112104300000020\r\n");
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

// The office's scenario: waterbook A lists a site; another workstation rebuilds the index in
// its settings dialog; A then searches, shows the details and picks without a complaint.
TEST_F(MainWindowGui, IndexRebuiltByAnotherWorkstationUnderTheWindow) {
    auto window = startWindow("01.01.00.001,2");
    const std::vector<std::string> before = listRows(window.get());
    // Runs the disabled test in a second process on this fixture's folder, like another
    // workstation rebuilding the shared index; that process must exit with 0.
    ASSERT_EQ(
        toolkit::test_support::runThisTestAgain("AnotherWorkstation.DISABLED_RebuildsTheIndexes",
                                                "WD_REBUILD_FOLDER", fixture_.folder()),
        0);
    // Waiting two watch intervals lets the watch see the rebuilt index. The list must stay
    // unchanged and keep working.
    QTest::qWait(2 * toolkit::TableWatch::kIntervalMs);
    EXPECT_EQ(listRows(window.get()), before);
    typeInto(child<QLineEdit>(window.get(), "EP"), "шеш");
    QTest::mouseClick(child<QPushButton>(window.get(), "Bp"), Qt::LeftButton);
    EXPECT_EQ(selectedIndex(window.get()), 4);
    EXPECT_EQ(labelText(window.get(), "Lmest"), cp1251("Местоположение: Калининградская область"));
    QTest::keyClick(child<QListView>(window.get(), "LB"), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fixture_.handOff(), handOffOf("01010000112104300000010", "Шешупе",
                                            "Калининградская область", "Неман", "БАЛТ/1"));
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
}

// The end of a session (SIGTERM, SIGHUP) closes the window without a choice: the empty
// hand-off, the table closed, the exit code of a close; a SIGKILL leaves the empty hand-off
// written at the start. An earlier run's choice never stays in the file.
TEST_F(MainWindowGui, ProgramEndedBySignalLeavesTheEmptyHandOff) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows ends a session by closing the window, not by a signal";
#else
    struct Case {
        int signal;
        bool closes;  // the program closes its window and exits with 0
    };
    // SIGTERM and SIGHUP end in a normal close with exit code 0. SIGKILL cannot be caught, so only
    // the empty hand-off written at the start remains.
    const Case cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGKILL, false}};
    const std::string table = fixture_.folder() + kTableFile;
    const std::string empty = "\r\n\r\n\r\n\r\n\r\n\r\n";
    for (const Case& each : cases) {
        SCOPED_TRACE(::strsignal(each.signal));
        // A stale choice is written first, so an empty hand-off seen later proves the program
        // wrote it.
        test_support::putBytes(fixture_.working() / kHandOffFile,
                               handOffOf("01010000112104300000010", "Шешупе",
                                         "Калининградская область", "Неман", "БАЛТ/1"));
        const pid_t program = programtest::startProgram(
            std::string(WD_BINARY_DIR) + "/waterbook/waterbook", {"01.01.00.001,2"});
        ASSERT_GT(program, 0);
        // Watches the child for the test's duration; reaped is set once endOf has collected it.
        programtest::EndedWithTheTest ended{program};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls every 20 ms for up to 60 s, until the program has written the empty hand-off and
        // holds the table open, so the signal arrives only after the start-up.
        while ((fixture_.handOff() != empty || !programtest::hasOpen(program, table)) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(fixture_.handOff(), empty) << "the empty hand-off written at the start";
        EXPECT_TRUE(programtest::hasOpen(program, table)) << "the program opened its table";
        ::kill(program, each.signal);
        // Waits up to 30 s for the program to end and yields its wait status, or nothing if it did
        // not end.
        const std::optional<int> status = programtest::endOf(program, std::chrono::seconds(30));
        ended.reaped = true;
        ASSERT_TRUE(status.has_value()) << "the program ended";
        if (each.closes) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "status " << *status << (WIFSIGNALED(*status) ? " (killed)" : "");
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status));
        }
        EXPECT_EQ(fixture_.handOff(), empty);
        // No other process may still hold the table, and no hand-off file with .new appended may
        // be left behind.
        EXPECT_FALSE(programtest::heldElsewhere(table));
        EXPECT_FALSE(fs::exists(fixture_.working() / (std::string(kHandOffFile) + ".new")));
    }
#endif
}

}  // namespace
}  // namespace waterbook
