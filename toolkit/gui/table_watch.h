#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QListView;
class QTimer;
class QWidget;

namespace toolkit {

// What a main window tells the watch of its table.
struct WatchedList {
    QListView* list = nullptr;
    // Whether the table's files changed since the list was read (tableChangedSince).
    std::function<bool()> changed;
    // Reads the list again as it was read last (same filters, same order), without a message
    // box; false when it could not, the list then stays as it was. A list read unchanged is
    // best left in the view as it is (no reset of the model).
    std::function<bool()> reload;
    // The key of a listed row: what stays the same when the row's other values change.
    std::function<std::string(std::size_t row)> keyOfRow;
};

// Notices that another program changed a main window's table (an import or a restructure
// renamed a new file over it, a pack replaced it, the index was rebuilt): about once a second,
// when the window is activated, and when the window asks before it hands off a pick. The list
// is then read again, the selected row stays selected by its key (else the nearest row is),
// and the details follow the selection. In a folder on a file server, whose stamps may miss
// another workstation's change, the list is read again whenever it is kShareRereadAfter old
// (table_files_stamp.h); a window whose list comes back unchanged leaves it as it is.
// Nothing is checked while a modal dialog is open, work with progress runs (also before its
// box is up) or the window is hidden; the next tick
// after that catches up.
class TableWatch : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        Unchanged,      // the table is as the list was read (or could not be read again)
        Reloaded,       // the list was read again; the selected row is still selected
        SelectionMoved  // the list was read again and the selected row is no longer listed
    };

    static constexpr int kIntervalMs = 1000;

    // Belongs to `window`.
    TableWatch(QWidget* window, WatchedList watched);

    // Checks now, and reads the list again when the table changed.
    Outcome check();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<std::string> keys() const;

    QWidget* window_;
    WatchedList watched_;
    QTimer* timer_;
    bool checking_ = false;
};

}  // namespace toolkit
