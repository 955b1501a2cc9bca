#pragma once

#include <cstdint>
#include <string>

// The memo file beside a table that declares memo fields. The engine only makes it and
// empties it: no table of the directory programs stores memo texts.
//
// Memo file header (one 512-byte block):
//   OFFSET  SIZE  MEANING
//   0       4     next free block: 1 (dBase, little-endian) or 8 (FoxPro, big-endian)
//   6       2     FoxPro only: block size, big-endian (64)
//   20      2     dBase IV only: block size, little-endian (512)
//   others        zero
namespace storage {

inline constexpr std::size_t kDbfMemoHeaderSize = 512;

// The table path with ".DBT" (dBase versions) or ".fpt" (FoxPro: 0xF5, 0x30) in place of
// its extension.
std::string memoFileName(const std::string& tablePath, std::uint8_t version);

// Creates (or cuts back) the memo file to its empty 512-byte header.
void writeEmptyMemoFile(const std::string& path, std::uint8_t version);

}  // namespace storage
