#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QApplication;
class QElapsedTimer;
class QWidget;

// The programs' "--screenshot FILE" mode: the main window is rendered after its start-up
// into a PNG file instead of being shown to a user (for machines without a display).
//
// With "--screenshot-dialog BUTTON" as well, the file shows the dialog that the main
// window's button of that object name opens instead: after the start-up the button is
// clicked, the modal dialog that comes up is rendered once its events are processed, and
// closed. The guides' pictures of the dialogs are made this way.
namespace toolkit {

// Takes "--screenshot FILE" (and "--screenshot-dialog BUTTON") out of the arguments: the
// file, or an empty text when absent. The button is kept for renderScreenshot.
QString takeScreenshotOption(std::vector<std::string>& arguments);

// Shows `window`, calls `startUp` (which runs the window's start-up unless showing it did),
// once the events are processed prints "rows: N, window filled T ms after the program
// started" (N from `listedRows`, T read from `programStart`), renders the window (or the
// dialog of the button taken with the option) into the PNG `file` and prints the file's
// absolute path. Modal dialogs that come up meanwhile are rejected, since nobody can answer
// them. Returns the program's exit status.
int renderScreenshot(QApplication& app, QWidget& window, const std::function<void()>& startUp,
                     const QString& file, const QElapsedTimer& programStart,
                     const std::function<std::size_t()>& listedRows);

}  // namespace toolkit
