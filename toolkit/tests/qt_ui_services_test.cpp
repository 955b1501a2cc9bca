/*
 * Tests the Qt UI services on the shared offscreen application: Windows-1251 text to and from
 * QString, filter strings turned into Qt name filters, modal boxes, file dialogs and the busy
 * cursor. Boxes and dialogs block until they are closed, so each test arms whenModalOpens before
 * the blocking call. Its timer then fires inside the modal's own event loop, inspects the window
 * and answers it, which lets the call return with the answer.
 */
#include "toolkit/gui/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "toolkit/core/cp1251.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/tests/qt_application.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

// One application for the whole test program, on the offscreen platform the test
// environment selects.
class QtUiServicesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_support::ensureApplication("toolkit_gui_test"); }

    static void whenModalOpens(std::function<void(QWidget*)> answer) {
        test_support::whenModalOpens(std::move(answer));
    }

    // An ASSERT inside this helper returns only from the helper, so a missing box leaves the test
    // running without a click.
    static void clickButton(QWidget* modal, QMessageBox::StandardButton which) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        box->button(which)->click();
    }

    QtUiServices services_;
};

TEST(QtText, ConvertsBetweenWindows1251AndQString) {
    const std::string text = cp1251("Справочник водных объектов №1 ёЁ");
    EXPECT_EQ(toQString(text), QStringLiteral("Справочник водных объектов №1 ёЁ"));
    EXPECT_EQ(fromQString(toQString(text)), text);
    // Characters outside Windows-1251 become '?', and the rest convert back unchanged, so "漢x"
    // gives "?x".
    EXPECT_EQ(fromQString(QStringLiteral("漢x")), "?x");
}

TEST(QtText, NameFiltersFromFilterPairs) {
    const QStringList expected = {QStringLiteral("Выполняемые (*.EXE)"),
                                  QStringLiteral("Dbase (*.DBF *.DBT *.MDX)"),
                                  QStringLiteral("File (*.tst)")};
    // The text alternates a description and its patterns, separated by '|'. The ';' between
    // patterns becomes a blank inside the parentheses.
    EXPECT_EQ(toNameFilters(cp1251("Выполняемые|*.EXE|Dbase|*.DBF;*.DBT;*.MDX|File|*.tst")),
              expected);
}

TEST_F(QtUiServicesTest, InfoBoxShowsTheTextWithAnOkButton) {
    QString shown;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    // showInfo returns only after the handler has clicked OK, so shown is already set when it is
    // checked.
    services_.showInfo(cp1251("Строка не найдена!"));
    EXPECT_EQ(shown, QStringLiteral("Строка не найдена!"));
}

TEST_F(QtUiServicesTest, ConfirmationIsTrueOnlyForYes) {
    whenModalOpens([](QWidget* modal) { clickButton(modal, QMessageBox::Yes); });
    EXPECT_TRUE(services_.confirm(cp1251("Вы хотите обнулить файл ?")));
    whenModalOpens([](QWidget* modal) { clickButton(modal, QMessageBox::No); });
    EXPECT_FALSE(services_.confirm(cp1251("Вы хотите обнулить файл ?")));
    // Closing the box without a button must still end the blocking call, and it gives false.
    whenModalOpens([](QWidget* modal) { modal->close(); });
    EXPECT_FALSE(services_.confirm("closed")) << "closing the box counts as No";
}

TEST_F(QtUiServicesTest, FileDialogOpensInTheFolderAndGivesTheChosenFile) {
    test_support::TempFolder temp;
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / "Данные";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "svogvr.dbf") << "x";

    FileRequest request;
    request.initialFolder = cp1251(folder.string());
    request.filter = cp1251("Выполняемые|*.EXE|Dbase|*.DBF;*.DBT;*.MDX");
    // The index counts from 1: 2 picks the Dbase pair, as the selected filter checked below shows.
    request.filterIndex = 2;
    request.fileName = "Default";
    QString directory;
    QString filter;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        directory = dialog->directory().absolutePath();
        filter = dialog->selectedNameFilter();
        dialog->selectFile(QString::fromStdString((folder / "svogvr.dbf").string()));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept is protected
    });
    const std::optional<std::string> chosen = services_.chooseFile(request);
    EXPECT_EQ(directory, QString::fromStdString(folder.string()));
    EXPECT_EQ(filter, QStringLiteral("Dbase (*.DBF *.DBT *.MDX)"));
    EXPECT_EQ(chosen, cp1251((folder / "svogvr.dbf").string()));

    // A rejected dialog gives no file at all.
    whenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(services_.chooseFile(request), std::nullopt);
}

TEST_F(QtUiServicesTest, AFolderIsChosenWithAnEmptyNameBoxWhenNoFileMustExist) {
    test_support::TempFolder temp;  // an empty folder: nothing in it to pick
    FileRequest request;
    request.initialFolder = cp1251(temp.path());
    request.filter = cp1251("Dbase|*.DBF;*.DBT;*.MDX");
    request.fileName = "Default";
    // In folder mode the name box starts empty, yet fileName is still joined to the chosen folder
    // in the result: temp/Default.
    request.kind = FileRequest::Kind::Folder;
    QString nameBox = QStringLiteral("not seen");
    bool warned = false;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            nameBox = name->text();
        }
        // A refusal would come as a message box over the dialog: it is closed, and the
        // dialog with it, so that the test ends either way.
        QTimer::singleShot(200, [&warned, dialog] {
            // Only a message box that is modal at the time counts as a refusal; it is answered,
            // and the dialog is then rejected so that chooseFile returns.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warned = true;
                box->done(QMessageBox::Ok);
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<std::string> chosen = services_.chooseFile(request);
    QTest::qWait(300);  // the guard above has run before the next test
    EXPECT_FALSE(warned) << "the folder was refused";
    EXPECT_EQ(nameBox, QString()) << "no name is pre-filled";
    EXPECT_EQ(chosen, cp1251(temp.path() + "/Default")) << "the folder, in the chooser's form";
}

TEST_F(QtUiServicesTest, BusyCursorNestsAndIsRestored) {
    {
        // The outer cursor is made before services_ is installed and the inner one after it; the
        // check covers the state with both alive.
        BusyCursor outer;
        ScopedUi installed(services_);
        BusyCursor inner;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The busy state is counted: two begins need two ends, and the cursor stays after the first
    // end.
    services_.beginBusy();
    services_.beginBusy();
    services_.endBusy();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    services_.endBusy();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace toolkit
