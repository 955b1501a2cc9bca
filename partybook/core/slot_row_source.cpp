#include "partybook/core/slot_row_source.h"

#include <algorithm>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_field_codec.h"
#include "storage/text/code_page.h"
#include "toolkit/core/table_slots.h"

namespace partybook {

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
                places_[i].descriptor = definition.descriptor;
                places_[i].character = definition.kind == storage::DbfFieldKind::Text &&
                                       definition.descriptor.type == 'C';
            }
        }
        allCharacter_ = std::all_of(places_.begin(), places_.end(),
                                    [](const FieldPlace& place) { return place.character; });
        if (allCharacter_ && texts_.size() < table->handler().recordLength()) {
            texts_.resize(table->handler().recordLength());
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

const char* SlotRowSource::image(storage::DbfDataSet& open) const {
    return visited_ != nullptr ? visited_ : open.handler().recordBuffer();
}

std::string SlotRowSource::characterText(storage::DbfDataSet& open, std::size_t field) const {
    std::string text(storage::dbfFieldText(image(open), places_[field].descriptor));
    if (open.TranslateASCII()) {
        storage::text::cp866ToCp1251InPlace(text.data(), text.size());
    }
    return text;
}

std::string SlotRowSource::fieldText(std::string_view field) const {
    if (storage::DbfDataSet* open = table()) {
        const auto& fields = waterUserFields();
        for (std::size_t i = 0; i < kFields; ++i) {
            if (fields[i].name == field && places_[i].character) {
                return characterText(*open, i);
            }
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
    const char* record = image(*open);
    const bool translate = open->TranslateASCII();
    std::array<std::size_t, kFields> ends{};
    std::size_t used = 0;
    // A list of character fields only (the buffer is then as long as a record) is
    // converted in one pass at the end; otherwise each character field as it is copied.
    const bool convertTogether = translate && allCharacter_;
    // Appends a text to the buffer, from DOS Cyrillic when `dos`.
    const auto put = [&](std::string_view text, bool dos) {
        if (texts_.size() < used + text.size()) {
            texts_.resize(2 * (used + text.size()));
        }
        std::copy(text.begin(), text.end(), texts_.data() + used);
        if (dos && !convertTogether) {
            storage::text::cp866ToCp1251InPlace(texts_.data() + used, text.size());
        }
        used += text.size();
    };
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < kFields; ++i) {
        if (places_[i].character) {
            // as the dataset reads a character field: the stored bytes without trailing blanks
            put(storage::dbfFieldText(record, places_[i].descriptor), translate);
        } else if (positions_[i] >= 0) {
            put(open->Fields(static_cast<std::size_t>(positions_[i])).AsString(), false);
        } else {
            put(toolkit::FieldText(std::string(fields[i].name)), false);  // reports the field
        }
        ends[i] = used;
    }
    if (convertTogether) {
        storage::text::cp866ToCp1251InPlace(texts_.data(), used);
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

std::size_t SlotRowSource::visitInOrder(const std::function<void(std::size_t place)>& visit) {
    positionsOf_ = nullptr;  // the slot may hold another table than at the last walk
    storage::DbfDataSet* open = table();
    if (open == nullptr || !allCharacter_) {
        return RowSource::visitInOrder(visit);  // a field read otherwise: the walk
    }
    struct Visiting {
        const char*& image;
        ~Visiting() { image = nullptr; }
    } visiting{visited_};
    const std::uint32_t places =
        open->scanInOrder([&](std::uint32_t place, std::uint32_t, const char* record) {
            visited_ = record;
            visit(place);
        });
    // No place while the table holds records: the scan found the table or its index replaced
    // at each of its attempts and read nothing.
    if (places == 0 && !open->Eof()) {
        throw OrderedReadGaveUp();
    }
    return places;
}

}  // namespace partybook
