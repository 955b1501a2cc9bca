/*
 * Orders Windows-1251 texts by a case-insensitive Russian collation built on QCollator. Each text
 * is widened byte by byte to UTF-16 through a 256-entry table, then either compared at once or
 * turned into a sort key. RussianSortKeys keeps those keys by position behind a pointer to a
 * private struct, so no Qt type appears in its header. russianOrder fills one such list, sorts
 * positions by key with a byte-order tie-break, and sortRussian moves the texts into that order;
 * the collator and the table are each built on first use and shared by every later call.
 */
#include "toolkit/qt/russian_collation.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <algorithm>
#include <array>
#include <numeric>

#include "storage/text/code_page.h"

namespace toolkit {
namespace {

// The UTF-16 character of each Windows-1251 byte, taken once from the code page routines.
std::array<char16_t, 256> buildCharacterTable() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t point = storage::text::cp1251ToCodePoint(static_cast<char>(byte));
        table[static_cast<std::size_t>(byte)] = static_cast<char16_t>(point);
    }
    return table;
}

// The collator of the process (the programs have one thread).
const QCollator& russianCollator() {
    // Built on the first call and reused; with numeric mode off, digits compare one at a time, so
    // "10" sorts before "9".
    static const QCollator collator = [] {
        QCollator result(QLocale(QLocale::Russian, QLocale::Russia));
        result.setCaseSensitivity(Qt::CaseInsensitive);
        result.setNumericMode(false);
        return result;
    }();
    return collator;
}

// A Windows-1251 text as the collator takes it.
QString collationText(std::string_view cp1251) {
    static const std::array<char16_t, 256> table = buildCharacterTable();
    // One byte gives exactly one UTF-16 unit, so the text has the input's length; every position
    // is written below, which is why it is left uninitialized here.
    QString text(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        // The unsigned cast makes bytes 0x80 to 0xFF index slots 128 to 255 rather than a negative
        // slot.
        out[i] = QChar(table[static_cast<unsigned char>(cp1251[i])]);
    }
    return text;
}

}  // namespace

int compareRussian(std::string_view a, std::string_view b) {
    return russianCollator().compare(collationText(a), collationText(b));
}

struct RussianSortKeys::Keys {
    std::vector<QCollatorSortKey> list;
};

RussianSortKeys::RussianSortKeys() = default;

// Each copy owns its own keys, and an empty source gives an empty, null copy.
RussianSortKeys::RussianSortKeys(const RussianSortKeys& other)
    : keys_(other.keys_ ? std::make_unique<Keys>(*other.keys_) : nullptr) {}

RussianSortKeys::RussianSortKeys(RussianSortKeys&& other) noexcept = default;

RussianSortKeys& RussianSortKeys::operator=(const RussianSortKeys& other) {
    if (this != &other) {
        keys_ = other.keys_ ? std::make_unique<Keys>(*other.keys_) : nullptr;
    }
    return *this;
}

RussianSortKeys& RussianSortKeys::operator=(RussianSortKeys&& other) noexcept = default;

// Defaulted here, where Keys is complete, because std::unique_ptr must see the full type to delete
// it.
RussianSortKeys::~RussianSortKeys() = default;

std::size_t RussianSortKeys::size() const {
    return keys_ ? keys_->list.size() : 0;
}

void RussianSortKeys::reserve(std::size_t count) {
    if (!keys_) {
        keys_ = std::make_unique<Keys>();
    }
    keys_->list.reserve(count);
}

void RussianSortKeys::clear() {
    keys_.reset();
}

void RussianSortKeys::add(std::string_view cp1251) {
    if (!keys_) {
        keys_ = std::make_unique<Keys>();
    }
    keys_->list.push_back(russianCollator().sortKey(collationText(cp1251)));
}

int RussianSortKeys::compare(std::size_t a, std::size_t b) const {
    // Both positions must be below size().
    return keys_->list[a].compare(keys_->list[b]);
}

void RussianSortKeys::reorder(const std::vector<std::size_t>& order) {
    if (!keys_) {
        return;
    }
    std::vector<QCollatorSortKey> reordered;
    reordered.reserve(order.size());
    for (std::size_t position : order) {
        // With order {2, 0, 1}, position 0 takes the old key 2 and position 1 the old key 0.
        reordered.push_back(std::move(keys_->list[position]));
    }
    keys_->list = std::move(reordered);
}

std::vector<std::size_t> russianOrder(const std::vector<std::string>& texts) {
    RussianSortKeys keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) {
        keys.add(text);
    }
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = keys.compare(a, b);
        if (byKey != 0) {
            return byKey < 0;
        }
        // The case-insensitive collator can tie "abc" and "ABC"; the byte comparison then puts
        // "ABC" first, since 'A' is below 'a'.
        return texts[a] < texts[b];
    });
    return order;
}

void sortRussian(std::vector<std::string>& texts) {
    const std::vector<std::size_t> order = russianOrder(texts);
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    for (std::size_t position : order) {
        // Each text is moved out once, since order lists every position once; the assignment below
        // then drops the old vector's emptied strings.
        sorted.push_back(std::move(texts[position]));
    }
    texts = std::move(sorted);
}

}  // namespace toolkit
