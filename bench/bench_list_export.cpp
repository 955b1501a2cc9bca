// The list export: 100,000 listed water users (15 columns, Cyrillic names and addresses,
// codes with leading zeros) to an .xlsx workbook and to a .csv file. Target: the workbook
// in under 3 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/list_export_csv.h"
#include "toolkit/core/list_export_xlsx.h"

namespace {

// Builds `rows` rows of 15 text cells under a 15-caption header. The codes are printed with
// leading zeros, so the export must keep them as text: row 12 gets INN "0000000084" (12 × 7) and
// OKPO "00000012".
toolkit::ListExportTable WaterUsers(int rows) {
    using toolkit::cp1251;
    toolkit::ListExportTable table;
    table.title = cp1251("Московско-Окское БВУ");
    for (const char* caption :
         {"ИНН", "Наименование", "Ошибки", "ОКПО", "ОКПФ", "ОКФС", "ОКВЭД", "ОКОНХ", "ОГРН",
          "Юридический адрес", "Фактический адрес", "Тип", "БВУ", "Сотрудник", "Дата"}) {
        table.header.push_back(cp1251(caption));
    }
    const std::string name = cp1251("Общество с ограниченной ответственностью \"Водоканал ");
    const std::string address = cp1251("г. Калуга, ул. Набережная, д. ");
    for (int i = 0; i < rows; ++i) {
        char inn[16];
        char okpo[16];
        std::snprintf(inn, sizeof inn, "%010d", i * 7);
        std::snprintf(okpo, sizeof okpo, "%08d", i);
        const std::string number = std::to_string(i);
        // Every tenth row (i % 10 == 0, so rows 0, 10, 20 and so on) has the errors column filled
        // and the others leave it empty; each name closes the quotation mark that `name` opens.
        table.rows.push_back({inn, name + number + "\"", i % 10 == 0 ? cp1251("ИНН") : "", okpo,
                              "65", "16", "36.00", "90212", "10277" + number, address + number,
                              address + number, cp1251("ЮЛ"), "0102", cp1251("Иванов"),
                              "31.01.2024"});
    }
    return table;
}

// Both benchmarks write under a fixed name in the temporary folder, so each iteration overwrites
// the file of the one before.
std::string WorkPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_ListToXlsx(benchmark::State& state) {
    // The table is built before the timed loop, so only the writing of the file is timed.
    const toolkit::ListExportTable table = WaterUsers(static_cast<int>(state.range(0)));
    const std::string path = WorkPath("bench_list_export.xlsx");
    int progressCalls = 0;
    for (auto _ : state) {
        // The progress callback only counts its calls; the count goes to DoNotOptimize so that the
        // counting is kept.
        toolkit::writeListXlsx(table, path, [&](int) { ++progressCalls; });
    }
    // The size is read from the last iteration's file before that file is removed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    benchmark::DoNotOptimize(progressCalls);
}
BENCHMARK(BM_ListToXlsx)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListToCsv(benchmark::State& state) {
    const toolkit::ListExportTable table = WaterUsers(static_cast<int>(state.range(0)));
    const std::string path = WorkPath("bench_list_export.csv");
    for (auto _ : state) {
        toolkit::writeListCsv(table, path);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ListToCsv)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
