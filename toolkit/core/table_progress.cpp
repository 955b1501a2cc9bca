/*
 * Turns engine status events and counted steps into percentages for the UI progress box, showing a
 * figure only when it changes, and ends the box when the work ends or the owning object goes.
 */
#include "toolkit/core/table_progress.h"

#include <memory>

#include "toolkit/core/ui_services.h"

namespace toolkit {

storage::DbfStatusEvent progressReporter(const std::string& stage) {
    // Shared so that every copy of the returned callback sees the last figure shown; -1 makes the
    // first event always show.
    auto shown = std::make_shared<int>(-1);
    return [stage, shown](const storage::DbfStatus& status) {
        if (status.kind == storage::DbfStatusKind::End &&
            (status.work != storage::DbfWork::IndexBuild || status.phase == 2)) {
            ui().endProgress();
            *shown = -1;
            return;
        }
        // A total of zero counts as one, so there is no division by zero, and the clamped position
        // keeps the figure at most 100.
        const std::uint64_t total = status.total == 0 ? 1 : status.total;
        int percent =
            static_cast<int>(std::min<std::uint64_t>(status.position, total) * 100 / total);
        if (status.work == storage::DbfWork::IndexBuild) {
            // Example: at 40 percent, phase 2 shows 70 and any other phase shows 20.
            percent = (status.phase == 2 ? 50 : 0) + percent / 2;
        }
        if (percent != *shown) {
            *shown = percent;
            ui().showProgress(stage, percent);
        }
    };
}

ProgressScope::~ProgressScope() {
    ui().endProgress();
}

ProgressCounter::ProgressCounter(std::string stage, std::uint64_t total)
    : stage_(std::move(stage)), total_(total == 0 ? 1 : total) {
    advance(0);
}

ProgressCounter::~ProgressCounter() {
    ui().endProgress();
}

void ProgressCounter::advance(std::uint64_t done) {
    const int percent = static_cast<int>(std::min(done, total_) * 100 / total_);
    if (percent != shown_) {
        shown_ = percent;
        ui().showProgress(stage_, percent);
    }
}

}  // namespace toolkit
