#include "storage/mdx/mdx_tag_check.h"

#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag.h"
#include "storage/platform/engine_error.h"

namespace storage::mdx {

namespace {

// A key as a byte string that orders and compares like the key itself would for
// equality (not for order): the bytes of a character key, the double of the others.
std::string identity(const KeyValue& key) {
    if (key.kind == KeyKind::Number || key.kind == KeyKind::Date) {
        std::string bits(sizeof key.number, '\0');
        std::memcpy(bits.data(), &key.number, sizeof key.number);
        return bits;
    }
    return key.bytes;
}

std::string shown(const KeyValue& key) {
    if (key.kind == KeyKind::Number || key.kind == KeyKind::Date) {
        return std::to_string(key.number);
    }
    return "\"" + key.bytes + "\"";
}

// Ends a walk that cannot go on (the problem is already recorded).
struct WalkStopped {};

class TreeWalk {
  public:
    TreeWalk(MdxTag& tag, MdxIndex& index) : tag_(tag), index_(index), h_(tag.header()) {}

    void run() {
        try {
            visit(h_.rootBlock, 0, true);
        } catch (const WalkStopped&) {
        } catch (const DbfError& e) {
            problem(e.what());
        }
    }
    std::vector<std::string> problems;

  private:
    void problem(const std::string& text) {
        problems.push_back("tag " + tag_.name() + ": " + text);
    }
    int compare(const KeyValue& a, const KeyValue& b) const {
        return compareKeys(a, b, PrefixResult::Less, h_.descending);
    }

    // Returns the greatest key below `block`, nothing for an empty subtree.
    std::optional<KeyValue> visit(std::uint32_t block, std::size_t depth, bool root) {
        if (depth > 32 || !seen_.insert(block).second) {
            problem("page " + std::to_string(block) + " is reached twice or too deep");
            throw WalkStopped{};
        }
        const MdxNode node =
            decodeNode(index_.readPage(block), block, h_.itemLength, index_.fileName());
        const std::string where = "page " + std::to_string(block) + ": ";
        if (node.size() > h_.maxKeys) {
            problem(where + "holds more entries than a page may");
        }
        if (node.empty()) {
            if (!root) {
                problem(where + "empty page below the root");
            }
            return std::nullopt;
        }
        std::optional<KeyValue> greatest;
        if (node.leaf) {
            if (leafDepth_ && *leafDepth_ != depth) {
                problem(where + "leaf at another depth than the others");
            }
            leafDepth_ = depth;
            for (std::size_t i = 0; i < node.size(); ++i) {
                const KeyValue key = keyFromNode(node.key(i), h_.keyType, h_.keyLength);
                if (node.pointer(i) == 0) {
                    // a walk along the tag would take it for the end of the tag
                    problem(where + "entry " + shown(key) + " has record number 0");
                }
                if (previous_) {
                    const int c = compare(*previous_, key);
                    if (c > 0 || (c == 0 && h_.unique)) {
                        problem(where + "key " + shown(key) + " out of order");
                    }
                }
                previous_ = key;
                greatest = key;
            }
            return greatest;
        }
        for (std::size_t i = 0; i < node.size(); ++i) {
            const std::optional<KeyValue> below = visit(node.pointer(i), depth + 1, false);
            const bool rightmost = i + 1 == node.size();
            if (below && !rightmost &&
                compare(keyFromNode(node.key(i), h_.keyType, h_.keyLength), *below) != 0) {
                problem(where + "branch key " + std::to_string(i) +
                        " is not the greatest key below it");
            }
            if (below) {
                greatest = below;
            }
        }
        return greatest;
    }

    MdxTag& tag_;
    MdxIndex& index_;
    const MdxTagHeader& h_;
    std::set<std::uint32_t> seen_;
    std::optional<std::size_t> leafDepth_;
    std::optional<KeyValue> previous_;
};

}  // namespace

std::vector<std::string> checkTagTree(MdxTag& tag) {
    tag.release();
    TreeWalk walk(tag, tag.index());
    walk.run();
    return walk.problems;
}

std::vector<std::string> checkTagRecords(MdxTag& tag, const DbfRecordScan& allRecords,
                                         std::uint32_t recordCount) {
    std::vector<std::string> problems;
    const auto problem = [&](const std::string& text) {
        problems.push_back("tag " + tag.name() + ": " + text);
    };
    const KeyExpression& expression = tag.keyExpression();
    const std::size_t imageLength = expression.field().offset + expression.field().width;
    // Every record's key: an entry may remain for a deleted record, so those count too.
    std::vector<std::optional<KeyValue>> keys(recordCount + 1);
    std::vector<bool> live(recordCount + 1, false);
    std::map<std::string, std::uint32_t> lowest;
    allRecords([&](std::uint32_t record, const char* image) {
        if (record == 0 || record > recordCount) {
            return;
        }
        keys[record] =
            expression.evaluate({reinterpret_cast<const std::uint8_t*>(image), imageLength});
        live[record] = image[0] == ' ';
        if (live[record]) {
            lowest.emplace(identity(*keys[record]), record);
        }
    });
    std::vector<std::uint8_t> entries(recordCount + 1, 0);
    std::map<std::string, std::uint32_t> perKey;
    std::map<std::string, std::uint32_t> holder;  // the (first) record whose entry has the key
    try {
        for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
            const KeyValue key = tag.current()->key;
            if (r > recordCount) {
                problem("entry for record " + std::to_string(r) + " beyond the table");
                continue;
            }
            if (!keys[r] || compareKeys(*keys[r], key, PrefixResult::Less, false) != 0) {
                // The record's own key is then missing too, unless another entry has it.
                problem("entry " + shown(key) + " for record " + std::to_string(r) +
                        ", which does not give that key");
            } else if (++entries[r] == 2) {
                problem("record " + std::to_string(r) + " has more than one entry");
            }
            ++perKey[identity(key)];
            holder.emplace(identity(key), r);
        }
        if (!tag.afterLast()) {
            // the walk stopped on an entry: one without a record number
            const std::optional<KeyEntry> entry = tag.current();
            problem("entry " + (entry ? shown(entry->key) : std::string("?")) +
                    " has record number 0");
        }
    } catch (const DbfError& e) {
        problem(e.what());
        return problems;
    }
    for (std::uint32_t r = 1; r <= recordCount; ++r) {
        if (!keys[r] || !live[r]) {
            continue;
        }
        const std::string id = identity(*keys[r]);
        if (!tag.unique()) {
            if (entries[r] == 0) {
                problem("record " + std::to_string(r) + " with key " + shown(*keys[r]) +
                        " is missing");
            }
            continue;
        }
        // A unique tag: one entry per key of a live record, held by the lowest record with
        // the key (which may have been deleted after it was entered).
        if (lowest[id] != r) {
            continue;
        }
        if (perKey[id] == 0) {
            problem("key " + shown(*keys[r]) + " of record " + std::to_string(r) + " is missing");
        } else if (perKey[id] > 1) {
            problem("key " + shown(*keys[r]) + " has " + std::to_string(perKey[id]) + " entries");
        } else if (holder[id] > r) {
            problem("key " + shown(*keys[r]) + " is held by record " + std::to_string(holder[id]) +
                    ", not by the lowest record " + std::to_string(r));
        }
    }
    return problems;
}

}  // namespace storage::mdx
