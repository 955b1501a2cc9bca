#include "toolkit/gui/progress_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/gui/table_watch.h"
#include "toolkit/tests/qt_application.h"

// Work with progress on the real Qt services, in the time before its box comes up: the
// user's clicks, keys and the window's close wait for no one, the list watch does not read
// the table again, and the work ends its box however it ends.
namespace toolkit {
namespace {

ProgressBox* progressBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<ProgressBox*>(window)) {
            return box;
        }
    }
    return nullptr;
}

class ProgressBoxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_support::ensureApplication("toolkit_gui_test"); }

    void SetUp() override {
        main_.setWindowTitle(QStringLiteral("Справочник водных объектов"));
        auto* layout = new QVBoxLayout(&main_);
        button_ = new QPushButton(QStringLiteral("Выбрать"), &main_);
        list_ = new QListView(&main_);
        list_->setModel(&model_);
        layout->addWidget(button_);
        layout->addWidget(list_);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        main_.resize(400, 300);
        main_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
        previous_ = setUi(&services_);
    }

    void TearDown() override {
        services_.endProgress();
        setUi(previous_);
    }

    // A click on the button, Enter and a close of the window, as the user gives them while
    // the work runs: they wait in the event queue until the work lets the event loop run.
    void userActs() {
        const QPointF centre = QRectF(button_->rect()).center();
        const QPointF global = button_->mapToGlobal(centre);
        QCoreApplication::postEvent(
            button_, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            button_, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                     Qt::NoButton, Qt::NoModifier));
        button_->setFocus();
        QCoreApplication::postEvent(button_,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
        QCoreApplication::postEvent(
            button_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
        // as the window manager asks: to the window, which asks the widget
        QCoreApplication::postEvent(main_.windowHandle(), new QCloseEvent);
    }

    QtUiServices services_{500};
    UiServices* previous_ = nullptr;
    QWidget main_;
    QPushButton* button_ = nullptr;
    QListView* list_ = nullptr;
    QStringListModel model_{QStringList{QStringLiteral("0001"), QStringLiteral("0002")}};
    int clicks_ = 0;
};

TEST_F(ProgressBoxTest, InputAndCloseWaitForTheWorkAlsoBeforeTheBoxIsUp) {
    services_.showProgress(cp1251("Построение индекса IND"), 0);
    userActs();
    services_.showProgress(cp1251("Построение индекса IND"), 10);  // runs the event loop
    ASSERT_NE(progressBox(), nullptr);
    EXPECT_FALSE(progressBox()->isVisible()) << "the box is not due yet";
    EXPECT_EQ(clicks_, 0) << "a click went through to the window under the work";
    EXPECT_TRUE(main_.isVisible()) << "the window closed under the work";
    services_.endProgress();
    EXPECT_FALSE(ProgressBox::workRunning());

    // once the work is over, the window takes input and closes again
    userActs();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks_, 2);  // the click and the space bar
    EXPECT_FALSE(main_.isVisible());
}

TEST_F(ProgressBoxTest, ListWatchWaitsForTheWork) {
    int reloads = 0;
    TableWatch watch(
        &main_, WatchedList{list_, [] { return true; },
                            [&reloads] {
                                ++reloads;
                                return true;
                            },
                            [this](std::size_t row) {
                                return model_.stringList().at(static_cast<int>(row)).toStdString();
                            }});
    services_.showProgress(cp1251("Упаковка INN.DBF"), 0);
    EXPECT_EQ(watch.check(), TableWatch::Outcome::Unchanged);
    EXPECT_EQ(reloads, 0) << "the list was read again under the work";
    services_.endProgress();
    EXPECT_EQ(watch.check(), TableWatch::Outcome::Reloaded);
    EXPECT_EQ(reloads, 1);
}

TEST_F(ProgressBoxTest, WorkLeftByAnyExceptionEndsItsBox) {
    // as an index build reports its progress, and fails with something else than an engine
    // error (out of memory, say)
    const auto work = [] {
        const ProgressScope progress;
        const storage::DbfStatusEvent report = progressReporter(cp1251("Построение индекса IND"));
        report({storage::DbfWork::IndexBuild, storage::DbfStatusKind::Progress, 1, 50, 100});
        throw std::length_error("not an engine error");
    };
    EXPECT_THROW(work(), std::length_error);
    EXPECT_EQ(progressBox(), nullptr);
    EXPECT_FALSE(ProgressBox::workRunning());
    userActs();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks_, 2);
}

}  // namespace
}  // namespace toolkit
