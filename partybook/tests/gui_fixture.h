#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "partybook/core/water_user.h"
#include "partybook/demo/directory_file.h"
#include "partybook/gui/main_form.h"
#include "partybook/tests/temp_folder.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"

namespace partybook::testing {

// The windows of partybook on Qt's offscreen platform, in a working directory of their own
// (a fresh temporary folder that is the process's current directory while a test runs),
// with message boxes recorded instead of shown.
class GuiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");  // never a real display
            }
            static int argc = 1;
            static char name[] = "partybook_gui_test";
            static char* argv[] = {name, nullptr};
            static QApplication* application = new QApplication(argc, argv);
            (void)application;
        }
    }

    void SetUp() override {
        previousDirectory_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }

    void TearDown() override {
        window_.reset();
        toolkit::SelectSlot(1);
        if (toolkit::slotTable(1) != nullptr) {
            toolkit::CloseTable();
        }
        std::filesystem::current_path(previousDirectory_);
    }

    // INN.DBF and inn.mdx of these users in the working directory.
    void writeUsers(const std::vector<WaterUser>& users) {
        ASSERT_TRUE(demo::writeDirectory(folder_.path() + "/", users));
    }

    // The main window started as the calling program starts it (arguments in Windows-1251),
    // after its start-up.
    TfmMain& start(std::vector<std::string> arguments = {}) {
        window_ = std::make_unique<TfmMain>(std::move(arguments));
        window_->FormActivate();
        return *window_;
    }

    template <typename Widget>
    Widget* control(const char* name) {
        Widget* widget = window_->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Runs `answer` on the next modal window, from that window's event loop.
    static void whenModalOpens(std::function<void(QWidget*)> answer, int triesLeft = 200) {
        QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr && triesLeft > 0) {
                whenModalOpens(std::move(answer), triesLeft - 1);
                return;
            }
            answer(modal);
        });
    }

    TempFolder folder_;
    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
    std::unique_ptr<TfmMain> window_;

  private:
    std::filesystem::path previousDirectory_;
};

}  // namespace partybook::testing
