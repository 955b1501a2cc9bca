// Restructure (MaintainTable mode 4): the table gets a new field list without losing a
// row, whatever fails and wherever the process is killed.
//
// Files (T = X.dbf): I = X.mdx, BT = X_old.dbf, BI = X_old.mdx, N = X_new.dbf (the new
// table while it is filled), J = X_new.job (the journal: "copy" or "switch" on its first
// line, then the tag list). J is written to a side name, flushed and renamed into place,
// so it is always either absent or complete.
//
//   S0  T, I as they were. BT and BI must not exist (a backup of an earlier restructure
//       is never overwritten: the run refuses before touching anything), nor N without J.
//   S1  J = "copy". T is held open exclusively and only read. N is created and the
//       visible rows of T are copied into it, field by field by name (unchanged fields
//       byte for byte); N is flushed, closed, reopened and its row count compared with
//       the rows copied.
//   S2  J = "switch" + tag list. From here N is known to be complete.
//   S3  I renamed to BI (when the table has tags).
//   S4  T renamed to BT (T still held open by us: nobody can open the old table between
//       the copy and the switch and add a row the copy lacks). Where the system renames no
//       file that is open, nor over one (Windows, SMB shares), T and I are closed just
//       before S3 instead: for that moment another program could open the old table, and
//       its open then makes the rename of S3 or S4 fail, which rolls back with T unchanged.
//   S5  N renamed to T. T is the new table with every row; BT the old one.
//   S6  tags built on T under their names and expressions (I is new).
//   S7  J removed. Done; BT and BI stay.
//
// No rename of S3-S5 takes the name of a file that exists (BT and BI are absent by S0, T
// is gone before S5; the journal's side file replaces J, which nobody holds open), N is
// closed after its check, and the index of S6 is built as every rebuilt index
// (table_index_rebuild.h), with no I in its way.
//
// A failure or a kill leaves every row readable under T or BT:
//   in S0-S1   T and I are untouched; the failure removes N and J. A later run finding
//              J = "copy" does the same first.
//   in S2-S3   T is still the old table. A later run (or the failure handler) rolls back:
//              BI back to I, N and J removed.
//   in S4-S6   T or BT holds the old rows and N or T the new ones. A later run (or the
//              failure handler) goes forward: N to T when T is missing, the tags of J
//              built, J removed.
// When the backups are in place and the table already has the requested fields (an
// earlier run, perhaps one completed by this run's recovery, did the work), the run
// reports success without touching anything; with other fields it refuses, as in S0.

#include "toolkit/core/table_restructure.h"

#include <cstring>
#include <optional>
#include <vector>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_table.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_exclusive.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/core/text_helpers.h"

namespace toolkit {

namespace fs = storage::platform;

namespace {

RestructureHook& hook() {
    static RestructureHook value;
    return value;
}

void step(RestructureStep s) {
    if (hook()) {
        hook()(s);
    }
}

struct Journal {
    std::string phase;  // "copy" or "switch"
    std::string tagList;
};

void writeJournal(const RestructureFiles& files, const Journal& journal) {
    const std::string side = files.journal + "~";
    const std::string text = journal.phase + "\n" + journal.tagList + "\n";
    {
        auto file = fs::OsFile::create(side);
        file.writeAt(0, text.data(), text.size());
        file.flush();
    }
    fs::renameFile(side, files.journal);
}

std::optional<Journal> readJournal(const RestructureFiles& files) {
    if (!fs::exists(files.journal)) {
        return std::nullopt;
    }
    auto file = fs::OsFile::openExisting(files.journal, false);
    std::string text(file.size(), '\0');
    text.resize(file.readAt(0, text.data(), text.size()));
    Journal journal;
    const auto lineEnd = text.find('\n');
    journal.phase = text.substr(0, lineEnd);
    if (lineEnd != std::string::npos) {
        const std::string rest = text.substr(lineEnd + 1);
        journal.tagList = rest.substr(0, rest.find('\n'));
    }
    return journal;
}

void removeCopy(const RestructureFiles& files) {
    fs::removeFile(files.newTable);
    fs::removeFile(indexFileName(files.newTable));
    fs::removeFile(files.journal);
}

// The new table and index take the owner and permissions of the files they replace, so
// that every user the old table was open to can still open it.
void adoptOldOwnership(const RestructureFiles& files) {
    fs::copyOwnerAndMode(files.backupTable, files.table);
    if (fs::exists(files.backupIndex)) {
        fs::copyOwnerAndMode(files.backupIndex, files.index);
    }
}

// Brings an interrupted restructure to a state without N and J. True when it completed
// one (the table now has the new fields).
bool recover(const RestructureFiles& files) {
    const std::optional<Journal> journal = readJournal(files);
    if (!journal) {
        return false;
    }
    if (journal->phase != "switch") {
        removeCopy(files);  // S1: T untouched
        return false;
    }
    if (!fs::exists(files.backupTable)) {  // S2-S3: roll back
        if (fs::exists(files.backupIndex) && !fs::exists(files.index)) {
            fs::renameFile(files.backupIndex, files.index);
        }
        removeCopy(files);
        return false;
    }
    if (fs::exists(files.newTable)) {  // S4: go forward
        if (fs::exists(files.table)) {
            throw storage::DbfError(
                storage::DbfErrorKind::State,
                storage::formatMessage("Could not create file %s", {files.table}));
        }
        fs::renameFile(files.newTable, files.table);
    }
    step(RestructureStep::BuildTags);
    buildTagList(files.table, journal->tagList);
    adoptOldOwnership(files);
    step(RestructureStep::RemoveJournal);
    fs::removeFile(files.journal);
    return true;
}

std::string fieldListOf(const std::string& tablePath) {
    std::string list;
    MaintainTable(5, tablePath, list, "", "", true, false);
    return list;
}

// "NAME,T,width,decimals;" items as mode 5 writes them, for comparison.
std::string canonicalFieldList(const std::string& fieldList) {
    std::string list;
    for (int i = 1;; ++i) {
        const std::string item = UpperCyr(FieldOf(fieldList, i, ';'));
        if (item.empty()) {
            break;
        }
        for (int f = 1; f <= 4; ++f) {
            list += TrimText(FieldOf(item, f, ','));
            list += f < 4 ? "," : ";";
        }
    }
    return list;
}

// S1: copies the visible rows of `source` into N; the number copied.
std::uint32_t copyRows(storage::DbfDataSet& source, const RestructureFiles& files) {
    auto target = dataSetFor(files.newTable, true);
    target->SetTranslateASCII(false);
    target->Open();
    // Fields of the same name: a field whose type, width and decimals did not change is
    // copied byte for byte (no rounding through a floating-point value); the others as
    // text, converted to the new width or type.
    std::vector<std::pair<std::size_t, std::size_t>> asText;  // target field, source field
    std::vector<std::pair<const storage::DbfFieldDef*, const storage::DbfFieldDef*>> asBytes;
    for (std::size_t i = 0; i < target->FieldCount(); ++i) {
        const int from = source.FieldDefIndexOf(target->Fields(i).FieldName());
        if (from < 0) {
            continue;
        }
        const auto& to = target->FieldDefs()[i].descriptor;
        const auto& was = source.FieldDefs()[static_cast<std::size_t>(from)].descriptor;
        if (to.type == was.type && to.width == was.width && to.decimals == was.decimals) {
            asBytes.emplace_back(&to, &was);
        } else {
            asText.emplace_back(i, static_cast<std::size_t>(from));
        }
    }
    ProgressCounter progress(cp1251("Реструктуризация ") + files.table, source.RecordCount());
    std::uint32_t copied = 0;
    for (source.First(); !source.Eof(); source.Next()) {
        step(RestructureStep::CopyRow);
        target->Append();
        char* record = target->handler().recordBuffer();
        const char* oldRecord = source.handler().recordBuffer();
        for (const auto& [to, was] : asBytes) {
            std::memcpy(record + to->offset, oldRecord + was->offset, to->width);
        }
        for (const auto& [to, from] : asText) {
            target->Fields(to).SetAsString(source.Fields(from).AsString());
        }
        target->Post();
        ++copied;
        progress.advance(source.RecNo());
    }
    target->handler().flush();
    target->Close();
    return copied;
}

[[noreturn]] void raiseShortCopy(const RestructureFiles& files, std::uint32_t copied,
                                 std::uint32_t found) {
    storage::DbfErrorContext context;
    context.file = files.newTable;
    context.detail = std::to_string(found) + " of " + std::to_string(copied) + " rows";
    throw storage::DbfError(storage::DbfErrorKind::Corrupt,
                            storage::formatMessage("Error on Read of file %s", {files.newTable}),
                            context);
}

void refuse(const std::string& reason) {
    ShowInfo(cp1251("Реструктуризация не выполнена: ") + reason);
}

}  // namespace

void setRestructureHook(RestructureHook value) {
    hook() = std::move(value);
}

RestructureFiles restructureFilesOf(const std::string& tablePath) {
    RestructureFiles files;
    files.table = tablePath;
    files.index = indexFileName(tablePath);
    files.backupTable = backupTableName(tablePath);
    files.backupIndex = backupIndexName(tablePath);
    const std::string base = tablePath.substr(0, tablePath.size() - 4);
    files.newTable = base + "_new.dbf";
    files.journal = base + "_new.job";
    return files;
}

void finishInterruptedRestructure(const std::string& tablePath) {
    recover(restructureFilesOf(tablePath));
}

bool restructureTable(const std::string& tablePath, const std::string& fieldList,
                      const std::string& tag) {
    const RestructureFiles files = restructureFilesOf(tablePath);
    try {
        recover(files);
    } catch (const storage::DbfError& error) {
        refuse(error.what());
        return false;
    }
    for (const std::string& taken : {files.backupTable, files.backupIndex, files.newTable}) {
        if (!fs::exists(taken)) {
            continue;
        }
        // Backups of an earlier restructure are never overwritten. When that restructure
        // already gave the table the requested fields, there is nothing left to do.
        if (taken != files.newTable && fs::exists(files.table) &&
            canonicalFieldList(fieldListOf(files.table)) == canonicalFieldList(fieldList)) {
            step(RestructureStep::Finished);
            return true;
        }
        refuse(cp1251("файл ") + taken + cp1251(" уже есть"));
        return false;
    }

    std::string tagList;
    if (fs::exists(files.index)) {
        std::string list;
        if (!MaintainTable(6, tablePath, list, tag, "", true, false)) {
            return false;
        }
        tagList = list;
    }
    ExclusiveTable source;
    if (!source.open(tablePath, "", tagList)) {
        return false;
    }
    storage::DbfDataSet& old = source.table();
    old.SetTranslateASCII(false);  // bytes are copied as they are, whatever the code page
    old.SetIndexName("");

    try {  // S1
        step(RestructureStep::WriteCopyJournal);
        writeJournal(files, {"copy", tagList});
        step(RestructureStep::CreateNewTable);
        if (!createTableFromList(files.newTable, fieldList, "", "", true, true)) {
            raiseShortCopy(files, 0, 0);
        }
        const std::uint32_t copied = copyRows(old, files);
        step(RestructureStep::CheckCopy);
        storage::DbfTable check(files.newTable, true, false);
        check.open();
        if (check.recordCount() != copied) {
            raiseShortCopy(files, copied, check.recordCount());
        }
        check.close();
        step(RestructureStep::WriteSwitchJournal);
        writeJournal(files, {"switch", tagList});
    } catch (const storage::DbfError& error) {
        source.close();
        try {
            removeCopy(files);
        } catch (const storage::DbfError&) {
            // N and J stay; the next run removes them (T is untouched)
        }
        refuse(error.what());
        return false;
    }

    try {  // S2 -> S5
        if (!fs::renameReplacesOpenFiles(files.table)) {
            source.close();  // see S4
        }
        if (!tagList.empty() && fs::exists(files.index)) {
            step(RestructureStep::MoveIndex);
            fs::renameFile(files.index, files.backupIndex);
        }
        step(RestructureStep::MoveTable);
        fs::renameFile(files.table, files.backupTable);
        step(RestructureStep::PlaceNewTable);
        fs::renameFile(files.newTable, files.table);
        source.close();
        step(RestructureStep::BuildTags);
        buildTagList(files.table, tagList);
        adoptOldOwnership(files);
        step(RestructureStep::RemoveJournal);
        fs::removeFile(files.journal);
    } catch (const storage::DbfError& error) {
        source.close();
        bool completed = false;
        try {
            completed = recover(files);
        } catch (const storage::DbfError&) {
            // the journal stays; the next run finishes or rolls back
        }
        if (!completed) {
            refuse(error.what());
            return false;
        }
    }
    step(RestructureStep::Finished);
    return true;
}

}  // namespace toolkit
