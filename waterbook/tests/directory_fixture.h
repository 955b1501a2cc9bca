#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/tests/temp_folder.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook::test_support {

namespace fs = std::filesystem;

// One row of SVOGVR.DBF: the fields in table order (missing ones blank).
using TableRow = std::vector<std::string>;

inline std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A directories folder and a working folder under a fresh temporary folder; the process
// runs in the working folder, whose "waterbook.ini" points at the directories folder, for
// the fixture's lifetime. Tables are written through the table helper layer.
class DirectoryFixture {
  public:
    DirectoryFixture() {
        fs::create_directories(directories());
        fs::create_directories(working());
        putBytes(working() / "waterbook.ini", "[PATH]\r\nSP=" + directories().string() +
                                                  "/\r\n\r\n[SAVE]\r\nBVU=0\r\nOVR=0\r\nSOTR=\r\n");
    }
    ~DirectoryFixture() {
        if (toolkit::slotTable(kMainSlot) != nullptr) {
            toolkit::SelectSlot(kMainSlot);
            toolkit::CloseTable();
        }
    }

    fs::path directories() const { return fs::path(temp_.path()) / "sp"; }
    fs::path working() const { return fs::path(temp_.path()) / "work"; }
    std::string folder() const { return directories().string() + "/"; }

    // Creates a table with `fieldList` and tag `tag` on `key`, holding `rows`.
    void writeTable(const std::string& file, std::string fieldList, const char* tag,
                    const char* key, const std::vector<TableRow>& rows) const {
        const std::string path = folder() + file;
        toolkit::MaintainTable(1, path, fieldList, tag, key, true, true);
        const int previous = toolkit::SelectSlot(9);
        toolkit::OpenTable(path, tag);
        for (const TableRow& row : rows) {
            toolkit::AppendRow(row, true);
        }
        toolkit::CloseTable();
        toolkit::SelectSlot(previous);
    }

    void writeWaterBodies(const std::vector<TableRow>& rows,
                          const std::string& fieldList = kFieldList) const {
        writeTable(kTableFile, fieldList, kIndexTag, kIndexKey, rows);
    }
    void writeOffices(const std::vector<TableRow>& rows) const {
        writeTable(kOfficesFile, "KOD,C,4,0;NAME,C,80,0;", kOfficesTag, kOfficesTag, rows);
    }
    void writeSiteTree(const std::string& utf8Lines) const {
        putBytes(directories() / kSiteTreeFile, toolkit::cp1251(utf8Lines));
    }
    std::string handOff() const { return bytesOf(working() / kHandOffFile); }

  private:
    toolkit::test_support::TempFolder temp_;
    toolkit::test_support::WorkingFolder inWorking_{[this] {
        fs::create_directories(working());
        return working().string();
    }()};
};

}  // namespace waterbook::test_support
