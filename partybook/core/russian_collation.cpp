/*
 * Compares Windows-1251 texts in Russian collation order without regard to case. Each byte is
 * mapped to one UTF-16 character through a table built once, and the two texts are then compared
 * by one shared collator.
 */
#include "partybook/core/russian_collation.h"

#include <array>
#include <string>

#include "storage/text/code_page.h"

namespace partybook {
namespace {

// The UTF-16 character of each Windows-1251 byte, taken once from the code page routines.
std::array<char16_t, 256> buildCharacterTable() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const QString character = QString::fromStdString(
            storage::text::cp1251ToUtf8(std::string(1, static_cast<char>(byte))));
        // A byte the code page routines give no character for becomes '?', so every byte still
        // yields exactly one character.
        table[static_cast<std::size_t>(byte)] =
            character.isEmpty() ? u'?' : character.at(0).unicode();
    }
    return table;
}

}  // namespace

const QCollator& russianCollator() {
    static const QCollator collator = [] {
        QCollator result(QLocale(QLocale::Russian, QLocale::Russia));
        result.setCaseSensitivity(Qt::CaseInsensitive);
        return result;
    }();
    return collator;
}

QString collationText(std::string_view cp1251) {
    static const std::array<char16_t, 256> table = buildCharacterTable();
    // One character per byte, so the text's length equals the byte count.
    QString text(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        out[i] = QChar(table[static_cast<unsigned char>(cp1251[i])]);
    }
    return text;
}

int compareRussian(std::string_view a, std::string_view b) {
    return russianCollator().compare(collationText(a), collationText(b));
}

}  // namespace partybook
