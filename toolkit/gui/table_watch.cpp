#include "toolkit/gui/table_watch.h"

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <optional>

#include "toolkit/core/kept_selection.h"
#include "toolkit/gui/progress_box.h"

namespace toolkit {

TableWatch::TableWatch(QWidget* window, WatchedList watched)
    : QObject(window), window_(window), watched_(std::move(watched)), timer_(new QTimer(this)) {
    window_->installEventFilter(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (window_->isVisible()) {
            check();
        }
    });
    timer_->start(kIntervalMs);
}

bool TableWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
        // after the event: the window's own handlers (its start-up among them) come first
        QTimer::singleShot(0, this, [this] { check(); });
    }
    return false;
}

std::vector<std::string> TableWatch::keys() const {
    std::vector<std::string> keys;
    const int rows = watched_.list->model()->rowCount();
    keys.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        keys.push_back(watched_.keyOfRow(static_cast<std::size_t>(row)));
    }
    return keys;
}

TableWatch::Outcome TableWatch::check() {
    // A modal dialog may be working on the table itself (the settings dialog's rebuild), and
    // so may any work with progress, also before its box is up.
    if (checking_ || QApplication::activeModalWidget() != nullptr || ProgressBox::workRunning() ||
        !watched_.changed()) {
        return Outcome::Unchanged;
    }
    checking_ = true;
    QListView* list = watched_.list;
    const std::vector<std::string> before = keys();
    const QModelIndex current = list->currentIndex();
    std::optional<std::size_t> selected;
    if (current.isValid() && list->selectionModel()->isSelected(current)) {
        selected = static_cast<std::size_t>(current.row());
    }
    const int scrolled = list->verticalScrollBar()->value();
    if (!watched_.reload()) {
        checking_ = false;
        return Outcome::Unchanged;
    }
    const std::vector<std::string> after = keys();
    const std::optional<std::size_t> kept = keptSelection(before, selected, after);
    if (kept) {
        // moving the current row shows its details, as a click would
        list->setCurrentIndex(list->model()->index(static_cast<int>(*kept), 0));
    }
    if (after == before) {
        list->verticalScrollBar()->setValue(scrolled);
    } else if (kept) {
        list->scrollTo(list->currentIndex());
    }
    checking_ = false;
    const bool moved = selected && (!kept || after[*kept] != before[*selected]);
    return moved ? Outcome::SelectionMoved : Outcome::Reloaded;
}

}  // namespace toolkit
