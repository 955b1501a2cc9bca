#include "toolkit/core/table_slots.h"

#include <array>
#include <memory>
#include <set>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dataset/dbf_decimal_separator.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/text_helpers.h"

namespace toolkit {

namespace {

struct TableSlot {
    std::unique_ptr<storage::DbfDataSet> table;
    bool translate = false;
};

struct Slots {
    std::array<TableSlot, kTableSlots + 1> slot;  // [0] unused
    int current = 0;
};

Slots& slots() {
    static Slots all;
    return all;
}

bool validSlot(int n) {
    return n >= 1 && n <= kTableSlots;
}

// The current slot's open table; a DbfError when there is none.
storage::DbfDataSet& currentTable() {
    Slots& all = slots();
    storage::DbfDataSet* table =
        validSlot(all.current) ? all.slot[all.current].table.get() : nullptr;
    if (table == nullptr || !table->Active()) {
        throw storage::DbfError(storage::DbfErrorKind::State,
                                "Cannot perform this operation on a closed dataset");
    }
    return *table;
}

// Whether the open failed only because this user may not write the file, so that a
// read-only open may still serve the lookup.
bool refusedWritesOnly(const storage::DbfError& error, const storage::DbfDataSet& table) {
    return error.kind() == storage::DbfErrorKind::Access && !table.ReadOnly();
}

// Opens `table` again read-only (a reader's locks only); false when that fails too.
bool reopenReadOnly(storage::DbfDataSet& table) {
    try {
        table.Close();
        table.SetReadOnly(true);
        table.Open();
        return true;
    } catch (const storage::DbfError&) {
        return false;
    }
}

// Tells the user once per table and run that the table is read-only for them: they can
// look up and choose, not change.
void noteReadOnlyOnce(const std::string& tablePath) {
    static std::set<std::string> told;
    if (told.insert(tablePath).second) {
        ShowInfo(cp1251("Нет права на запись в таблицу ") + tablePath +
                 cp1251(". Справочник открыт только для просмотра и выбора: изменения в нём "
                        "невозможны."));
    }
}

storage::DbfField& fieldOf(storage::DbfDataSet& table, const std::string& name) {
    storage::DbfField* field = table.FindField(name);
    if (field == nullptr) {
        storage::DbfErrorContext context;
        context.file = table.TablePath();
        throw storage::DbfError(
            storage::DbfErrorKind::NotFound,
            storage::formatMessage("There is no field name %s", {table.TableName() + "->" + name}),
            context);
    }
    return *field;
}

// Byte 29 of the table's header: 0x26 (DOS Cyrillic) or 0 mean translated texts.
// Nothing when the header cannot be read.
std::optional<bool> translatesByHeader(const std::string& path) {
    try {
        auto file = storage::platform::OsFile::openExisting(path, false);
        if (!file.tryClaimOpenMode(storage::platform::OpenShare::Shared)) {
            return std::nullopt;
        }
        unsigned char header[32];
        if (file.readAt(0, header, sizeof header) != sizeof header) {
            return std::nullopt;
        }
        return header[29] == 0x26 || header[29] == 0;
    } catch (const storage::DbfError&) {
        return std::nullopt;
    }
}

void handDownSeparator() {
    storage::setDbfDecimalSeparator(decimalSeparator());
}

}  // namespace

int SelectSlot(int n) {
    Slots& all = slots();
    const int previous = all.current;
    all.current = n;
    if (validSlot(n) && all.slot[n].table) {
        all.slot[n].table->SetTranslateASCII(all.slot[n].translate);
    }
    return previous;
}

int currentSlot() {
    return slots().current;
}

bool OpenTable(const std::string& path, const std::string& tag) {
    Slots& all = slots();
    const int n = all.current;
    if (!validSlot(n)) {
        ShowInfo(cp1251("DB01 Неверно указана область ") + std::to_string(n));
        return false;
    }
    TableSlot& slot = all.slot[n];
    if (slot.table) {
        slot.table->Close();  // the old table is closed, never left open unreachable
    }
    slot.table = std::make_unique<storage::DbfDataSet>();
    storage::DbfDataSet& table = *slot.table;
    table.SetUseDeleted(false);
    handDownSeparator();

    const std::string tablePath = tableFileName(path);
    const std::string tagName = TrimText(tag);
    if (!storage::platform::exists(tablePath)) {
        ShowInfo(cp1251("DB02 Нет файла ") + tablePath);
        return false;
    }
    if (const auto translate = translatesByHeader(tablePath)) {
        slot.translate = *translate;
    }
    table.SetTranslateASCII(slot.translate);
    bool refusedWrites = false;  // opened read-only because this user may not write
    try {
        table.SetDatabaseName(folderOf(tablePath));
        table.SetTableName(fileNameOf(tablePath));
        table.SetExclusive(false);
        // where the folder's locks stay on this machine, the tables are only read
        // (folder_locks.h): the engine would refuse to open them for writing
        table.SetReadOnly(!writesAllowedAt(tablePath));
        table.Open();
    } catch (const storage::DbfError& error) {
        if (refusedWritesOnly(error, table) && reopenReadOnly(table)) {
            refusedWrites = true;
        } else {
            std::string text = cp1251("DB03 Ошибка открытия файла ") + std::to_string(n) + ":" +
                               tablePath + "(" + tagName + ")";
            if (error.kind() == storage::DbfErrorKind::Corrupt) {
                // the user learns that waiting will not help: the file itself is damaged
                const std::string damaged = damagedFileText(error);
                text +=
                    "\r\n" + (damaged.empty() ? cp1251("Файл поврежден: ") + tablePath : damaged);
            } else {
                text += "\r\n" + engineErrorText(error);  // the cause: in use, no rights ...
            }
            ShowInfo(text);
            return false;
        }
    }
    const std::string indexPath = indexFileName(tablePath);
    const bool indexExists = storage::platform::exists(indexPath);
    if (!tagName.empty() && !indexExists) {
        ShowInfo(cp1251("DB04 Нет индексного файла ") + indexPath);
        return false;
    }
    if (indexExists) {
        try {
            try {
                table.OpenIndex(indexFileList(indexPath), tagName);
            } catch (const storage::DbfError& error) {
                if (!refusedWritesOnly(error, table) || !reopenReadOnly(table)) {
                    throw;
                }
                refusedWrites = true;  // the index may be read, not written
                table.OpenIndex(indexFileList(indexPath), tagName);
            }
        } catch (const storage::DbfError& error) {
            // a damaged index is named, with the rebuild that mends it, in the same box
            const std::string damaged = damagedFileText(error);
            ShowInfo(cp1251("DB05 Неверный индех: ") + tagName +
                     (damaged.empty() ? std::string() : "\r\n" + damaged));
            return false;
        }
    }
    if (refusedWrites) {
        noteReadOnlyOnce(tablePath);
    }
    return true;
}

bool CloseTable() {
    Slots& all = slots();
    if (!validSlot(all.current)) {
        return true;
    }
    TableSlot& slot = all.slot[all.current];
    if (!slot.table) {
        return true;  // closing what was never opened is not an error
    }
    slot.table->Close();
    if (const auto& failed = slot.table->CloseError()) {
        showEngineError(*failed);  // a header or lock the close could not write or release
    }
    slot.table.reset();
    return true;
}

std::string FieldText(const std::string& name) {
    handDownSeparator();
    storage::DbfDataSet& table = currentTable();
    return fieldOf(table, name).AsString();
}

std::string SetFieldText(const std::string& name, const std::string& text, bool post) {
    handDownSeparator();
    storage::DbfDataSet& table = currentTable();
    storage::DbfField& field = fieldOf(table, name);
    if (post) {
        table.Edit();
    }
    field.SetAsString(text);
    if (post) {
        table.Post();
    }
    return text;
}

bool AppendRow(const std::vector<std::string>& texts, bool post) {
    handDownSeparator();
    storage::DbfDataSet& table = currentTable();
    table.Append();
    if (!texts.empty() && !TrimText(texts[0]).empty()) {
        for (std::size_t i = 0; i < texts.size() && i < table.FieldCount(); ++i) {
            table.Fields(i).SetAsString(texts[i]);
        }
    }
    if (post) {
        table.Post();
    }
    return true;
}

bool DeleteRow() {
    currentTable().Delete();
    return true;
}

bool AtEnd() {
    return currentTable().Eof();
}

bool FirstRow() {
    currentTable().First();
    return true;
}

int SkipRows(int n) {
    storage::DbfDataSet& table = currentTable();
    int moved = 0;
    for (int i = 0; i < n; ++i) {
        table.Next();
        if (table.Eof()) {
            break;
        }
        ++moved;
    }
    for (int i = 0; i < -n; ++i) {
        table.Prior();
        if (table.Bof()) {
            break;
        }
        --moved;
    }
    return moved;
}

bool SeekKey(const std::string& key, bool exact, bool near) {
    return currentTable().Find(key, exact, near);
}

storage::DbfDataSet* slotTable(int n) {
    return validSlot(n) ? slots().slot[n].table.get() : nullptr;
}

bool slotTranslates(int n) {
    return validSlot(n) && slots().slot[n].translate;
}

}  // namespace toolkit
