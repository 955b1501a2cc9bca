/*
 * Probes whether files can be created in a folder, and phrases the message shown when they cannot.
 */
#include "toolkit/core/folder_creatable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "storage/platform/file_names.h"
#include "storage/platform/this_process.h"
#include "toolkit/core/cp1251.h"

namespace toolkit {

bool filesCreatableIn(const std::string& folder) {
    // The process id in the name keeps two processes probing the same folder from sharing one
    // file.
    const std::string probe = storage::platform::osPath(
        folder + "~wd" + std::to_string(storage::platform::processId()) + ".tmp");
    bool created = false;
    {
        std::ofstream file(probe, std::ios::binary | std::ios::trunc);
        // Opening alone is not enough; writing one byte must also succeed before the folder counts
        // as creatable.
        created = file.is_open() && static_cast<bool>(file << 'x');
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return created;
}

std::string filesNotCreatableText(const std::string& action, const std::string& folder) {
    return action + cp1251(" невозможна: нет права на создание файлов в папке ") +
           (folder.empty() ? std::string(".") : folder) + "\r\n" +
           cp1251("Обратитесь к администратору за правом записи в эту папку.");
}

}  // namespace toolkit
