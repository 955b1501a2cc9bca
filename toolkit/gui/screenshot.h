#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QApplication;
class QWidget;

// The programs' "--screenshot FILE" mode: the main window is rendered after its start-up
// into a PNG file instead of being shown to a user (for machines without a display).
namespace toolkit {

// Takes "--screenshot FILE" out of the arguments: the file, or an empty text when absent.
QString TakeScreenshotOption(std::vector<std::string>& arguments);

// Shows `window`, calls `startUp` (which runs the window's start-up unless showing it did),
// calls `filled` once the events are processed, renders the window into the PNG `file` and
// prints the file's absolute path. Modal dialogs that come up meanwhile are rejected, since
// nobody can answer them. Returns the program's exit status.
int RenderScreenshot(QApplication& app, QWidget& window, const std::function<void()>& startUp,
                     const QString& file, const std::function<void()>& filled = {});

}  // namespace toolkit
