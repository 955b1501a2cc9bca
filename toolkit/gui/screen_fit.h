#pragma once

#include <QRect>
#include <QSize>

class QMessageBox;
class QWidget;

// Windows and dialogs that fit the screen they open on, whatever its size and scale, and
// titles the window manager does not cut.
namespace toolkit {

// The room the window manager's frame (title bar and borders) takes around a window: the
// frame it has when it is shown, a generous estimate before.
QSize frameRoom(const QWidget* window);

// The area of the screen the window opens on that windows may take.
QRect availableArea(const QWidget* window);

// Makes the window no larger than the available area (frame included); its least size too,
// when that is larger.
void fitSizeToScreen(QWidget* window);

// fitSizeToScreen, and places the window in the middle of the available area.
void placeOnScreen(QWidget* window);

// The width a title bar needs to show `title` whole, buttons included.
int titleBarWidth(const QWidget* window, const QString& title);

// Widens a dialog so that the window manager can show its whole title, as far as the screen
// allows.
void keepTitleWhole(QWidget* dialog);

// The same for a message box (it sizes itself when shown); a title the screen is too narrow
// for is put at the head of the text as well.
void keepTitleWhole(QMessageBox* box);

}  // namespace toolkit
