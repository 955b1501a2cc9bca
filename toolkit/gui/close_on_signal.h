#pragma once

class QWidget;

// The end of a session (a logout sends SIGTERM, a lost terminal SIGHUP) closes a program's
// main window as its title bar's close does: the window's closing work runs (the empty
// hand-off stays, the tables close) and the program ends with the exit code of such a close.
//
// The signal handler does nothing but write the signal's number to a pipe; the event loop
// watches the pipe's other end and does the closing there. An open modal dialog is rejected
// first (the code that opened it runs on as after "Отмена"), and a close that the window
// refuses while it is busy is asked for again a moment later, until the window is closed.
namespace toolkit {

// Installs the handlers of SIGTERM and SIGHUP for `window`, the program's main window. Call
// once, before the window shows. Where the system has no such signals, nothing is done: its
// session end reaches the window as a close.
void closeOnSignal(QWidget& window);

}  // namespace toolkit
