// Loading partybook's main list from a real INN.DBF of 100,000 water users, through the
// table layer (slot 1, tag IND), as the main window loads it: the whole table, and the
// rows of one administration. The table is written once, into a temporary folder, by the
// same layer (partybook/demo/directory_file.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "partybook/core/list_loader.h"
#include "partybook/core/slot_row_source.h"
#include "partybook/demo/directory_file.h"
#include "partybook/demo/synthetic_users.h"
#include "toolkit/core/table_slots.h"

namespace partybook {
namespace {

constexpr std::size_t kUsers = 100000;

// INN.DBF in a temporary folder, open in slot 1 with tag IND for the life of the program.
class Directory {
  public:
    Directory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-partybook-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder_ = pattern;
        const std::string path = folder_.string() + "/";
        if (!demo::writeDirectory(path, demo::syntheticUsers(kUsers))) {
            std::abort();
        }
        toolkit::SelectSlot(kMainSlot);
        if (!toolkit::OpenTable(path + std::string(kInnTable), std::string(kInnTag))) {
            std::abort();
        }
    }
    ~Directory() {
        toolkit::SelectSlot(kMainSlot);
        toolkit::CloseTable();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    SlotRowSource& table() { return table_; }

  private:
    std::filesystem::path folder_;
    SlotRowSource table_{kMainSlot};
};

Directory& directory() {
    static Directory opened;
    return opened;
}

void BM_LoadWholeTableFromDbf(benchmark::State& state) {
    SlotRowSource& table = directory().table();  // written and opened before the timing
    std::size_t rows = 0;
    for (auto _ : state) {
        const RowList list = loadRows(table, {});
        rows = list.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadWholeTableFromDbf)->Unit(benchmark::kMillisecond);

void BM_LoadOneAdministrationFromDbf(benchmark::State& state) {
    SlotRowSource& table = directory().table();
    std::size_t rows = 0;
    for (auto _ : state) {
        const RowList list = loadRows(table, {"12", "", false, ""});
        rows = list.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadOneAdministrationFromDbf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace partybook

BENCHMARK_MAIN();
