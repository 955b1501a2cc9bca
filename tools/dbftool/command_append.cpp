/*
 * Appends one record per line of tab-separated text, read from FILE or, without one, from standard
 * input. Each line's columns are converted by TableText into the table's text and set into fields
 * 1, 2, and so on, of a blank record, which is then appended. The table is opened through
 * openWithIndex and closed through closeWithIndex.
 */
#include <fstream>
#include <iostream>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/platform/engine_error.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/indexed_table.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

namespace {

// Every tab starts a new column, so "a\t\tb" gives "a", "", "b", and an empty line gives one empty
// column. Once no tab is left, substr(start, npos) takes the rest of the line.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> columns;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) {
            return columns;
        }
        start = tab + 1;
    }
}

}  // namespace

int runAppend(const Args& args) {
    if (args.empty() || args.size() > 2) {
        throw UsageError{"expects TABLE [FILE]"};
    }
    std::ifstream file;
    if (args.size() == 2) {
        file.open(args[1], std::ios::binary);
        if (!file) {
            throw UsageError{"cannot read " + args[1]};
        }
    }
    std::istream& in = args.size() == 2 ? static_cast<std::istream&>(file) : std::cin;

    storage::DbfHandler table(fromUtf8(args[0]), true, true);
    openWithIndex(table);
    const TableText text(table);
    std::string line;
    std::size_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A CRLF ending leaves '\r' behind, since a file is read in binary mode; it is stripped so
        // it does not end up in the last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto columns = splitTabs(line);
        if (columns.size() > table.fieldCount()) {
            storage::DbfErrorContext context;
            context.file = table.fileName();
            throw storage::DbfError(storage::DbfErrorKind::Argument,
                                    "line " + std::to_string(lineNumber) + " has " +
                                        std::to_string(columns.size()) + " columns, the table " +
                                        std::to_string(table.fieldCount()) + " fields",
                                    context);
        }
        // Blanking first leaves every field beyond the line's columns empty: a two-column line in
        // a five-field table fills fields 1 and 2 only.
        table.blankRecord();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            table.setText(i + 1, text.toTable(columns[i]));
        }
        table.append();
    }
    closeWithIndex(table);
    return kOk;
}

}  // namespace dbftool
