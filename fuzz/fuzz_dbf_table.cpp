// Fuzz target over the table format: the header and descriptor decoder fed from memory,
// then the engine itself opening the bytes as a table file and reading every record and
// field. Any outcome but a DbfError (a crash, a hang, a sanitizer report) is a fault.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_header.h"
#include "storage/dbf/dbf_number.h"
#include "storage/platform/engine_error.h"

namespace {

// Decodes straight from the buffer in order: header, descriptors, then record count. A DbfError
// ends that chain quietly, and the number parser then runs on at most the first 40 bytes whatever
// happened.
void decodeFromMemory(const std::uint8_t* data, std::size_t size) {
    try {
        storage::DbfTableLayout layout = storage::decodeDbfHeader(std::span(data, size), "F.DBF");
        const std::size_t area = storage::descriptorAreaLength(layout);
        // Descriptors follow the 32-byte header. The span is clamped to the bytes actually
        // present, and inputs of 32 bytes or fewer give an empty span because size - 32 would wrap
        // around.
        const std::size_t available = size > 32 ? std::min(area, size - 32) : 0;
        storage::decodeDbfDescriptors(layout, std::span(data + 32, available), "F.DBF");
        (void)storage::recordCountFromSize(size, layout);
    } catch (const storage::DbfError&) {
    }
    (void)storage::parseDbfNumber(
        std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 40)));
}

// The path is built once per process, and the process id in the name keeps parallel fuzzing
// processes in one temp folder from overwriting each other's file.
const std::string& scratchFile() {
    static const std::string path = [] {
        return std::filesystem::temp_directory_path().string() + "/fuzz_dbf_table." +
               std::to_string(::getpid()) + ".dbf";
    }();
    return path;
}

void readAsTable(const std::uint8_t* data, std::size_t size) {
    // When the scratch file cannot be created, the input skips the table stage entirely.
    std::FILE* out = std::fopen(scratchFile().c_str(), "wb");
    if (!out) {
        return;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    try {
        storage::DbfHandler table(scratchFile(), true, false);
        table.open();
        table.setUseDeleted(true);
        table.selectNaturalOrder();
        std::uint32_t visited = 0;
        // The visited counter stops the walk after 10000 records, so a header claiming a huge
        // record count cannot make one input run too long.
        for (table.go(storage::kDbfGoTop); !table.eof() && visited < 10000;
             table.go(storage::kDbfGoNext), ++visited) {
            // Field numbers are 1-based, running up to and including fieldCount.
            for (std::size_t i = 1; i <= table.fieldCount(); ++i) {
                (void)table.text(i);
                (void)table.logical(i);
                // Number and date each have their own try, so a DbfError from one field keeps the
                // walk going. Text and logical have none, so an error from them ends the whole
                // walk.
                try {
                    (void)table.number(i);
                } catch (const storage::DbfError&) {
                }
                try {
                    (void)table.date(i);
                } catch (const storage::DbfError&) {
                }
            }
        }
        // After the walk, the code jumps to the bottom and skips back three records, which steps
        // past the first record when the table holds fewer than three.
        table.go(storage::kDbfGoBottom);
        table.skip(-3);
    } catch (const storage::DbfError&) {
    }
}

}  // namespace

// Every input goes through both stages, and the target always returns 0; faults show only as
// crashes, hangs or sanitizer reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeFromMemory(data, size);
    readAsTable(data, size);
    return 0;
}
