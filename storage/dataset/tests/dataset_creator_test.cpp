// DbfTableCreator, DbfDirectTable and the folder aliases of DatabaseName.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dataset_test_support.h"
#include "storage/dataset/dbf_aliases.h"
#include "storage/dataset/dbf_direct_table.h"
#include "storage/dataset/dbf_table_creator.h"
#include "storage/platform/engine_error.h"

#ifdef _WIN32
#include <windows.h>

// The C runtime of Windows sets and clears variables of the environment by other names.
inline int setenv(const char* name, const char* value, int) {
    // The third argument of setenv is ignored: the value is always overwritten.
    return _putenv_s(name, value);
}
inline int unsetenv(const char* name) {
    // Setting a variable to an empty value through _putenv_s removes it from the environment.
    return _putenv_s(name, "");
}
// The variable naming the user's folder of application settings.
constexpr const char* kConfigVariable = "APPDATA";
constexpr char kSeparator = '\\';
#else
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
constexpr char kSeparator = '/';
#endif

namespace {

using datasettest::dataSet;
using datasettest::TempDir;

TEST(TableCreator, FieldListRules) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool valid;
    };
    // The accepted list shows that names are upper-cased ("rus" becomes "RUS") and that the type
    // letter is accepted in lower case ("n").
    const Case cases[] = {
        {"good lines", {"ID;C;23;0", "rus;n;8;2"}, true},
        {"same name after upper-casing", {"ID;C;23;0", "id;N;5;0"}, false},
        {"two type letters", {"ID;CC;23;0"}, false},
        {"no decimals", {"ID;C;23"}, false},
        {"no separator after the name", {"IDC230"}, false},
        {"width not a number", {"ID;C;x;0"}, false},
        {"empty list", {}, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so checking for a missing NEW.DBF after a rejection is
        // not affected by earlier cases.
        TempDir dir;
        auto table = dataSet(dir, "NEW.DBF");
        storage::DbfTableCreator creator;
        creator.CreateFields = c.lines;
        creator.DBFTable = table.get();
        creator.DBFType = storage::DbfTableType::DBaseIII;
        if (c.valid) {
            EXPECT_TRUE(creator.CreateTable()) << c.name;
            EXPECT_TRUE(table->Active()) << c.name << ": the new table is opened";
            ASSERT_EQ(table->FieldDefs().size(), 2u) << c.name;
            EXPECT_EQ(table->FieldDefs()[1].name(), "RUS") << c.name;
            EXPECT_EQ(table->FieldDefs()[1].descriptor.decimals, 2) << c.name;
            continue;
        }
        // Every malformed list must throw the same message and leave no table file behind.
        try {
            creator.CreateTable();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const storage::DbfError& error) {
            EXPECT_STREQ(error.what(), "Field list is invalid") << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("NEW.DBF"))) << c.name;
    }
}

TEST(TableCreator, ExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    TempDir dir;
    auto table = dataSet(dir, "OLD.DBF");
    storage::DbfTableCreator creator;
    creator.CreateFields = {"ID;C;5;0"};
    creator.DBFTable = table.get();
    { std::ofstream(dir.file("OLD.DBF")) << "precious"; }
    std::vector<std::string> questions;
    creator.OnOverwrite = [&](const std::string& question) {
        questions.push_back(question);
        return false;
    };
    // A refused overwrite returns false rather than throwing, and the question is asked exactly
    // once.
    EXPECT_FALSE(creator.CreateTable());
    EXPECT_EQ(datasettest::readText(dir.file("OLD.DBF")), "precious");
    EXPECT_EQ(questions, std::vector<std::string>{"Table exists.  Do you want to overwrite?"});
    creator.OnOverwrite = [](const std::string&) { return true; };
    EXPECT_TRUE(creator.CreateTable());
    EXPECT_EQ(table->FieldCount(), 1u);
    // The previous successful CreateTable left the table open, which makes another creation fail.
    try {
        creator.CreateTable();
        ADD_FAILURE() << "an open table was accepted";
    } catch (const storage::DbfError& error) {
        EXPECT_STREQ(error.what(), "Cannot perform this operation on an open table");
    }
    // A creator without DBFTable refuses before touching any file.
    storage::DbfTableCreator unassigned;
    try {
        unassigned.CreateTable();
        ADD_FAILURE() << "no table was accepted";
    } catch (const storage::DbfError& error) {
        EXPECT_STREQ(error.what(), "A table is not assigned to this object");
    }
}

TEST(DirectTable, ReadsTheDescriptors) {
    TempDir dir;
    // The width of 300 goes beyond one byte, so a C field's length must be read from more than the
    // width byte alone.
    datasettest::makeTable(dir, "D.DBF", {{"ID", 'C', 300, 0}, {"LEN", 'N', 9, 3}}, {});
    storage::DbfDirectTable table(dir.file("D.DBF"), true, true);
    ASSERT_EQ(table.FieldCount(), 2u);
    EXPECT_EQ(table.FieldName(1), "ID");
    EXPECT_EQ(table.FieldType(1), 'C');
    EXPECT_EQ(table.FieldLen(1), 300u);
    EXPECT_EQ(table.FieldDec(1), 0u);
    EXPECT_EQ(table.FieldLen(2), 9u);
    EXPECT_EQ(table.FieldDec(2), 3u);
    // Field numbers start at 1, so 0 and 3 lie outside the two fields and give empty name, '\0'
    // type and zero sizes.
    for (const std::size_t outside : {std::size_t{0}, std::size_t{3}}) {
        EXPECT_EQ(table.FieldName(outside), "") << outside;
        EXPECT_EQ(table.FieldType(outside), '\0') << outside;
        EXPECT_EQ(table.FieldLen(outside), 0u) << outside;
        EXPECT_EQ(table.FieldDec(outside), 0u) << outside;
    }
}

TEST(Aliases, AliasFileAndTrailingSeparators) {
    TempDir config;
    TempDir data;
    datasettest::makeTable(data, "SVOGVR.DBF", {{"ID", 'C', 5, 0}}, {{"A1"}});
    // The variable is saved so it can be restored at the end; an unset variable must be unset
    // again rather than set to empty.
    const char* saved = std::getenv(kConfigVariable);
    const std::string savedValue = saved ? saved : "";
    ::setenv(kConfigVariable, config.path().c_str(), 1);
    std::filesystem::create_directories(config.file("waterdirectories"));
    {
        std::ofstream out(config.file("waterdirectories/dbf-aliases.ini"));
        // Only the [Alias] section counts: DIRS in [Other] points elsewhere, and the blanks around
        // "=" must be tolerated.
        out << "[Other]\nDIRS=/nowhere\n[Alias]\nDIRS = " << data.path() << "\n";
    }
    // Aliases are read again because the settings folder has just changed.
    storage::reloadDbfAliases();
    EXPECT_EQ(storage::dbfAliasFilePath(),
              config.path() + kSeparator + "waterdirectories" + kSeparator + "dbf-aliases.ini");
    // The alias is matched without regard to case ("dirs"), and a folder given with or without a
    // trailing "/" reaches the same table.
    for (const std::string& name : {std::string("dirs"), data.path(), data.path() + "/"}) {
        storage::DbfDataSet table;
        table.SetDatabaseName(name);
        table.SetTableName("svogvr");
        table.Open();
        EXPECT_EQ(table.Fields(0).AsString(), "A1") << name;
    }
    // The default directory alias exists even though the alias file does not list it.
    EXPECT_TRUE(storage::dbfAliasFolder(storage::kDefaultDirectory).has_value());
    if (saved) {
        ::setenv(kConfigVariable, savedValue.c_str(), 1);
    } else {
        ::unsetenv(kConfigVariable);
    }
    // Reloading after the restore keeps the temporary alias file out of later tests.
    storage::reloadDbfAliases();
}

TEST(Aliases, DefaultDirectoryIsTheProgramsFolder) {
    storage::DbfDataSet table;
    table.SetDatabaseName("default directory");
    table.SetTableName("NO_SUCH_TABLE");
    // TablePath only builds the path, so the table does not have to exist, and ".DBF" is appended.
    const std::string path = table.TablePath();
#ifdef _WIN32
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string program = self;
#else
    // On Linux, /proc/self/exe links to the running program's file.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
#endif
    // The expected folder is everything up to and including the last separator of the program's
    // path.
    EXPECT_EQ(path, program.substr(0, program.rfind(kSeparator) + 1) + "NO_SUCH_TABLE.DBF");
}

}  // namespace
