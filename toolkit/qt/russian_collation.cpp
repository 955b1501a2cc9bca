#include "toolkit/qt/russian_collation.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "storage/text/code_page.h"

namespace toolkit {
namespace {

// The UTF-16 character of each Windows-1251 byte, taken once from the code page routines.
std::array<char16_t, 256> BuildCharacterTable() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t point = storage::text::cp1251ToCodePoint(static_cast<char>(byte));
        table[static_cast<std::size_t>(byte)] = static_cast<char16_t>(point);
    }
    return table;
}

}  // namespace

const QCollator& RussianCollator() {
    static const QCollator collator = [] {
        QCollator result(QLocale(QLocale::Russian, QLocale::Russia));
        result.setCaseSensitivity(Qt::CaseInsensitive);
        result.setNumericMode(false);
        return result;
    }();
    return collator;
}

QString CollationText(std::string_view cp1251) {
    static const std::array<char16_t, 256> table = BuildCharacterTable();
    QString text(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        out[i] = QChar(table[static_cast<unsigned char>(cp1251[i])]);
    }
    return text;
}

int CompareRussian(std::string_view a, std::string_view b) {
    return RussianCollator().compare(CollationText(a), CollationText(b));
}

QCollatorSortKey RussianSortKey(std::string_view cp1251) {
    return RussianCollator().sortKey(CollationText(cp1251));
}

std::vector<std::size_t> RussianOrder(const std::vector<std::string>& texts) {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) {
        keys.push_back(RussianSortKey(text));
    }
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = keys[a].compare(keys[b]);
        if (byKey != 0) {
            return byKey < 0;
        }
        return texts[a] < texts[b];
    });
    return order;
}

void SortRussian(std::vector<std::string>& texts) {
    const std::vector<std::size_t> order = RussianOrder(texts);
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    for (std::size_t position : order) {
        sorted.push_back(std::move(texts[position]));
    }
    texts = std::move(sorted);
}

}  // namespace toolkit
