// The wait for another workstation's lock on the real Qt services: another process holds the
// header lock of a shared table while this one appends a row. The box comes up with the
// table's name, modal, and goes as soon as the wait is over; "Отмена" stops the wait, and the
// lock conflict is then shown in an error box naming the table.

#include "toolkit/gui/wait_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "storage/dbf/dbf_lock_wait.h"
#include "storage/dbf/dbf_table.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/lock_wait.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/tests/qt_application.h"
#include "toolkit/tests/temp_folder.h"
#include "toolkit/tests/this_test_again.h"

namespace toolkit {
namespace {

namespace fs = std::filesystem;

constexpr char kTableVariable[] = "WAIT_BOX_TABLE";

// Waits for a file the other process makes; false after a minute.
bool appears(const std::string& path) {
    for (int i = 0; i < 12000 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fs::exists(path);
}

void touch(const std::string& path) {
    std::ofstream(path) << "1";
}

WaitBox* visibleWaitBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<WaitBox*>(window); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

std::size_t rowsIn(const std::string& path) {
    storage::DbfTable table(path, true, false);
    table.open();
    return table.recordCount();
}

// The other workstation: takes the table's header lock, says so (NAME.held) and keeps it
// until told to let go (NAME.release).
TEST(AnotherWorkstation, DISABLED_HoldsTheHeaderLock) {
    const char* path = std::getenv(kTableVariable);
    ASSERT_NE(path, nullptr);
    storage::DbfTable table(path, true, true);
    table.open();
    ASSERT_TRUE(table.lockHeader());
    touch(std::string(path) + ".held");
    ASSERT_TRUE(appears(std::string(path) + ".release"));
    table.unlockTable();
    table.close();
}

// The real Qt services, with what each report of a wait answered written down: the wait
// that ends on a "false" ended because the user stopped it, not because it ran out.
class AnswersKept : public QtUiServices {
  public:
    bool showWaiting(const std::string& text) override {
        answers.push_back(QtUiServices::showWaiting(text));
        return answers.back();
    }
    std::vector<bool> answers;
};

class WaitBoxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_support::ensureApplication("toolkit_gui_test"); }

    void SetUp() override {
        path_ = temp_.path() + "/SVOGVR.DBF";
        std::string fields = "ID,C,23,0;KVO,C,50,0;";
        ASSERT_TRUE(MaintainTable(1, path_, fields, "", "", true, true));
        storage::setDbfLockWaitPolicy(lockWaitPolicy(std::chrono::seconds(60)));
        SelectSlot(1);
        ASSERT_TRUE(OpenTable(path_, ""));
        other_ = test_support::startThisTestAgain("AnotherWorkstation.DISABLED_HoldsTheHeaderLock",
                                                  kTableVariable, path_);
        ASSERT_TRUE(appears(path_ + ".held"));
    }

    void TearDown() override {
        touch(path_ + ".release");
        EXPECT_EQ(test_support::waitForThisTest(other_), 0) << "the other workstation";
        SelectSlot(1);
        CloseTable();
        storage::setDbfLockWaitPolicy({});
    }

    // Runs `seeBox` on the wait box once it is on the screen, from inside the wait.
    void whenTheBoxIsUp(std::function<void(WaitBox*)> seeBox) {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this, seeBox = std::move(seeBox)] {
            if (WaitBox* box = visibleWaitBox()) {
                poll_.stop();
                seeBox(box);
            }
        });
        poll_.start(20);
    }

    test_support::TempFolder temp_;
    std::string path_;
    storagetest::ChildId other_ = -1;
    AnswersKept services_;
    ScopedUi scoped_{services_};
    QTimer poll_;
};

TEST_F(WaitBoxTest, TheBoxShowsTheBusyTableAndGoesWhenTheOtherLetsGo) {
    QString seen;
    bool modal = false;
    whenTheBoxIsUp([&](WaitBox* box) {
        seen = box->text();
        modal = QApplication::activeModalWidget() == box;
        touch(path_ + ".release");
    });
    EXPECT_TRUE(AppendRow({"1", "first"}, true));
    EXPECT_EQ(seen.section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral(
                  "Ожидание: таблица SVOGVR.DBF занята другой рабочей станцией или программой."));
    EXPECT_TRUE(seen.contains(QStringLiteral(" с из 60."))) << seen.toStdString();
    EXPECT_TRUE(modal) << "the box takes every click while the program waits";
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleWaitBox(), nullptr) << "the wait is over: the box has gone";
    CloseTable();
    EXPECT_EQ(rowsIn(path_), 1u);
}

TEST_F(WaitBoxTest, CancelStopsTheWaitAndTheConflictIsShownNamingTheTable) {
    whenTheBoxIsUp([](WaitBox* box) {
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("waitCancel")),
                          Qt::LeftButton);
    });
    QString message;
    bool waitBoxGone = false;
    try {
        AppendRow({"1", "first"}, true);
        ADD_FAILURE() << "the append went through a lock that was held";
    } catch (const storage::DbfError& error) {
        EXPECT_EQ(error.kind(), storage::DbfErrorKind::LockConflict);
        test_support::whenModalOpens([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            message = box->text();
            waitBoxGone = visibleWaitBox() == nullptr;
            box->accept();
        });
        showEngineError(error);
    }
    ASSERT_FALSE(services_.answers.empty());
    EXPECT_FALSE(services_.answers.back()) << "the click stopped the wait";
    EXPECT_TRUE(waitBoxGone) << "the error box stands alone";
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Таблица занята другой рабочей станцией или программой: ") +
        QString::fromStdString(path_) + QStringLiteral("\r\nПовторите действие позже.\r\n(")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("another workstation"))) << message.toStdString();
    CloseTable();
    EXPECT_EQ(rowsIn(path_), 0u) << "nothing was written";
}

}  // namespace
}  // namespace toolkit
