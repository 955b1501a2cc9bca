#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "toolkit/core/cp1251.h"
#include "toolkit/gui/progress_box.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/gui/russian_translations.h"
#include "toolkit/tests/qt_application.h"

// Messages, confirmations and the file chooser over the progress box of long work, on the
// real Qt services: whatever the timing, the dialog is in front and takes Enter and a
// click, and the progress box of work that cannot be stopped cannot be closed. The same
// tests run on the offscreen platform and on a real X server with a window manager.
namespace toolkit {
namespace {

constexpr int kDelayMs = 100;  // the progress box's delay in these tests

ProgressBox* progressBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<ProgressBox*>(window)) {
            return box;
        }
    }
    return nullptr;
}

// What a dialog shown over the progress looked like when it came up.
struct SeenOverProgress {
    bool dialogIsModal = false;   // the dialog is the modal widget that takes input
    bool progressHidden = false;  // the progress box is out of its way
    bool dialogActive = false;    // it became the active window (focus of the display)
};

class DialogsOverProgressTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_support::ensureApplication("toolkit_gui_test"); }

    void SetUp() override {
        main_.setWindowTitle(QStringLiteral("Справочник водных объектов"));
        main_.resize(400, 300);
        main_.show();
        main_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
        previous_ = setUi(&services_);
    }

    void TearDown() override {
        services_.endProgress();
        setUi(previous_);
    }

    // Progress that is on the screen: the delay has passed and the box is up.
    void progressOnScreen() {
        services_.showProgress(cp1251("Построение индекса"), 10);
        QTest::qWait(kDelayMs + 50);
        services_.showProgress(cp1251("Построение индекса"), 20);
        ASSERT_NE(progressBox(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(progressBox()));
    }

    // Answers the next modal dialog with `answer` after looking at it and at the progress
    // box; `settle` lets a window manager give it the focus first.
    void answerNextDialog(SeenOverProgress& seen, std::function<void(QWidget*)> answer) {
        test_support::whenModalOpens([&seen, answer = std::move(answer)](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            // long enough for the delay of a progress box that was not yet up to pass
            QTest::qWait(kDelayMs * 3);
            seen.dialogIsModal = QApplication::activeModalWidget() == dialog;
            seen.progressHidden = progressBox() == nullptr || !progressBox()->isVisible();
            seen.dialogActive = QTest::qWaitForWindowActive(dialog, 2000);
            answer(dialog);
        });
    }

    QtUiServices services_{kDelayMs};
    QWidget main_;
    UiServices* previous_ = nullptr;
};

void pressEnter(QWidget* dialog) {
    QTest::keyClick(dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog,
                    Qt::Key_Return);
}

void clickOk(QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
}

TEST_F(DialogsOverProgressTest, EveryDialogComesUpInFrontOfTheProgressAndTakesInput) {
    struct Case {
        const char* name;
        std::function<void(QtUiServices&)> show;  // returns once the dialog is answered
        std::function<void(QWidget*)> answer;
    };
    bool confirmed = false;
    std::optional<std::string> chosen = "untouched";
    const Case cases[] = {
        {"info answered by Enter", [](QtUiServices& s) { s.showInfo(cp1251("Не найдено БВУ: ")); },
         pressEnter},
        {"info answered by a click",
         [](QtUiServices& s) { s.showInfo(cp1251("Не найдено БВУ: ")); }, clickOk},
        {"error answered by Enter", [](QtUiServices& s) { s.showError("Cannot open file"); },
         pressEnter},
        {"confirmation answered Yes by Enter",
         [&confirmed](QtUiServices& s) { confirmed = s.confirm(cp1251("Продолжить?")); },
         [](QWidget* dialog) {
             auto* box = qobject_cast<QMessageBox*>(dialog);
             ASSERT_NE(box, nullptr);
             box->button(QMessageBox::Yes)->setFocus();
             pressEnter(dialog);
         }},
        {"file chooser cancelled by Escape",
         [&chosen](QtUiServices& s) { chosen = s.chooseFile(FileRequest{}); },
         [](QWidget* dialog) {
             ASSERT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
    };
    for (const Case& each : cases) {
        progressOnScreen();
        SeenOverProgress seen;
        answerNextDialog(seen, each.answer);
        each.show(services_);
        EXPECT_TRUE(seen.dialogIsModal) << each.name;
        EXPECT_TRUE(seen.progressHidden) << each.name;
        EXPECT_TRUE(seen.dialogActive) << each.name;
        // the progress comes back once the dialog is answered
        services_.showProgress(cp1251("Построение индекса"), 30);
        ASSERT_NE(progressBox(), nullptr) << each.name;
        EXPECT_TRUE(progressBox()->isVisible()) << each.name;
        services_.endProgress();
    }
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(DialogsOverProgressTest, ProgressNotYetUpStaysBehindAMessageThatOutlastsItsDelay) {
    // The work reports, then shows a message before its progress box was due; the box's
    // delay passes while the message is open, and the message keeps the input.
    services_.showProgress(cp1251("Загрузка ИНН.xls"), 0);
    SeenOverProgress seen;
    answerNextDialog(seen, clickOk);
    services_.showInfo(cp1251("Не найдено БВУ: "));
    EXPECT_TRUE(seen.dialogIsModal);
    EXPECT_TRUE(seen.progressHidden);
    EXPECT_TRUE(seen.dialogActive);
    services_.showProgress(cp1251("Загрузка ИНН.xls"), 5);
    ASSERT_NE(progressBox(), nullptr);
    EXPECT_TRUE(progressBox()->isVisible()) << "the work goes on, its progress shows again";
}

TEST_F(DialogsOverProgressTest, ProgressOfWorkThatCannotStopCannotBeClosed) {
    progressOnScreen();
    ProgressBox* box = progressBox();
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible()) << "Escape";
    box->close();  // what the title bar's close asks for
    EXPECT_TRUE(box->isVisible()) << "close request";
    EXPECT_EQ(box->stage(), QStringLiteral("Построение индекса"));
    EXPECT_EQ(box->percent(), 20);
}

TEST_F(DialogsOverProgressTest, MessageIsTitledWithTheCaptionOfItsWindow) {
    QString title;
    test_support::whenModalOpens([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
    });
    services_.showInfo(cp1251("Строка не найдена!"));
    EXPECT_EQ(title, QStringLiteral("Справочник водных объектов"));
}

TEST(RussianTranslations, QtsOwnTextsComeInRussian) {
    test_support::ensureApplication("toolkit_gui_test");
    ASSERT_TRUE(installRussianTranslations(*QApplication::instance()))
        << "Qt's Russian translations are installed with the program's packages";
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace toolkit
