#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Whole files read and written in one call, byte for byte.
namespace storagetest {

// The bytes of `file`; empty when it is missing or cannot be read.
std::vector<std::uint8_t> readFile(const std::filesystem::path& file);
std::string readText(const std::filesystem::path& file);

// Replaces `file` with `bytes`; throws std::runtime_error when it cannot be written.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
void writeText(const std::filesystem::path& file, std::string_view bytes);

}  // namespace storagetest
