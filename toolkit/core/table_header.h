#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Direct access to the 32-byte header of a table file, beside the dataset: the layer
// reads and writes byte 28 (production-index flag) and byte 29 (code-page mark) itself.
namespace toolkit {

inline constexpr std::size_t kProductionIndexByte = 28;
inline constexpr std::size_t kCodePageByte = 29;
inline constexpr std::uint8_t kDosCyrillicMark = 0x26;

// Opens the table for reading and writing without sharing; nothing when another open of
// the file exists or the file cannot be opened.
class DirectTableHeader {
  public:
    static std::optional<DirectTableHeader> open(const std::string& path);

    std::uint8_t byte(std::size_t offset) const { return header_[offset]; }
    void setByte(std::size_t offset, std::uint8_t value);
    // Writes the header back and flushes.
    void write();

  private:
    DirectTableHeader() = default;

    struct File;
    std::shared_ptr<File> file_;
    std::uint8_t header_[32] = {};
};

}  // namespace toolkit
