#include "tools/demo/demo_tables.h"

#include <stdexcept>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"
#include "tools/demo/demo_site_tree.h"
#include "waterbook/core/seas_and_oceans.h"
#include "waterbook/core/water_body_table.h"

namespace demo {
namespace {

// Creates the table (with the DOS Cyrillic code-page mark) and its tag, and opens it in
// slot 1.
void CreateAndOpen(const std::string& path, std::string fieldList, const char* tag,
                   const char* key) {
    if (!toolkit::MaintainTable(1, path, fieldList, tag, key, true, true)) {
        throw std::runtime_error("cannot create " + path);
    }
    toolkit::SelectSlot(1);
    if (!toolkit::OpenTable(path, tag)) {
        throw std::runtime_error("cannot open " + path);
    }
}

// A number of the data ("12.5", "") as the table takes it.
std::string Number(const std::string& text) {
    return text.empty() ? "0" : text;
}

}  // namespace

std::string DemoVersionText() {
    return toolkit::cp1251("Демонстрационный справочник 2026.1");
}

int WriteWaterBodies(const std::string& folder, const std::vector<CsvRow>& objects) {
    CreateAndOpen(folder + waterbook::kTableFile, waterbook::kFieldList, waterbook::kIndexTag,
                  waterbook::kIndexKey);
    int count = 0;
    // ID KVO NVO OP PR IDPR RUS LEN AREA PL NEW BVU SOTR DAT VREM CUDA
    for (const CsvRow& row : objects) {
        toolkit::AppendRow(
            {row.at("code23"), "", row.at("name"), row.at("location"), row.at("mouth"), "", "0",
             Number(row.at("length_km")), Number(row.at("area_km2")), "", "", "", "", "", "", ""},
            true);
        ++count;
    }
    for (const std::vector<std::string>& sea : waterbook::seaAndOceanRecords()) {
        toolkit::AppendRow(sea, true);
        ++count;
    }
    toolkit::AppendRow({waterbook::kVersionRecordId, DemoVersionText()}, true);
    toolkit::CloseTable();
    return count + 1;
}

int WriteOffices(const std::string& folder, const std::vector<CsvRow>& offices) {
    CreateAndOpen(folder + waterbook::kOfficesFile, "KOD,C,4,0;NAME,C,80,0;",
                  waterbook::kOfficesTag, waterbook::kOfficesTag);
    for (const CsvRow& row : offices) {
        toolkit::AppendRow({row.at("code"), row.at("name")}, true);
    }
    toolkit::CloseTable();
    return static_cast<int>(offices.size());
}

}  // namespace demo
