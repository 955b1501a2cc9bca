#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Index keys in memory, their node form, and how a search key compares with a stored one.
//
// Node form of a key (key length bytes, inside an item of a node page):
//   "C"  the characters, padded with spaces to the key length
//   "N"  12 bytes of packed decimal (storage/mdx/numeric_key.h)
//   "D"  an 8-byte little-endian double: the Julian day number (1980-01-01 is 2444240);
//        an empty date is 1.0E100, so it sorts after every date in an ascending tag
namespace storage::mdx {

enum class KeyKind { Empty, Character, Number, Date, Logical, Raw };

// A key value: character keys without trailing spaces, numbers and dates as doubles.
struct KeyValue {
    KeyKind kind = KeyKind::Empty;
    std::string bytes;  // Character, Logical, Raw
    double number = 0;  // Number, Date (Julian day)

    static KeyValue character(std::string_view text) {
        return {KeyKind::Character, std::string(text), 0};
    }
    static KeyValue numeric(double value) { return {KeyKind::Number, {}, value}; }
    static KeyValue date(double julianDay) { return {KeyKind::Date, {}, julianDay}; }

    bool isEmpty() const;
    bool operator==(const KeyValue&) const = default;
};

// A key with the pointer of its node entry: a record number in a leaf, a block in a branch.
struct KeyEntry {
    KeyValue key;
    std::uint32_t pointer = 0;
};

inline constexpr double kEmptyDateKey = 1.0E100;

// How a search key that is a proper prefix of a stored character key compares: Less for
// an exact search, Equal for a partial one.
enum class PrefixResult { Less, Equal };

// The key as a tag of type `keyType` ("C", "N", "D") holds it: "C" loses trailing spaces,
// "D" turns an empty date (below 0.1) into 1.0E100, "N" keeps its stored precision.
KeyValue normaliseKey(const KeyValue& key, char keyType);

// Negative, zero or positive as search key `a` is less than, equal to or greater than
// stored key `b`, in the order of the tag (reversed when descending).
int compareKeys(const KeyValue& a, const KeyValue& b, PrefixResult prefix, bool descending);

// The same comparison against a key in node form (`keyLength` bytes).
int compareWithNodeKey(const KeyValue& a, const std::uint8_t* nodeKey, char keyType,
                       std::uint16_t keyLength, PrefixResult prefix, bool descending);

// Node form: writes `keyLength` bytes; reads them back into a normalised key.
void keyToNode(const KeyValue& key, char keyType, std::uint16_t keyLength, std::uint8_t* out);
KeyValue keyFromNode(const std::uint8_t* nodeKey, char keyType, std::uint16_t keyLength);

}  // namespace storage::mdx
