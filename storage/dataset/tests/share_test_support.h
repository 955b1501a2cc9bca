#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_field_codec.h"
#include "storage/dbf/dbf_table.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/mdx/mdx_tag.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/support/share_mount.h"
#include "storage/tests/support/temp_folder.h"

// What the dataset tests on a share have in common: the share mounted in one of its
// configurations, a table of the shape the programs keep (with its production index), the
// names in the server's folder, and the check of a table and its index as the server holds
// them.
//
// The table, W.DBF by default:
//
//   FIELD  TYPE  WIDTH  WHAT
//   ID     C     10     the key: a letter for the writer and six digits ("A000123")
//   NUM    N     9      the number of the row
//   NAME   C     30     "<ID> v<version>" plus Cyrillic letters, rewritten in place
//
// and its production index W.mdx with tag IND on ID (unique).
namespace sharetest {

using storagetest::ShareConfiguration;
using storagetest::ShareMount;
using Side = ShareMount::Side;
namespace fs = std::filesystem;

inline std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// An engine error with everything its context tells: for the failure message of a test.
inline std::string describe(const storage::DbfError& error) {
    const storage::DbfErrorContext& c = error.context();
    std::string text = error.what();
    text += " [kind " + std::to_string(static_cast<int>(error.kind()));
    if (c.systemError != 0) {
        text += ", errno " + std::to_string(c.systemError);
    }
    if (c.offset != 0) {
        text += ", offset " + std::to_string(c.offset);
    }
    if (c.record != 0) {
        text += ", record " + std::to_string(c.record);
    }
    if (c.page != 0) {
        text += ", page " + std::to_string(c.page);
    }
    if (!c.detail.empty()) {
        text += ", " + c.detail;
    }
    return text + "]";
}

// The configurations whose mounts carry byte-range locks to the server: where sharing is
// allowed.
inline std::vector<ShareConfiguration> lockingConfigurations() {
    std::vector<ShareConfiguration> found;
    for (const ShareConfiguration& configuration : storagetest::shareConfigurations()) {
        if (configuration.options.find("locks=local") == std::string::npos) {
            found.push_back(configuration);
        }
    }
    return found;
}

// Seconds a mount of the configuration keeps attributes ("attr_timeout=N"; sharefs's
// default of 1 when not given).
inline double attributeTimeout(const ShareConfiguration& configuration) {
    const std::string key = "attr_timeout=";
    const std::size_t at = configuration.options.find(key);
    return at == std::string::npos ? 1.0 : std::stod(configuration.options.substr(at + key.size()));
}

// Whether the configuration's server refuses to rename over a file that is open (SMB).
inline bool refusesRenamesOverOpenFiles(const ShareConfiguration& configuration) {
    return configuration.options.find("rename=refuse_open") != std::string::npos;
}

inline const std::vector<storage::DbfNewField>& tableFields() {
    static const std::vector<storage::DbfNewField> fields = {
        {"ID", 'C', 10, 0}, {"NUM", 'N', 9, 0}, {"NAME", 'C', 30, 0}};
    return fields;
}

inline std::string idOf(char who, int n) {
    char id[16];
    std::snprintf(id, sizeof id, "%c%06d", who, n);
    return id;
}

// The NAME of the row `id` after `version` rewrites ("Запись" in Windows-1251 at the end).
inline std::string nameOf(const std::string& id, int version) {
    return id + " v" + std::to_string(version) + " \xC7\xE0\xEF\xE8\xF1\xFC";
}

// A closed dataset on folder/table, as the programs set one up (texts as stored).
inline std::unique_ptr<storage::DbfDataSet> dataSet(const std::string& folder,
                                                    const std::string& table = "W.DBF") {
    auto set = std::make_unique<storage::DbfDataSet>();
    set->SetDatabaseName(folder);
    set->SetTableName(table);
    set->SetTranslateASCII(false);
    return set;
}

// The dataset opened shared with its production index, in the order of tag IND.
inline std::unique_ptr<storage::DbfDataSet> openIndexed(const std::string& folder,
                                                        const std::string& table = "W.DBF") {
    auto set = dataSet(folder, table);
    set->Open();
    set->OpenIndex(fs::path(table).stem().string() + ".mdx", "IND");
    return set;
}

struct Row {
    std::string id;
    int version = 0;
    bool deleted = false;
};

// Appends the row at the end of the open dataset.
inline void appendRow(storage::DbfDataSet& set, const Row& row) {
    set.Append();
    set.Fields(0).SetAsString(row.id);
    set.Fields(1).SetAsString(std::to_string(std::stoi(row.id.substr(1))));
    set.Fields(2).SetAsString(nameOf(row.id, row.version));
    set.Post();
}

// Makes folder/table with `rows` (those marked deleted deleted) and tag IND in its
// production index.
inline void makeTable(const std::string& folder, const std::vector<Row>& rows,
                      const std::string& table = "W.DBF") {
    storage::DbfTableBuilder::create(folder + "/" + table, tableFields());
    auto set = dataSet(folder, table);
    set->SetExclusive(true);
    set->Open();
    for (const Row& row : rows) {
        appendRow(*set, row);
    }
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (rows[n].deleted) {
            set->handler().go(static_cast<std::int32_t>(n + 1));
            set->handler().markDeleted();
        }
    }
    set->CreateTag(fs::path(table).stem().string() + ".mdx", "IND", "ID", "", 0, 0);
}

// Whether the current record of `set` is the row `id` as its version `version` has it:
// every field.
inline bool holdsRow(storage::DbfDataSet& set, const std::string& id, int version) {
    return set.Fields(0).AsString() == id &&
           set.Fields(1).AsString() == std::to_string(std::stoi(id.substr(1))) &&
           set.Fields(2).AsString() == nameOf(id, version);
}

// The names in a folder.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The work files of pack and index rebuilds ("_...") and files moved aside by a replace
// ("~...") in a folder.
inline std::set<std::string> workFilesIn(const std::string& folder) {
    std::set<std::string> found;
    for (const std::string& name : namesIn(folder)) {
        if (name[0] == '_' || name[0] == '~') {
            found.insert(name);
        }
    }
    return found;
}

// Waits until the server holds no file of `share` open any more: it lets go of a program's
// files when the program's mount has released them, a moment after the program closed them
// or was killed. False after 30 s.
inline bool waitUntilReleased(const ShareMount& share) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!share.openOnServer().empty()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A table and its production index as a check finds them.
struct TableState {
    bool filesThere = false;        // the table and its index both
    std::uint32_t recordCount = 0;  // the count the table's header gives
    // Every record, deleted ones included: its ID and the version its NAME says (-1 when
    // the fields are not those of a row as written), and its deletion mark.
    std::vector<std::pair<std::string, int>> records;
    std::vector<bool> deleted;
    std::size_t tags = 0;
    std::vector<std::string> problems;  // of the files, the records' fields and the index
};

// The most problems a check lists (a table and an index that do not belong together have one
// for every record).
constexpr std::size_t kProblemsShown = 12;

// Reads the table at `path` as it is, and checks its production index: every tag's tree,
// and every tag against the records (each live record's key there once, no entry for a
// record that does not give its key). A missing table or index is a problem. Nothing is
// tidied or put back on the way (the table is opened without the handler, which would).
inline TableState checkTable(const std::string& path) {
    TableState state;
    const std::string indexPath = storage::mdx::productionIndexPath(path);
    for (const std::string& file : {path, indexPath}) {
        if (!fs::exists(file)) {
            state.problems.push_back("no file " + file);
        }
    }
    if (!state.problems.empty()) {
        return state;
    }
    state.filesThere = true;
    storage::DbfTable table(path, true, false);
    table.open();
    state.recordCount = table.recordCount();
    const auto& fields = table.fields();
    std::vector<char> record(table.recordLength());
    for (std::uint32_t n = 1; n <= table.recordCount(); ++n) {
        table.readRecordAt(n, record.data());
        const std::string id(storage::dbfFieldText(record.data(), fields[0]));
        const std::string number(storage::dbfFieldText(record.data(), fields[1]));
        const std::string name(storage::dbfFieldText(record.data(), fields[2]));
        int version = -1;
        const std::string prefix = id + " v";
        if (id.size() == 7 && id.find_first_not_of("0123456789", 1) == std::string::npos &&
            name.rfind(prefix, 0) == 0 && number == std::to_string(std::stoi(id.substr(1)))) {
            const int given = std::atoi(name.c_str() + prefix.size());
            version = name == nameOf(id, given) ? given : -1;
        }
        if (version < 0) {
            state.problems.push_back("record " + std::to_string(n) + " holds '" + id + "', '" +
                                     number + "', '" + name + "': not a row as written");
        }
        state.records.emplace_back(id, version);
        state.deleted.push_back(record[0] != ' ');
    }
    const storage::DbfRecordScan everyRecord = [&](const storage::DbfRecordVisitor& visit) {
        for (std::uint32_t n = 1; n <= table.recordCount(); ++n) {
            table.readRecordAt(n, record.data());
            visit(n, record.data());
        }
    };
    auto index = storage::mdx::MdxIndex::open(indexPath, storage::mdx::indexOptionsFor(table));
    state.tags = index->tagCount();
    for (std::size_t t = 0; t < index->tagCount(); ++t) {
        storage::mdx::MdxTag& tag = index->tagAt(t);
        for (const std::string& problem : storage::mdx::checkTagTree(tag)) {
            state.problems.push_back("tag " + tag.name() + ": " + problem);
        }
        for (const std::string& problem :
             storage::mdx::checkTagRecords(tag, everyRecord, table.recordCount())) {
            state.problems.push_back("tag " + tag.name() + ": " + problem);
        }
    }
    index->close();
    if (state.problems.size() > kProblemsShown) {
        const std::size_t more = state.problems.size() - kProblemsShown;
        state.problems.resize(kProblemsShown);
        state.problems.push_back("... and " + std::to_string(more) + " more problems");
    }
    return state;
}

// A test in one share configuration: the share mounted for the test alone.
class ShareTest : public ::testing::TestWithParam<ShareConfiguration> {
  protected:
    void SetUp() override {
        if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        share_ = std::make_unique<ShareMount>(GetParam().options);
    }

    ShareMount& share() { return *share_; }
    // A folder of this machine for what the processes of a test tell each other.
    const storagetest::TempFolder& signals() const { return signals_; }

  private:
    storagetest::TempFolder signals_{"signals"};
    std::unique_ptr<ShareMount> share_;
};

// The configuration's name beside each test, for ValuesIn(lockingConfigurations()).
inline std::string configurationName(const ::testing::TestParamInfo<ShareConfiguration>& info) {
    return info.param.name;
}

}  // namespace sharetest
