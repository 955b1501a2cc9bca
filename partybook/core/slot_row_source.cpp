#include "partybook/core/slot_row_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "storage/dataset/dbf_data_set.h"
#include "storage/text/code_page.h"
#include "toolkit/core/table_slots.h"

namespace partybook {
namespace {

constexpr std::uint64_t kBlankWord = 0x2020202020202020ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The text without its trailing blanks, looked at eight bytes at a time: character fields
// are mostly padding.
std::string_view withoutTrailingBlanks(std::string_view text) {
    std::size_t size = text.size();
    while (size >= 8 && wordAt(text.data() + size - 8) == kBlankWord) {
        size -= 8;
    }
    while (size > 0 && text[size - 1] == ' ') {
        --size;
    }
    return text.substr(0, size);
}

// DOS Cyrillic to Windows-1251, byte by byte as the engine converts texts.
struct WindowsBytes {
    std::array<char, 256> of{};
    bool asciiKept = true;  // the bytes below 0x80 stay as they are
};

const WindowsBytes& windowsBytes() {
    static const WindowsBytes table = [] {
        WindowsBytes bytes;
        for (std::size_t i = 0; i < bytes.of.size(); ++i) {
            bytes.of[i] = static_cast<char>(i);
        }
        storage::text::cp866ToCp1251InPlace(bytes.of.data(), bytes.of.size());
        for (std::size_t i = 0; i < 0x80; ++i) {
            bytes.asciiKept = bytes.asciiKept && bytes.of[i] == static_cast<char>(i);
        }
        return bytes;
    }();
    return table;
}

// Writes the DOS Cyrillic `text` in Windows-1251 to `out` (room for its size); eight
// bytes without a high bit are copied as they are.
void putWindows(std::string_view text, char* out) {
    const WindowsBytes& windows = windowsBytes();
    std::size_t i = 0;
    if (windows.asciiKept) {
        for (; i + 8 <= text.size(); i += 8) {
            const std::uint64_t word = wordAt(text.data() + i);
            if ((word & kHighBits) == 0) {
                std::memcpy(out + i, &word, sizeof word);
                continue;
            }
            for (std::size_t j = i; j < i + 8; ++j) {
                out[j] = windows.of[static_cast<unsigned char>(text[j])];
            }
        }
    }
    for (; i < text.size(); ++i) {
        out[i] = windows.of[static_cast<unsigned char>(text[i])];
    }
}

}  // namespace

storage::DbfDataSet* SlotRowSource::table() const {
    toolkit::SelectSlot(slot_);
    storage::DbfDataSet* table = toolkit::slotTable(slot_);
    if (table == nullptr || !table->Active()) {
        positionsOf_ = nullptr;
        return nullptr;
    }
    if (positionsOf_ != table) {
        const auto& fields = waterUserFields();
        for (std::size_t i = 0; i < kFields; ++i) {
            positions_[i] = table->FieldDefIndexOf(std::string(fields[i].name));
            places_[i] = {};
            if (positions_[i] >= 0) {
                const auto& definition =
                    table->FieldDefs()[static_cast<std::size_t>(positions_[i])];
                places_[i].offset = definition.descriptor.offset;
                places_[i].width = definition.descriptor.width;
                places_[i].character = definition.kind == storage::DbfFieldKind::Text &&
                                       definition.descriptor.type == 'C';
            }
        }
        positionsOf_ = table;
    }
    return table;
}

void SlotRowSource::first() {
    positionsOf_ = nullptr;  // the slot may hold another table than at the last walk
    table();
    toolkit::FirstRow();
}

void SlotRowSource::next() {
    toolkit::SelectSlot(slot_);
    toolkit::SkipRows(1);
}

bool SlotRowSource::atEnd() const {
    toolkit::SelectSlot(slot_);
    return toolkit::AtEnd();
}

std::string SlotRowSource::fieldText(std::string_view field) const {
    if (storage::DbfDataSet* open = table()) {
        const auto& fields = waterUserFields();
        for (std::size_t i = 0; i < kFields; ++i) {
            if (fields[i].name == field && positions_[i] >= 0) {
                return open->Fields(static_cast<std::size_t>(positions_[i])).AsString();
            }
        }
    }
    return toolkit::FieldText(std::string(field));  // reports a closed table or no field
}

WaterUser SlotRowSource::record() const {
    storage::DbfDataSet* open = table();
    if (open == nullptr) {
        return RowSource::record();  // reports the closed table
    }
    WaterUser user;
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < kFields; ++i) {
        user.*fields[i].member =
            positions_[i] >= 0 ? open->Fields(static_cast<std::size_t>(positions_[i])).AsString()
                               : toolkit::FieldText(std::string(fields[i].name));
    }
    return user;
}

RecordTexts SlotRowSource::recordTexts() const {
    storage::DbfDataSet* open = table();
    if (open == nullptr) {
        return RowSource::recordTexts();  // reports the closed table
    }
    const char* image = open->handler().recordBuffer();
    const bool translate = open->TranslateASCII();
    std::array<std::size_t, kFields> ends{};
    std::size_t used = 0;
    // Appends a text to the buffer, from DOS Cyrillic when `dos`.
    const auto put = [&](std::string_view text, bool dos) {
        if (texts_.size() < used + text.size()) {
            texts_.resize(2 * (used + text.size()));
        }
        if (dos) {
            putWindows(text, texts_.data() + used);
        } else {
            std::copy(text.begin(), text.end(), texts_.begin() + static_cast<std::ptrdiff_t>(used));
        }
        used += text.size();
    };
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < kFields; ++i) {
        if (places_[i].character) {
            // as the dataset reads a character field: the stored bytes without trailing blanks
            put(withoutTrailingBlanks({image + places_[i].offset, places_[i].width}), translate);
        } else if (positions_[i] >= 0) {
            put(open->Fields(static_cast<std::size_t>(positions_[i])).AsString(), false);
        } else {
            put(toolkit::FieldText(std::string(fields[i].name)), false);  // reports the field
        }
        ends[i] = used;
    }
    RecordTexts texts;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < kFields; ++i) {
        texts[i] = std::string_view(texts_).substr(begin, ends[i] - begin);
        begin = ends[i];
    }
    return texts;
}

bool SlotRowSource::seekKey(std::string_view key) {
    positionsOf_ = nullptr;
    table();
    return toolkit::SeekKey(std::string(key), false, true);
}

}  // namespace partybook
