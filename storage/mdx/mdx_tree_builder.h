#pragma once

#include <cstdint>
#include <vector>

#include "storage/mdx/key_value.h"
#include "storage/mdx/mdx_node.h"

// Writes a tag's tree bottom-up from keys delivered in order: one page buffer per level
// (at most 31). A full buffer is written to a newly allocated page and (page, its last
// key) goes to the level above; at the end every level is written from the bottom up and
// the topmost page becomes the root. Each new page records the tag's previously allocated
// page in bytes 4-7.
namespace storage::mdx {

class MdxTag;

class MdxTreeBuilder {
  public:
    static constexpr std::size_t kMaxLevels = 31;

    // The tag's header must hold its key type, lengths and maximum keys; its allocation
    // state (first and last page) is continued.
    explicit MdxTreeBuilder(MdxTag& tag);

    void add(const KeyValue& key, std::uint32_t record);
    // Writes the remaining levels, sets the root and writes the tag header.
    void finish();
    std::size_t keysAdded() const { return keysAdded_; }

  private:
    void addToLevel(std::size_t level, std::uint32_t pointer, const std::uint8_t* key);
    std::uint32_t writeLevel(std::size_t level);

    MdxTag& tag_;
    std::vector<MdxNode> levels_;
    std::vector<std::uint8_t> nodeKey_;
    std::size_t keysAdded_ = 0;
};

}  // namespace storage::mdx
