/*
 * Converts keys between their in-memory, normalised and node forms, and compares a search key with
 * stored ones. Character keys carry no trailing spaces in memory, and node keys are trimmed before
 * comparison, so space padding never decides an order. Empty keys sort before all others, and each
 * comparison is reversed last for a descending tag.
 */
#include "storage/mdx/key_value.h"

#include <algorithm>
#include <cstring>

#include "storage/mdx/numeric_key.h"
#include "storage/platform/le_bytes.h"

namespace storage::mdx {

namespace {

// A string of spaces only gives an empty view.
std::string_view trimRight(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Bytewise, unsigned, no case folding; a proper prefix of the stored key gives `prefix`.
int compareCharacters(std::string_view a, std::string_view b, PrefixResult prefix) {
    // An empty string sorts before any other and equals only another empty one.
    if (a.empty() || b.empty()) {
        return a.empty() ? (b.empty() ? 0 : -1) : 1;
    }
    const std::size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    if (a.size() > b.size()) {
        return 1;
    }
    // For example, a search for "AB" against a stored "ABC" gives 0 for a partial search and -1
    // for an exact one.
    return prefix == PrefixResult::Equal ? 0 : -1;
}

int compareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool holdsNumber(const KeyValue& key) {
    return key.kind == KeyKind::Number || key.kind == KeyKind::Date;
}

}  // namespace

bool KeyValue::isEmpty() const {
    // A character key with no bytes counts as empty; a number or date never does, even when it is
    // 0.
    return kind == KeyKind::Empty || (!holdsNumber(*this) && bytes.empty());
}

KeyValue normaliseKey(const KeyValue& key, char keyType) {
    if (key.kind == KeyKind::Empty) {
        return key;
    }
    switch (keyType) {
        case 'N':
            return KeyValue::numeric(storedNumericValue(key.number));
        case 'D':
            // The 0 that julianDayOfText gives for a blank date ends up here as kEmptyDateKey.
            return KeyValue::date(key.number < 0.1 ? kEmptyDateKey : key.number);
        default:
            return KeyValue::character(trimRight(key.bytes));
    }
}

int compareKeys(const KeyValue& a, const KeyValue& b, PrefixResult prefix, bool descending) {
    int c;
    if (a.isEmpty() || b.isEmpty()) {
        c = a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    } else if (holdsNumber(a) && holdsNumber(b)) {
        c = compareNumbers(a.number, b.number);
    } else {
        c = compareCharacters(a.bytes, b.bytes, prefix);
    }
    return descending ? -c : c;
}

int compareWithNodeKey(const KeyValue& a, const std::uint8_t* nodeKey, char keyType,
                       std::uint16_t keyLength, PrefixResult prefix, bool descending) {
    int c;
    if (keyType == 'N' || keyType == 'D') {
        const double b = keyType == 'N' ? decodeNumericKey(nodeKey) : getDouble(nodeKey);
        // An Empty search key sorts before every stored number or date.
        c = a.isEmpty() ? -1 : compareNumbers(a.number, b);
    } else {
        const std::string_view b =
            trimRight(std::string_view(reinterpret_cast<const char*>(nodeKey), keyLength));
        // An empty search key becomes the empty string, so it equals a node key of all spaces.
        c = compareCharacters(a.isEmpty() ? std::string_view{} : std::string_view(a.bytes), b,
                              prefix);
    }
    return descending ? -c : c;
}

void keyToNode(const KeyValue& key, char keyType, std::uint16_t keyLength, std::uint8_t* out) {
    if (keyType == 'N') {
        // An empty key is stored as the packed form of 0.
        const NumericKey n = encodeNumericKey(key.isEmpty() ? 0.0 : key.number);
        std::copy_n(n.begin(), std::min<std::size_t>(keyLength, n.size()), out);
    } else if (keyType == 'D') {
        putDouble(out, key.isEmpty() ? kEmptyDateKey : key.number);
    } else {
        const std::size_t n = std::min<std::size_t>(key.bytes.size(), keyLength);
        std::copy_n(key.bytes.begin(), n, out);
        // Longer keys are cut at keyLength and shorter ones padded with spaces; keyFromNode and
        // compareWithNodeKey trim the padding again.
        std::fill(out + n, out + keyLength, std::uint8_t{' '});
    }
}

KeyValue keyFromNode(const std::uint8_t* nodeKey, char keyType, std::uint16_t keyLength) {
    if (keyType == 'N') {
        return KeyValue::numeric(decodeNumericKey(nodeKey));
    }
    if (keyType == 'D') {
        return KeyValue::date(getDouble(nodeKey));
    }
    return KeyValue::character(
        trimRight(std::string_view(reinterpret_cast<const char*>(nodeKey), keyLength)));
}

}  // namespace storage::mdx
