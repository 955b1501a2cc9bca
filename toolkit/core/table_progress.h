#pragma once

#include <string>

#include "storage/dataset/dbf_data_set.h"

namespace toolkit {

// A dataset status event that shows long work (index builds, pack) as progress through
// the UI services under the caption `stage`, and hides it when the work ends. An index
// build's two phases (reading records, writing keys) each fill half of the bar.
storage::DbfStatusEvent progressReporter(const std::string& stage);

// Ends the progress report of the work it spans when it goes, however that work ends: done,
// refused, or left by an engine error or any other exception.
class ProgressScope {
  public:
    ProgressScope() = default;
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// Shows `done` of `total` as a percentage under `stage`, only when the figure changes.
class ProgressCounter {
  public:
    ProgressCounter(std::string stage, std::uint64_t total);
    ~ProgressCounter();
    ProgressCounter(const ProgressCounter&) = delete;
    ProgressCounter& operator=(const ProgressCounter&) = delete;

    void advance(std::uint64_t done);

  private:
    std::string stage_;
    std::uint64_t total_;
    int shown_ = -1;
};

}  // namespace toolkit
