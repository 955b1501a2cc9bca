// The import of partybook's directory from "ИНН.xls": 50,000 made-up water users on the
// fourth worksheet of a workbook written once by Python's xlwt (partybook/tests/
// make_xls.py), read through FreeXL into a new INN.DBF with its unique tag IND, as the
// start-up with "NEW" builds it. Rows per second are reported as items_per_second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "partybook/core/spreadsheet_import.h"
#include "partybook/core/water_user.h"
#include "partybook/demo/synthetic_users.h"
#include "partybook/tests/xls_fixture.h"
#include "storage/text/code_page.h"
#include "toolkit/core/recording_ui.h"

namespace partybook {
namespace {

constexpr std::size_t kUsers = 50000;

// The short administration names of the spreadsheet by administration code.
const std::map<std::string, std::string>& shortNames() {
    static const std::map<std::string, std::string> names = {
        {"01", "АМУРБВУ"}, {"02", "БАЙКАЛ"}, {"03", "ВВБВУ"},    {"04", "ВОБВУ"},  {"05", "ДПБВУ"},
        {"06", "ДБВУ"},    {"07", "ЕБВУ"},   {"08", "ЗКАСПБВУ"}, {"09", "КАМБВУ"}, {"10", "КУББВУ"},
        {"11", "ЛЕНБВУ"},  {"12", "МОБВУ"},  {"13", "НЛБВУ"},    {"14", "НВБВУ"},  {"15", "НОБВУ"}};
    return names;
}

std::string utf8(const std::string& cp1251) {
    return storage::text::cp1251ToUtf8(cp1251);
}

// The workbook in a temporary folder, written once for the life of the program.
class Workbook {
  public:
    Workbook() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-partybook-import-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder_ = pattern;
        testing::XlsSheet sheet = {{std::string("ИНН"), std::string("Наименование")}};
        for (const WaterUser& user : demo::syntheticUsers(kUsers)) {
            const auto name = shortNames().find(user.BVU.substr(0, 2));
            testing::XlsRow row(14);  // columns 12 and 13 stay empty
            if (user.INN.size() == 10) {
                row[0].emplace<double>(std::stod(user.INN));  // a number cell
            } else {
                row[0].emplace<std::string>(utf8(user.INN));
            }
            std::size_t column = 1;
            for (std::string WaterUser::*member :
                 {&WaterUser::NAME, &WaterUser::OKPO, &WaterUser::OKPF, &WaterUser::OKFS,
                  &WaterUser::OKVED, &WaterUser::OKONX, &WaterUser::OGRN, &WaterUser::UADR,
                  &WaterUser::FADR, &WaterUser::TIP}) {
                row[column++].emplace<std::string>(utf8(user.*member));
            }
            if (name != shortNames().end()) {
                row[13].emplace<std::string>(name->second);
            }
            sheet.push_back(std::move(row));
        }
        const testing::XlsSheet other = {{std::string("не тот лист")}};
        // this file lies in bench/; the script beside partybook's tests
        const auto script = std::filesystem::path(__FILE__).parent_path().parent_path() /
                            "partybook" / "tests" / "make_xls.py";
        testing::writeXls(script, folder_ / "ИНН.xls", {other, other, other, sheet});
    }
    ~Workbook() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder() const { return folder_.string(); }
    void removeDirectory() const {
        std::filesystem::remove(folder_ / "INN.DBF");
        std::filesystem::remove(folder_ / "INN.mdx");
    }

  private:
    std::filesystem::path folder_;
};

void BM_ImportFromSpreadsheet(benchmark::State& state) {
    static const Workbook workbook;
    toolkit::RecordingUi ui;
    const toolkit::ScopedUi installed(ui);
    for (auto _ : state) {
        state.PauseTiming();
        workbook.removeDirectory();
        ui.clear();
        state.ResumeTiming();
        if (!importDirectory(workbook.folder() + "/", workbook.folder())) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kUsers));
    state.counters["messages"] = static_cast<double>(ui.messages().size());
}
BENCHMARK(BM_ImportFromSpreadsheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace partybook

BENCHMARK_MAIN();
