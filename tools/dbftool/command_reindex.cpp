// dbftool reindex TABLE: rebuilds every tag of the table's production index from the
// records, each with its definition as the index states it (key, filter, unique,
// descending), the new index built aside and put in place by one rename
// (toolkit/core/table_index_rebuild.h). The table must not be open anywhere else. When a
// tag cannot be given back as it was (the index cannot be read, a tag's key names a field
// the table no longer has, or the index that the table's header names is missing), nothing
// is changed and the command fails, saying how to give the definitions; messages go to
// standard error, and a failure exits with status 3.
//
// dbftool reindex TABLE --tags-of PROGRAM | --tag DEFINITION...: builds the production
// index of a table that has none, or replaces one whose tags cannot be rebuilt as it
// states them, with the tags the program gives the table or with the tags defined on the
// command line, "NAME:KEY[:unique][:descending][:for=CONDITION]" (one argument each).
// Every definition is tried on an empty index in memory first, so that a bad one is
// reported before anything is written; the index is then built aside and put in place as
// the programs build one, which also marks the table as having a production index (header
// byte 28).

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "toolkit/core/table_exclusive.h"
#include "toolkit/core/table_index_rebuild.h"
#include "toolkit/core/table_names.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/program_tags.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

namespace {

constexpr const char* kExpects =
    "expects TABLE [--tags-of PROGRAM | --tag NAME:KEY[:unique][:descending][:for=COND]...]";

std::string upperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool endsWithWord(const std::string& text, const std::string& word) {
    return text.size() >= word.size() &&
           upperAscii(text.substr(text.size() - word.size())) == upperAscii(word);
}

// "NAME:KEY[:unique][:descending][:for=CONDITION]" (UTF-8). The condition runs to the end,
// and the flags are taken from the end of what precedes it, so a key may hold ':' itself;
// blanks around the name and the key do not count.
toolkit::TagDefinition parseDefinition(const std::string& text) {
    const UsageError bad{"bad tag definition \"" + text +
                         "\": expected NAME:KEY[:unique][:descending][:for=CONDITION]"};
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        throw bad;
    }
    toolkit::TagDefinition tag;
    tag.unique = false;
    tag.name = text.substr(0, colon);
    std::string key = text.substr(colon + 1);
    constexpr std::string_view kCondition = ":FOR=";
    const std::size_t condition = upperAscii(key).find(kCondition);
    if (condition != std::string::npos) {
        tag.forExpression = key.substr(condition + kCondition.size());
        key.resize(condition);
        if (tag.forExpression.empty()) {
            throw bad;
        }
    }
    const std::pair<std::string_view, bool*> flags[] = {{":unique", &tag.unique},
                                                        {":descending", &tag.descending}};
    for (bool more = true; more;) {
        more = false;
        for (const auto& [word, flag] : flags) {
            if (endsWithWord(key, std::string(word))) {
                *flag = true;
                key.resize(key.size() - word.size());
                more = true;
            }
        }
    }
    tag.name = trimmed(tag.name);
    key = trimmed(key);
    if (tag.name.empty() || key.empty()) {
        throw bad;
    }
    tag.name = fromUtf8(tag.name);
    tag.expression = fromUtf8(key);
    tag.forExpression = fromUtf8(tag.forExpression);
    return tag;
}

// The tags `program` gives the table at `tablePath`.
std::vector<toolkit::TagDefinition> tagsOf(const std::string& program,
                                           const std::string& tablePath) {
    const std::string stem = upperAscii(storage::platform::stemOf(tablePath));
    std::vector<toolkit::TagDefinition> tags;
    std::string tables;
    for (const ProgramTag& known : kProgramTags) {
        if (known.program != program) {
            continue;
        }
        const std::string table(known.table);
        if (upperAscii(storage::platform::stemOf(table)) == stem) {
            tags.push_back(
                {std::string(known.name), std::string(known.expression), "", known.unique, false});
        }
        if (tables.find(table) == std::string::npos) {
            tables += (tables.empty() ? "" : ", ") + table;
        }
    }
    if (tables.empty()) {
        throw UsageError{"--tags-of: no program \"" + program + "\" (waterbook or partybook)"};
    }
    if (tags.empty()) {
        throw UsageError{"--tags-of " + program + ": no tags known for " +
                         toUtf8(storage::platform::fileNameOf(tablePath)) + " (" + program +
                         "'s tables: " + tables + ")"};
    }
    return tags;
}

constexpr const char* kGiveDefinitions =
    "give the tags' definitions: dbftool reindex TABLE --tags-of PROGRAM, or --tag "
    "NAME:KEY[:unique][:descending][:for=COND] for each tag (see dbftool --help)";

// Whether the error says that the old index's tags cannot be rebuilt as it states them.
bool tagsCannotBeRebuilt(const storage::DbfError& error) {
    return error.kind() == storage::DbfErrorKind::Corrupt ||
           error.kind() == storage::DbfErrorKind::NotFound ||
           error.kind() == storage::DbfErrorKind::Argument;
}

std::string described(const storage::DbfError& error) {
    std::string text = toUtf8(error.what());
    if (!error.context().detail.empty()) {
        text += " (" + toUtf8(error.context().detail) + ")";
    }
    return text;
}

// Runs `work` on the table at `tablePath`, opened exclusively.
template <class Work>
int withTable(const std::string& tablePath, Work work) {
    auto table = toolkit::dataSetFor(tablePath, true);
    table->Open();
    int status = kOk;
    try {
        status = work(*table);
    } catch (...) {
        table->Close();
        throw;
    }
    table->Close();
    return status;
}

// The tags of the production index as it states them, tried against the table's fields;
// the error when they cannot be rebuilt so.
std::optional<storage::DbfError> rebuildRefusal(storage::DbfDataSet& table,
                                                const std::string& indexPath) {
    try {
        toolkit::tryTagDefinitions(table, indexPath,
                                   toolkit::indexTagDefinitions(table, indexPath));
    } catch (const storage::DbfError& error) {
        if (!tagsCannotBeRebuilt(error)) {
            throw;
        }
        return error;
    }
    return std::nullopt;
}

// The production index built anew with `tags`, in place of a missing one or of one whose
// tags cannot be rebuilt as it states them.
int buildIndex(const std::string& tablePath, const std::vector<toolkit::TagDefinition>& tags) {
    return withTable(tablePath, [&](storage::DbfDataSet& table) {
        const std::string indexPath = toolkit::indexFileName(tablePath);
        if (storage::platform::exists(indexPath) && !rebuildRefusal(table, indexPath)) {
            throw UsageError{"the index exists (" + toUtf8(indexPath) +
                             "); its tags are rebuilt as they are: leave out --tags-of and --tag"};
        }
        toolkit::tryTagDefinitions(table, indexPath, tags);
        return toolkit::replaceProductionIndex(table, tablePath, tags,
                                               [](const toolkit::TagDefinition&) { return false; })
                   ? kOk
                   : kEngine;
    });
}

// Every tag rebuilt as the production index states it, or nothing changed.
int rebuildIndex(const std::string& tablePath) {
    return withTable(tablePath, [&](storage::DbfDataSet& table) {
        const std::string indexPath = toolkit::indexFileName(tablePath);
        const bool indexExists = storage::platform::exists(indexPath);
        std::optional<storage::DbfError> refusal;
        try {
            if (indexExists) {
                refusal = rebuildRefusal(table, indexPath);
            }
            if (!refusal && toolkit::rebuildProductionIndex(table, tablePath)) {
                return kOk;
            }
        } catch (const storage::DbfError& error) {
            if (error.kind() != storage::DbfErrorKind::NotFound || indexExists) {
                throw;
            }
            refusal = error;  // the index that the table's header names is missing
        }
        if (refusal) {
            std::cerr << described(*refusal) << "\n"
                      << "dbftool reindex: nothing changed: the tags of " << toUtf8(indexPath)
                      << " cannot be rebuilt as the index states them; " << kGiveDefinitions
                      << "\n";
            return kEngine;
        }
        if (indexExists) {
            std::cerr << "dbftool reindex: " << toUtf8(indexPath)
                      << " has no tags: nothing rebuilt\n";
        } else {
            std::cerr << "dbftool reindex: " << toUtf8(tablePath) << " has no production index ("
                      << toUtf8(indexPath)
                      << "): nothing rebuilt; build one with --tags-of PROGRAM or --tag NAME:KEY\n";
        }
        return kOk;
    });
}

}  // namespace

int runReindex(const Args& args) {
    Args words;
    std::vector<toolkit::TagDefinition> tags;
    std::optional<std::string> program;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--tag" && args[i] != "--tags-of") {
            words.push_back(args[i]);
            continue;
        }
        if (i + 1 == args.size()) {
            throw UsageError{args[i] + " needs a value"};
        }
        if (args[i] == "--tags-of") {
            if (program) {
                throw UsageError{"--tags-of is given twice"};
            }
            program = args[++i];
            continue;
        }
        tags.push_back(parseDefinition(args[++i]));
        for (std::size_t t = 0; t + 1 < tags.size(); ++t) {
            if (upperAscii(tags[t].name) == upperAscii(tags.back().name)) {
                throw UsageError{"tag " + toUtf8(tags.back().name) + " is given twice"};
            }
        }
    }
    if (words.size() != 1) {
        throw UsageError{kExpects};
    }
    if (program && !tags.empty()) {
        throw UsageError{"--tags-of and --tag do not go together"};
    }
    const std::string tablePath = toolkit::tableFileName(fromUtf8(words[0]));
    if (program) {
        tags = tagsOf(*program, tablePath);
    }
    return tags.empty() ? rebuildIndex(tablePath) : buildIndex(tablePath, tags);
}

}  // namespace dbftool
