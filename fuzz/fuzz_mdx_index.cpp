// Feeds arbitrary bytes to the index reader as an ".mdx" file: open it, walk every tag
// both ways, seek, check the tree, and add and change a key (which writes pages back).
// Damaged input must end in a DbfError, never in a crash, a hang or a stray write.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/platform/engine_error.h"

namespace {

using namespace storage::mdx;

// Fields the seeds' tags use: ID C(23), INN C(12), KOD C(4), V N(10,2), D D(8).
std::vector<storage::DbfFieldDef> fields() {
    return {{"ID", 'C', 1, 23, 0},
            {"INN", 'C', 24, 12, 0},
            {"KOD", 'C', 36, 4, 0},
            {"V", 'N', 40, 10, 2},
            {"D", 'D', 50, 8, 0}};
}

std::string record(const char* id) {
    std::string r(58, ' ');
    r.replace(1, std::string(id).size(), id);
    r.replace(40, 10, "    123.45");
    r.replace(50, 8, "20261213");
    return r;
}

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void exercise(MdxIndex& index) {
    for (std::size_t t = 0; t < index.tagCount(); ++t) {
        MdxTag& tag = index.tagAt(t);
        for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        }
        for (std::uint32_t r = tag.goLast(); r != 0; r = tag.goPrior()) {
        }
        tag.seek(KeyValue::character("0101"), RecordCondition::any(), PrefixResult::Equal);
        tag.seek(KeyValue::numeric(1), RecordCondition::ofRecord(3), PrefixResult::Less);
        checkTagTree(tag);
    }
    const std::string before = record("0101000010000000000");
    const std::string after = record("0101000010000000001");
    index.updateForRecord(7, {}, bytes(before));
    index.updateForRecord(7, bytes(before), bytes(after));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MdxOpenOptions options;
    options.shared = false;
    options.fields = fields();
    try {
        auto index =
            MdxIndex::openStore(std::make_unique<MdxMemoryStore>(
                                    "fuzz.mdx", std::vector<std::uint8_t>(data, data + size)),
                                options);
        exercise(*index);
        index->close();
    } catch (const storage::DbfError&) {
    }
    return 0;
}
