#pragma once

#include <functional>
#include <string>

// Writing an export file so that it appears only complete: the writer fills a work file
// beside the target, which is renamed over the target when the writer has finished. A
// writer that throws leaves the target as it was and no work file behind.
namespace toolkit {

// `path` is Windows-1251; `write` gets the work file's path in the operating system's form
// (UTF-8). Errors come as std::runtime_error naming the file.
void writeExportFile(const std::string& path,
                     const std::function<void(const std::string& workPath)>& write);

}  // namespace toolkit
