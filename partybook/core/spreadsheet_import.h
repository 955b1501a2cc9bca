#pragma once

#include <string>

// The import step of the start-up: partybook's directory INN.DBF is built from the
// spreadsheet "ИНН.xls" of the working directory when the directories folder has no
// INN.DBF, and its index "inn.mdx" is built when it is missing.
//
// The water users come from the fourth worksheet, read by the rules of sheet_rows.h:
//
//   COLUMN  FIELD   NOTE
//   1       INN     rows with 7 characters or fewer here are passed over
//   2-10    NAME, OKPO, OKPF, OKFS, OKVED, OKONX, OGRN, UADR, FADR
//   11      TIP     kind: "ЮЛ", "ИП", "ФЛ"
//   14      BVU     short name of the administration (administration_code.h)
//   -       ERR     "И" when the INN fails its check (a non-digit fails it), else empty
//
// The table is created with a unique tag IND (of several rows with one INN only the first
// reaches the tag) and built in a work folder inside the directories folder; INN.DBF and
// its index arrive in the directories folder only when the import has finished
// (toolkit/core/import_work_folder.h). An import that fails leaves no INN.DBF behind, so the next
// start with "NEW" tries again. An index built later, when the index file is missing, keeps every
// record (unique option 1). Where the folder's locks do not reach the file server, neither the
// table nor the index is built: the refusal is shown (toolkit/core/folder_locks.h).
namespace partybook {

// The name of the spreadsheet in the working directory.
std::string spreadsheetName();

// Runs the step. `directoriesFolder` ends with a separator (or is empty);
// `workingDirectory` has none. True when INN.DBF and its index are in place; false after
// a failure was shown ("Не найден файл ...", an unreadable workbook, one with fewer than
// four worksheets). Engine errors (storage::DbfError) reach the caller, the work folder
// removed and slot 1 closed.
bool importDirectory(const std::string& directoriesFolder, const std::string& workingDirectory);

}  // namespace partybook
