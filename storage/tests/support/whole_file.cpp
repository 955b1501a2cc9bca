/*
 * Reads and writes whole files in binary mode, so bytes such as \r\n and 0x1A pass unchanged; both
 * writers go through writeText, the only place that reports failure.
 */
#include "whole_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace storagetest {

std::vector<std::uint8_t> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the iterators meet at once and the
    // result is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    writeText(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void writeText(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check lets a failed final flush count as a write error too.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace storagetest
