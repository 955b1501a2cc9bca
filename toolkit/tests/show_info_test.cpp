/*
 * Tests ShowInfo and the RecordingUi double that the tests install through ScopedUi: what is shown
 * is recorded, questions are answered from queued scripts, and misuse goes to a failure callback.
 * ScopedUi makes an instance current and brings back the one before when it ends.
 */
#include "toolkit/core/show_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/core/recording_ui.h"

namespace toolkit {
namespace {

TEST(ShowInfo, ShowsTheTrimmedTextAsInformation) {
    RecordingUi ui;
    ScopedUi installed(ui);
    // Leading blanks and the trailing CR LF are trimmed off.
    EXPECT_TRUE(ShowInfo("  DB06 text\r\n"));
    const std::vector<RecordedMessage> expected = {{MessageKind::Info, "DB06 text"}};
    EXPECT_EQ(ui.messages(), expected);
}

TEST(RecordingUi, AnswersFromItsScriptAndReportsWhenItRunsOut) {
    std::vector<std::string> failures;
    // Faults are collected here rather than failing the test.
    RecordingUi ui([&](const std::string& message) { failures.push_back(message); });
    ScopedUi installed(ui);
    ui.answerConfirmation(true);
    ui.answerFile(std::string("/a/b.dbf"));
    EXPECT_TRUE(toolkit::ui().confirm("first"));
    EXPECT_FALSE(toolkit::ui().confirm("second")) << "no answer left counts as No";
    EXPECT_EQ(toolkit::ui().chooseFile({}), "/a/b.dbf");
    EXPECT_EQ(toolkit::ui().chooseFile({}), std::nullopt);
    // Both unanswered requests are reported, the confirmation first.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("second"), std::string::npos) << failures[0];
    toolkit::ui().endBusy();
    EXPECT_EQ(failures.size(), 3u) << "ending a busy cursor never begun is a fault";
}

TEST(RecordingUi, ScopedUiRestoresThePreviousInstance) {
    RecordingUi outer;
    ScopedUi installOuter(outer);
    {
        RecordingUi inner;
        ScopedUi installInner(inner);
        ShowInfo("inner");
        // The busy cursor ends before installInner does, so both its begin and its end reach
        // inner.
        BusyCursor busy;
        EXPECT_EQ(inner.busyDepth(), 1);
    }
    ShowInfo("outer");
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0].text, "outer");
    // Nothing from the inner scope reached outer.
    EXPECT_EQ(outer.busyCount(), 0);
}

}  // namespace
}  // namespace toolkit
