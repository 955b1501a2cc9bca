/*
 * Fills a FileRequest for the UI service's file dialog and maps its answer back to a file name or
 * a folder. The start folder is looked up ignoring letter case, so the dialog opens on the
 * folder's real name, and the process's current directory is saved before the dialog and restored
 * after it.
 */
#include "toolkit/core/choose_file.h"

#include <filesystem>

#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"

namespace toolkit {

namespace {

// caption and pattern pairs; pair 2 holds the table files
constexpr const char* kFilterUtf8 = "Выполняемые|*.EXE|Dbase|*.DBF;*.DBT;*.MDX|TST|*.TST|REZ|*.REZ";

constexpr char kSeparator = '/';

// The path up to and including its last separator; empty when it has none.
std::string folderWithSeparator(const std::string& path) {
    const std::size_t last = path.rfind(kSeparator);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace

std::string ChooseFile(const std::string& startPath, int filterNumber, WindowHandle owner,
                       const std::string& pattern) {
    const std::filesystem::path remembered = std::filesystem::current_path();
    const bool folderOnly = pattern == "Default";

    FileRequest request;
    const std::string folder = folderWithSeparator(startPath);
    // A folder found in no letter case is passed on as given; a startPath without a separator
    // gives an empty folder.
    request.initialFolder = storage::platform::findExisting(folder).value_or(folder);
    request.filter = cp1251(kFilterUtf8);
    if (!folderOnly) {
        request.filter += "|File|" + pattern;
    }
    request.filterIndex = filterNumber;
    request.fileName = pattern;
    request.kind = folderOnly ? FileRequest::Kind::Folder : FileRequest::Kind::ExistingFile;
    request.owner = owner;

    const std::optional<std::string> chosen = ui().chooseFile(request);
    // Restored before the answer is examined, so a cancelled dialog also leaves the directory
    // unchanged.
    std::filesystem::current_path(remembered);
    if (!chosen) {
        return startPath;
    }
    return folderOnly ? folderWithSeparator(*chosen) : *chosen;
}

}  // namespace toolkit
