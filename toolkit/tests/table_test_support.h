#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/text/code_page.h"
#include "temp_folder.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_exclusive.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"

// Helpers of the table helper layer's tests: table files made through the layer, header
// bytes patched in place, rows read back through the engine, and child processes.
namespace toolkit::table_test {

// The field list of SVOGVR.DBF.
inline const std::string kSvogvrFields =
    "ID,C,23,0;KVO,C,50,0;NVO,C,60,0;OP,C,60,0;PR,C,60,0;IDPR,C,23,0;RUS,N,8,2;LEN,N,9,3;"
    "AREA,N,12,3;PL,C,2,0;NEW,C,1,0;BVU,C,4,0;SOTR,C,20,0;DAT,C,8,0;VREM,C,1,0;CUDA,C,1,0;";

inline std::uint8_t headerByte(const std::string& path, std::size_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<std::uint8_t>(in.get());
}

inline void setHeaderByte(const std::string& path, std::size_t offset, std::uint8_t value) {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(offset));
    io.put(static_cast<char>(value));
}

// Every visible row of a table in natural order: the values of `fields` joined by "|".
// Empty when the table cannot be opened.
inline std::vector<std::string> rowsOf(const std::string& path,
                                       const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    auto table = dataSetFor(path, false);
    table->SetTranslateASCII(false);
    try {
        table->Open();
        for (table->First(); !table->Eof(); table->Next()) {
            std::string row;
            for (const std::string& name : fields) {
                storage::DbfField* field = table->FindField(name);
                row += (field != nullptr ? field->AsString() : std::string("?")) + "|";
            }
            rows.push_back(row);
        }
    } catch (const storage::DbfError&) {
        return {};
    }
    return rows;
}

// The tags of a table's production index as "name|expression;" (mode 6), "" on failure.
inline std::string tagsOf(const std::string& path) {
    ExclusiveTable table;
    RecordingUi quiet;
    ScopedUi scoped(quiet);
    if (!table.open(path, "", "")) {
        return "(cannot open)";
    }
    return table.tagList();
}

// Closes every slot (failures of empty slots ignored) and makes no slot current.
inline void closeAllSlots() {
    RecordingUi quiet;
    ScopedUi scoped(quiet);
    for (int n = 1; n <= kTableSlots; ++n) {
        SelectSlot(n);
        if (slotTable(n) != nullptr) {
            CloseTable();
        }
    }
    SelectSlot(0);
}

// A child process that runs `work` and reports 0 when it returns true. `work` must not
// use the test framework.
inline pid_t startChild(const std::function<bool()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    return pid;
}

inline int waitChild(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A child process holding a table open (shared) until release() or destruction.
class TableHolder {
  public:
    explicit TableHolder(const std::string& path) {
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            auto table = dataSetFor(path, false);
            char answer = 'y';
            try {
                table->Open();
            } catch (...) {
                answer = 'n';
            }
            (void)!::write(ready[1], &answer, 1);
            char byte;
            (void)!::read(done[0], &byte, 1);  // until the parent closes its end
            table->Close();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        release_ = done[1];
        char answer = 'n';
        opened_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~TableHolder() { release(); }
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    bool opened() const { return opened_; }
    void release() {
        if (release_ >= 0) {
            ::close(release_);
            release_ = -1;
            waitChild(pid_);
        }
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

// WATER.DBF: ID C(8), NAME C(20), RUS N(8,2), OLDF C(3); every 7th record deleted; tags
// IND on ID and NM on NAME. Written byte by byte (fast for a million rows), the tags by
// BuildTag. Returns the visible rows as rowsOf gives them.
inline std::vector<std::string> makeWaterTable(const std::string& path, std::uint32_t rows) {
    const std::vector<storage::DbfNewField> fields = {
        {"ID", 'C', 8, 0}, {"NAME", 'C', 20, 0}, {"RUS", 'N', 8, 2}, {"OLDF", 'C', 3, 0}};
    auto image = storage::DbfTableBuilder::image(fields, storage::DbfDialect::DBaseIII,
                                                 storage::currentDbfStamp(), path);
    std::vector<std::uint8_t>& bytes = image.bytes;
    bytes.pop_back();  // the end mark goes after the records
    bytes[29] = 0x26;
    const std::string cyrillic = storage::text::cp1251ToCp866(cp1251("Река"));  // marked 0x26
    std::vector<std::string> visible;
    char record[96];
    for (std::uint32_t n = 1; n <= rows; ++n) {
        char id[32];
        char rus[32];
        std::snprintf(id, sizeof id, "W%07u", n);
        std::snprintf(rus, sizeof rus, "%8.2f", (n % 100000) / 100.0);
        const std::string name = cyrillic + " " + std::to_string(n);
        std::snprintf(record, sizeof record, "%c%-8s%-20s%8s%-3s", n % 7 == 0 ? '*' : ' ', id,
                      name.c_str(), rus, "old");
        bytes.insert(bytes.end(), record, record + 40);
        if (n % 7 != 0) {
            char shown[40];
            std::snprintf(shown, sizeof shown, "%.15g", (n % 100000) / 100.0);
            visible.push_back(std::string(id) + "|" + name + "|" + shown + "|");
        }
    }
    bytes.push_back(0x1A);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<std::uint8_t>(rows >> (8 * i));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    RecordingUi quiet;
    ScopedUi scoped(quiet);
    BuildTag(path, "IND", "ID", 0);
    BuildTag(path, "NM", "NAME", 0);
    return visible;
}

// Runs the command-line tool; its exit status, or -signal when it was killed.
inline int runTool(const std::vector<std::string>& words, std::chrono::microseconds killAfter) {
    const std::string tool = std::string(WD_BINARY_DIR) + "/tools/dbftool/dbftool";
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    if (killAfter.count() > 0) {
        std::this_thread::sleep_for(killAfter);
        ::kill(pid, SIGKILL);
    }
    const int status = waitChild(pid);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

inline std::uint32_t fromEnvironment(const char* name, std::uint32_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value ? static_cast<std::uint32_t>(std::atol(value)) : fallback;
}

// The work files of packs and index rebuilds ("_pk…") in `folder`, sorted.
inline std::vector<std::string> workFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("_pk", 0) == 0) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace toolkit::table_test
