#include "toolkit/gui/close_on_signal.h"

namespace toolkit {

// Windows ends a session by asking each window to close (WM_QUERYENDSESSION, WM_CLOSE), which
// reaches the window as a close event of its own.
void closeOnSignal(QWidget&) {}

}  // namespace toolkit
