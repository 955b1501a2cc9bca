/*
 * Runs the caller's writer on a work file beside the target and renames it over the target,
 * removing it on any std::exception.
 */
#include "toolkit/core/list_export_file.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "storage/platform/this_process.h"
#include "storage/text/code_page.h"

namespace toolkit {

void writeExportFile(const std::string& path,
                     const std::function<void(const std::string& workPath)>& write) {
    const std::filesystem::path target(storage::text::cp1251ToUtf8(path));
    std::filesystem::path work = target;
    // The process number keeps writers in different processes apart: "list.xlsx" becomes
    // "list.xlsx.part-1234".
    work += ".part-" + std::to_string(storage::platform::processId());
    try {
        write(work.string());
        std::filesystem::rename(work, target);
    } catch (const std::exception& error) {
        std::error_code ignored;
        std::filesystem::remove(work, ignored);
        throw std::runtime_error("cannot write " + target.string() + ": " + error.what());
    }
}

}  // namespace toolkit
