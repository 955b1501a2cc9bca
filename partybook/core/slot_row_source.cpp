#include "partybook/core/slot_row_source.h"

#include <algorithm>

#include "storage/dataset/dbf_data_set.h"
#include "storage/text/code_page.h"
#include "toolkit/core/table_slots.h"

namespace partybook {
namespace {

// The Windows-1251 byte of each DOS Cyrillic byte, as the engine converts them.
const std::array<char, 256>& windowsBytes() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i);
        }
        storage::text::cp866ToCp1251InPlace(bytes.data(), bytes.size());
        return bytes;
    }();
    return table;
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
    const storage::DbfHandler& image = open->handler();
    const bool translate = open->TranslateASCII();
    std::array<std::size_t, kFields> ends{};
    std::size_t used = 0;
    // Appends a text to the buffer, from DOS Cyrillic when `dos`.
    const auto put = [&](std::string_view text, bool dos) {
        if (texts_.size() < used + text.size()) {
            texts_.resize(2 * (used + text.size()));
        }
        char* out = texts_.data() + used;
        if (dos) {
            const std::array<char, 256>& windows = windowsBytes();
            for (const char byte : text) {
                *out++ = windows[static_cast<unsigned char>(byte)];
            }
        } else {
            std::copy(text.begin(), text.end(), out);
        }
        used += text.size();
    };
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < kFields; ++i) {
        if (positions_[i] < 0) {
            put(toolkit::FieldText(std::string(fields[i].name)), false);  // reports the field
        } else {
            const auto position = static_cast<std::size_t>(positions_[i]);
            const storage::DbfFieldDefinition& definition = open->FieldDefs()[position];
            if (definition.kind == storage::DbfFieldKind::Text) {
                put(image.textView(definition.number), translate);
            } else {
                put(open->Fields(position).AsString(), false);
            }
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
