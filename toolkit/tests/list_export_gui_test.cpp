/*
 * Drives the list export through Qt. One test prints a 130-row list to a PDF and reads it back
 * with the pdfinfo and pdftotext tools. The other attaches the save and print actions to a list
 * view and answers the file chooser, the replace question and the print preview from timers,
 * because each dialog runs its own blocking event loop. The builder lambda counts its calls and
 * reads rowsShown, so each step can show that the list is built only after a file is chosen, and
 * from the rows set at that moment. The fixture makes one QApplication for the suite, offscreen
 * unless QT_QPA_PLATFORM is already set.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/gui/list_export_actions.h"
#include "toolkit/gui/list_print.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/tests/list_table_reader.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

using test_support::readListTable;
using test_support::TempFolder;

// A list of `rows` water bodies named "Река N" with codes keeping their leading zeros.
ListExportTable riverList(int rows) {
    ListExportTable table;
    table.title = cp1251("08.01.03.003  Ока от г.Орел до г.Калуга");
    table.header = {cp1251("Код"), cp1251("Наименование"), cp1251("Местоположение")};
    // Only columns 0 and 1 are printed, so the third column's "нигде" must not reach paper.
    table.printedColumns = {0, 1};
    for (int i = 1; i <= rows; ++i) {
        char code[32];
        // Zero-pads to 23 digits, e.g. row 1 gives "00000000000000000000001", to show that leading
        // zeros survive export.
        std::snprintf(code, sizeof code, "%023d", i);
        table.rows.push_back({code, cp1251("Река ") + std::to_string(i), cp1251("нигде")});
    }
    return table;
}

std::string commandOutput(const std::string& command) {
    return test_support::runCommand(command).output;
}

class ListExportGuiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Another suite in the same process may have made the application already.
        if (QApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            // argc and argv are static because QApplication keeps references to them for its whole
            // lifetime.
            static int argc = 1;
            static char name[] = "toolkit_list_export_gui_test";
            static char* argv[] = {name, nullptr};
            static QApplication* application = new QApplication(argc, argv);
            (void)application;
        }
    }

    // Runs `answer` on the next modal window that opens, from that window's event loop.
    static void whenModalOpens(std::function<void(QWidget*)> answer, int triesLeft = 300) {
        // Polls every 20 ms for up to 300 tries, about six seconds. If no modal appears, answer
        // gets nullptr, which the answers' ASSERT_NE checks catch.
        QTimer::singleShot(20, [answer = std::move(answer), triesLeft]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr && triesLeft > 0) {
                whenModalOpens(std::move(answer), triesLeft - 1);
                return;
            }
            answer(modal);
        });
    }
};

TEST_F(ListExportGuiTest, PrintedPdfHoldsTitleNamesAndPageNumbers) {
    TempFolder folder;
    const std::string pdf = folder.path() + "/list.pdf";
    const ListExportTable table = riverList(130);
    QPrinter printer(QPrinter::HighResolution);
    setUpListPrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    // The page count found here is used to expect the "Страница k из N" footers and one title per
    // page.
    const int pages = listPageCount(table, printer);
    ASSERT_GE(pages, 2) << "130 rows fit on one A4 page";
    ASSERT_TRUE(printList(table, printer));

    const std::string file = storagetest::shellQuoted(storagetest::hostPath(pdf));
    EXPECT_NE(commandOutput("pdfinfo " + file).find("A4"), std::string::npos);
    const std::string text = commandOutput("pdftotext -layout " + file + " -");
    const std::string total = " из " + std::to_string(pages);
    for (const std::string& expected :
         {std::string("Ока от г.Орел до г.Калуга"), std::string("Наименование"),
          std::string("00000000000000000000001"), std::string("Река 1\n"), std::string("Река 130"),
          "Страница 1" + total, "Страница " + std::to_string(pages) + total}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Only the listed columns go to paper.
    EXPECT_EQ(text.find("нигде"), std::string::npos);
    // Every page starts with the title.
    std::size_t titles = 0;
    // Counts every occurrence of the title; the count must equal the page count.
    for (std::size_t at = text.find("Ока от г.Орел"); at != std::string::npos;
         at = text.find("Ока от г.Орел", at + 1)) {
        ++titles;
    }
    EXPECT_EQ(titles, static_cast<std::size_t>(pages));
}

TEST_F(ListExportGuiTest, ShortcutsAndContextMenuSaveAndPreviewTheListAsShown) {
    TempFolder folder;
    QtUiServices services;
    ScopedUi installed(services);
    QWidget window;
    auto* list = new QListView(&window);
    int rowsShown = 3;
    int builds = 0;
    // The builder captures by reference, so changes to rowsShown made inside dialog answers decide
    // what gets exported.
    const ListExportActions actions = addListExportActions(*list->parentWidget(), *list, [&] {
        ++builds;
        return riverList(rowsShown);
    });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // With ActionsContextMenu, the two added actions form the list view's context menu.
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(list->actions().size(), 2);
    EXPECT_EQ(list->actions()[0]->text(), QString::fromUtf8("Сохранить список…"));
    EXPECT_EQ(list->actions()[1]->text(), QString::fromUtf8("Печать…"));
    EXPECT_EQ(actions.save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(actions.print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // Ctrl+S: the chooser gets a .csv name; the list is built when the file is chosen.
    const std::string csv = folder.path() + "/list.csv";
    whenModalOpens([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        // While the chooser is open nothing has been built. Changing rowsShown to 2 here shows the
        // list is built after the choice: the file gets 2 rows, not 3.
        EXPECT_EQ(builds, 0);
        rowsShown = 2;
        chooser->selectFile(QString::fromStdString(csv));
        static_cast<QDialog*>(chooser)->accept();
    });
    // The check right after relies on the whole save finishing inside this key click.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(readListTable(csv),
              "Код\tНаименование\tМестоположение\n"
              "00000000000000000000001\tРека 1\tнигде\n"
              "00000000000000000000002\tРека 2\tнигде\n");

    // Again to the same file: replaced only after Yes; a name without ending gets ".xlsx".
    whenModalOpens([&](QWidget* modal) {
        qobject_cast<QFileDialog*>(modal)->selectFile(QString::fromStdString(csv));
        static_cast<QDialog*>(modal)->accept();
        // Set up inside the chooser's answer, so it fires on the replace question that opens only
        // after the chooser closes.
        whenModalOpens([](QWidget* box) {
            ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
        });
    });
    // With 5 rows, a replaced file would hold "Река 5", which the next check looks for.
    rowsShown = 5;
    actions.save->trigger();
    EXPECT_EQ(readListTable(csv).find("Река 5"), std::string::npos) << "replaced after No";
    whenModalOpens([&](QWidget* modal) {
        qobject_cast<QFileDialog*>(modal)->selectFile(
            QString::fromStdString(folder.path() + "/book"));
        static_cast<QDialog*>(modal)->accept();
    });
    actions.save->trigger();
    // The name "book" had no ending, so the list lands in "book.xlsx".
    EXPECT_NE(readListTable(folder.path() + "/book.xlsx").find("Река 5\tнигде"), std::string::npos);

    // Ctrl+P: the print preview of the list as shown.
    int previewPages = 0;
    whenModalOpens([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_NE(preview, nullptr);
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        // Forces the preview to lay out its pages before they are counted.
        widget->updatePreview();
        previewPages = widget->pageCount();
        preview->reject();
    });
    // 200 rows need at least three pages, unlike the shorter lists used above.
    rowsShown = 200;
    // The dialogs took the focus, and the shortcut only reaches an active window.
    QApplication::setActiveWindow(&window);  // the dialogs above took the focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_GE(previewPages, 3);
}

}  // namespace
}  // namespace toolkit
