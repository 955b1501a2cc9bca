// The handler's field accessors: the field codec over the current record image.
#include "storage/dbf/dbf_handler.h"

namespace storage {

// Field numbers count from 1, so a 0 from fieldNumber means the name is unknown; the error names
// the file, the name and the current record.
std::size_t DbfHandler::requireField(std::string_view name) const {
    const std::size_t number = fieldNumber(name);
    if (number == 0) {
        raiseNoDbfField(fileName(), name, recordNumber());
    }
    return number;
}

void DbfHandler::raiseNoField(std::size_t number) const {
    raiseNoDbfField(fileName(), std::to_string(number), recordNumber());
}

// The view points into the record buffer, padding and all, and its contents change whenever that
// buffer is overwritten.
std::string_view DbfHandler::rawText(std::size_t number) const {
    const DbfFieldDef& def = field(number);
    return {recordBuffer() + def.offset, def.width};
}

double DbfHandler::number(std::size_t number) const {
    return decodeDbfNumberField(recordBuffer(), field(number), fieldSite());
}

std::optional<DbfDate> DbfHandler::date(std::size_t number) const {
    return decodeDbfDate(recordBuffer(), field(number), fieldSite());
}

bool DbfHandler::logical(std::size_t number) const {
    return decodeDbfLogical(recordBuffer(), field(number));
}

// Each setter encodes into the record buffer and then marks the field; the change marks count from
// 0, field numbers from 1.
void DbfHandler::setText(std::size_t number, std::string_view text) {
    encodeDbfText(recordBuffer(), field(number), text, fieldSite());
    markFieldChanged(number - 1);
}

void DbfHandler::setNumber(std::size_t number, double value) {
    encodeDbfNumber(recordBuffer(), field(number), value, fieldSite());
    markFieldChanged(number - 1);
}

void DbfHandler::setDate(std::size_t number, const std::optional<DbfDate>& date) {
    encodeDbfDate(recordBuffer(), field(number), date, fieldSite());
    markFieldChanged(number - 1);
}

void DbfHandler::setLogical(std::size_t number, bool value) {
    encodeDbfLogical(recordBuffer(), field(number), value, fieldSite());
    markFieldChanged(number - 1);
}

// After the whole image is blanked, every field is marked changed, indices 0 to fieldCount() - 1.
void DbfHandler::blankRecord() {
    blankDbfRecord(recordBuffer(), layout());
    for (std::size_t i = 0; i < fieldCount(); ++i) {
        markFieldChanged(i);
    }
}

// Record number 0 means no current record, which is raised as a bad record number. When byte 0
// already holds the flag nothing is written; otherwise the whole current image is written back
// with replace.
void DbfHandler::setDeletionFlag(char flag) {
    if (recordNumber() == 0) {
        table_.raiseRecordNumber(0);
    }
    if (recordBuffer()[0] == flag) {
        return;
    }
    recordBuffer()[0] = flag;
    replace(static_cast<std::int32_t>(recordNumber()));
}

void DbfHandler::markDeleted() {
    setDeletionFlag('*');
}

void DbfHandler::recall() {
    setDeletionFlag(' ');
}

}  // namespace storage
