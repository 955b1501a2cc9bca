/*
 * Splits a path at two offsets: where the file name starts, just after the last '/' or '\', and
 * where its extension starts. Each public function slices the view at one or both offsets and
 * copies the slice into a new string.
 */
#include "storage/platform/file_path.h"

#include "storage/text/letter_case.h"

namespace storage::platform {

namespace {

// Where the file name starts.
std::size_t nameStart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where the extension starts; the end of the path when there is none.
std::size_t extensionStart(std::string_view path) {
    // A dot inside a folder does not count: for "a.b/c" the dot is at 1, the name starts at 4, so
    // the result is 5 and there is no extension. For ".profile" the extension is the whole name.
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < nameStart(path) ? path.size() : dot;
}

}  // namespace

std::string folderOf(std::string_view path) {
    return std::string(path.substr(0, nameStart(path)));
}

std::string fileNameOf(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

std::string stemOf(std::string_view path) {
    const std::size_t start = nameStart(path);
    return std::string(path.substr(start, extensionStart(path) - start));
}

std::string extensionOf(std::string_view path) {
    return std::string(path.substr(extensionStart(path)));
}

bool hasExtension(std::string_view path) {
    return extensionStart(path) != path.size();
}

bool extensionIs(std::string_view path, std::string_view extension) {
    return text::equalIgnoringCase(path.substr(extensionStart(path)), extension);
}

std::string withExtension(std::string_view path, std::string_view extension) {
    return std::string(path.substr(0, extensionStart(path))) + std::string(extension);
}

// A name ending in a dot, such as "REPORT.", has the extension "." and is returned unchanged.
std::string withDefaultExtension(std::string_view path, std::string_view extension) {
    return hasExtension(path) ? std::string(path) : std::string(path) + std::string(extension);
}

}  // namespace storage::platform
