// dbftool reindex building a production index that is missing: with the tags a program
// gives its tables (--tags-of), or with tags defined on the command line (--tag), and
// refusing what it cannot build before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dbftool_support.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::recordsOf;
using dbftooltest::tool;
using Records = std::vector<std::uint32_t>;

// A table with `rows`, made by the tool itself; its header then names a production index
// that is not there, as a table restored from a backup without its ".mdx" does.
std::string tableWith(const TempDir& dir, const std::string& name, const std::string& fields,
                      const std::string& rows) {
    const std::string path = dir.file(name);
    EXPECT_EQ(tool("create " + quoted(path) + " '" + fields + "' --mark", dir).status, 0);
    dbftest::writeText(dir.file("rows.txt"), rows);
    EXPECT_EQ(tool("append " + quoted(path) + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    // Setting header byte 28 to 1, the byte these tests read back as the table naming its
    // production index, makes the table claim an index that no file holds.
    auto bytes = dbftest::readFile(path);
    bytes.at(28) = 1;
    dbftest::writeFile(path, bytes);
    return path;
}

// Returns names only, as a set, so order does not matter; the tool's run.out and run.err are among
// them, as the expected sets below show.
std::set<std::string> filesIn(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace

// For each case, check fails with status 1 while the index is missing, reindex --tags-of builds
// it, and the folder then holds only the table, the index named after it in the same letter case,
// rows.txt and the run files. Seek prints the key, then found, near or eof, then a record number.
// In the first case, rows 03, 01, 02, 01 give a unique IND of 3 keys: 01 finds record 2, 015 lands
// near record 3 (key 02), and 04 lies past every key.
TEST(DbftoolReindex, BuildsAMissingIndexWithTheTagsOfAProgram) {
    struct Case {
        std::string program, table, fields, rows;
        std::string index;  // the file the build makes
        std::string check;  // dbftool check's report
        std::string seek;   // TAG KEY...
        std::string found;
    };
    const Case cases[] = {
        {"waterbook", "SVOGVR.DBF", "ID,C,23,0;NVO,C,60,0;",
         "03\tОка\n01\tВолга\n02\tДон\n01\tВолга-2\n", "SVOGVR.mdx", "tag IND on ID: 3 entries\n",
         "IND 01 015 04", "01\tfound\t2\n015\tnear\t3\n04\teof\n"},
        // any letter case of the name on disk
        {"waterbook", "bvuovr.dbf", "KOD,C,4,0;NAME,C,60,0;",
         "0102\tМосковское\n0101\tВерхне-Волжское\n0102\tещё одно\n", "bvuovr.mdx",
         "tag KOD on KOD: 2 entries\n", "kod 0101 0102 0103",
         "0101\tfound\t2\n0102\tfound\t1\n0103\teof\n"},
        // partybook's tag keeps every record, a repeated INN too
        {"partybook", "INN.DBF", "INN,C,12,0;NAME,C,200,0;",
         "7701000001\tА\n5000000002\tБ\n7701000001\tВ\n", "INN.mdx", "tag IND on INN: 3 entries\n",
         "IND 77 7702", "77\tfound\t1\n7702\teof\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string table = quoted(tableWith(dir, c.table, c.fields, c.rows));
        EXPECT_EQ(tool("check " + table, dir).status, 1) << c.table << ": the index is missing";
        const auto built = tool("reindex " + table + " --tags-of " + c.program, dir);
        EXPECT_EQ(built.status, 0) << c.table << "\n" << built.err;
        EXPECT_EQ(filesIn(dir),
                  (std::set<std::string>{c.table, c.index, "rows.txt", "run.out", "run.err"}))
            << c.table << ": the index and no work file left";
        EXPECT_EQ(dbftest::readFile(dir.file(c.table)).at(28), 1) << c.table;
        const auto check = tool("check " + table, dir);
        EXPECT_EQ(check.status, 0) << c.table;
        EXPECT_EQ(check.out, c.check);
        // In the second case the tag is asked for as kod and found as KOD, and 0102 finds record
        // 1, the first of its two records.
        EXPECT_EQ(tool("seek " + table + " " + c.seek, dir).out, c.found) << c.table;
    }
}

TEST(DbftoolReindex, BuildsTheTagsDefinedOnTheCommandLine) {
    TempDir dir;
    const std::string path = tableWith(dir, "T.DBF", "ID,C,10,0;LEN,N,10,3;NAME,C,20,0;",
                                       "03\t5\tОка\n01\t12.5\tВолга\n02\t3\tДон\n01\t7\tВолга\n");
    // Byte 28 is cleared so the table names no index; the build below sets it back to 1.
    auto bytes = dbftest::readFile(path);
    bytes.at(28) = 0;  // a table that never had an index
    dbftest::writeFile(path, bytes);
    const std::string table = quoted(path);
    // The third definition has spaces around its key and Unique in another letter case; check
    // below reports it as tag NAME on NAME.
    const auto built = tool("reindex " + table +
                                " --tag IND:ID:unique --tag LEN:LEN:descending"
                                " --tag 'NAME: NAME :Unique'",
                            dir);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(dbftest::readFile(path).at(28), 1);
    EXPECT_EQ(tool("check " + table, dir).out,
              "tag IND on ID: 3 entries\ntag LEN on LEN: 4 entries\n"
              "tag NAME on NAME: 3 entries\n");
    const auto order = [&](const std::string& tag) {
        return recordsOf(tool("dump " + table + " --tag " + tag, dir).out);
    };
    // A unique tag keeps one record per key, the first one, so rows 03, 01, 02, 01 walk as 2, 3, 1
    // and IND has 3 entries while LEN has 4.
    EXPECT_EQ(order("IND"), (Records{2, 3, 1}));
    // LEN descending orders the values 12.5, 7, 5, 3, which are records 2, 4, 1, 3.
    EXPECT_EQ(order("LEN"), (Records{2, 4, 1, 3}));
    // Code page 866: В 0x82 < Д 0x84 < О 0x8E.
    EXPECT_EQ(order("NAME"), (Records{2, 3, 1}));
    // In that descending order 6 falls between 7 and 5, so the seek lands near record 1, the one
    // holding 5.
    EXPECT_EQ(tool("seek " + table + " LEN 7 6", dir).out, "7\tfound\t4\n6\tnear\t1\n");
}

// Status 2 is expected for arguments the tool itself refuses, and status 3 for definitions that
// parse but that the index cannot hold. Only the start of standard error is compared, and the file
// set at the end shows that no case left a T.mdx.
TEST(DbftoolReindex, RefusesWhatItCannotBuildBeforeWritingAnything) {
    TempDir dir;
    const std::string path = tableWith(dir, "T.DBF", "ID,C,10,0;LEN,N,10,3;", "01\t1\n02\t2\n");
    const std::string table = quoted(path);
    // A table whose index is there, under a name in another letter case.
    const std::string other = tableWith(dir, "E.DBF", "ID,C,10,0;", "01\n");
    ASSERT_EQ(tool("index " + quoted(other) + " IND ID", dir).status, 0);
    // Renaming the index to e.MDX checks that an index under another letter case still counts as
    // present.
    std::filesystem::rename(dir.file("E.mdx"), dir.file("e.MDX"));
    const auto index = dbftest::readFile(dir.file("e.MDX"));
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // start of standard error
    };
    const std::string bad = "dbftool reindex: bad tag definition ";
    const Case cases[] = {
        {"--tag X", 2, bad + "\"X\": expected NAME:KEY[:unique][:descending][:for=CONDITION]\n"},
        {"--tag :ID", 2, bad + "\":ID\""},
        {"--tag X::unique", 2, bad + "\"X::unique\""},
        {"--tag X:ID:for=", 2, bad + "\"X:ID:for=\""},
        {"--tag", 2, "dbftool reindex: --tag needs a value\n"},
        {"--tag IND:ID --tag ind:LEN", 2, "dbftool reindex: tag ind is given twice\n"},
        {"--tags-of waterbook --tag IND:ID", 2,
         "dbftool reindex: --tags-of and --tag do not go together\n"},
        {"--tags-of waterbook", 2,
         "dbftool reindex: --tags-of waterbook: no tags known for T.DBF (waterbook's tables: "
         "SVOGVR.DBF, BVUOVR.DBF)\n"},
        {"--tags-of nobody", 2, "dbftool reindex: --tags-of: no program \"nobody\""},
        {"--tag ABCDEFGHIJK:ID", 3, "Index tag name ABCDEFGHIJK is longer than 10 characters\n"},
        {"--tag 'X:ID+LEN'", 3, "Index expression ID+LEN is not supported"},
        {"--tag 'X:ID:for=LEN > 1'", 3, "Index FOR expression LEN > 1 is not supported"},
        {"--tag IND:ID --tag X:NOPE", 3, "Index expression NOPE is not supported"},
    };
    for (const Case& c : cases) {
        const auto result = tool("reindex " + table + " " + c.arguments, dir);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        // Comparing a prefix lets some messages be checked by their first words only, as the ones
        // without a trailing newline are.
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << c.arguments;
    }
    // Status 2 and unchanged bytes show that an existing index is not replaced by tags given on
    // the command line.
    const auto exists = tool("reindex " + quoted(other) + " --tag IND:ID", dir);
    EXPECT_EQ(exists.status, 2);
    EXPECT_EQ(exists.err.rfind("dbftool reindex: the index exists (", 0), 0u) << exists.err;
    EXPECT_NE(exists.err.find("its tags are rebuilt as they are"), std::string::npos);
    EXPECT_EQ(dbftest::readFile(dir.file("e.MDX")), index);

    // Without tags a table whose header names no index keeps going without one, and the
    // tool says so.
    auto bytes = dbftest::readFile(path);
    // With byte 28 at 0 and no tags given, reindex exits with 0, writes nothing and explains how
    // to build an index.
    bytes.at(28) = 0;
    dbftest::writeFile(path, bytes);
    const auto plain = tool("reindex " + table, dir);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "dbftool reindex: " + path + " has no production index (" +
                             dir.file("T.mdx") +
                             "): nothing rebuilt; build one with --tags-of PROGRAM or --tag "
                             "NAME:KEY\n");
    EXPECT_EQ(dbftest::readFile(path), bytes) << "nothing written for T";
    // No T.mdx is in the set, so neither the refused runs above nor this one created an index for
    // T.
    EXPECT_EQ(filesIn(dir),
              (std::set<std::string>{"T.DBF", "E.DBF", "e.MDX", "rows.txt", "run.out", "run.err"}))
        << "nothing written for T";
}

namespace {

// Reads four bytes at `at` as a little-endian unsigned value, lowest byte first; at() throws if
// the vector is too short.
std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at) | (bytes.at(at + 1) << 8) |
                                      (bytes.at(at + 2) << 16) | (bytes.at(at + 3) << 24));
}

// Each tag of an index file, in its order: name, then its header page's key format (byte
// 8), unique flag (byte 23) and key expression.
std::vector<std::string> tagKinds(const std::vector<std::uint8_t>& mdx) {
    std::vector<std::string> kinds;
    // The tag count is the index's byte 28. Entries of 32 bytes start at offset 544; each opens
    // with its header page number, in pages of 512 bytes, and holds the tag's name from byte 4.
    // For t = 1 the entry is at 576, and a page number of 3 puts the header at 1536.
    for (std::size_t t = 0; t < mdx.at(28); ++t) {
        const std::size_t entry = 544 + 32 * t;
        const std::size_t header = 512 * std::size_t{u32At(mdx, entry)};
        const std::string name(reinterpret_cast<const char*>(&mdx.at(entry + 4)));
        const std::string expression(reinterpret_cast<const char*>(&mdx.at(header + 24)));
        kinds.push_back(name + " format " + std::to_string(mdx.at(header + 8)) + " unique " +
                        std::to_string(mdx.at(header + 23)) + " on " + expression);
    }
    return kinds;
}

}  // namespace

// A rebuild gives every tag back as the index states it: a tag that keeps every record of a
// repeated key stays so, as a unique and a descending one stay theirs.
TEST(DbftoolReindex, RebuildsEveryTagAsTheIndexStatesIt) {
    // The table's INN values repeat, so the duplicate-keeping IND has 4 entries, the unique U has
    // 2 and the descending LEN has 4. The file lists the tags as IND, LEN, U, although the command
    // line gave IND, U, LEN. A reindex with no tags must give back the same header bytes, check
    // report and walk orders.
    TempDir dir;
    const std::string path =
        tableWith(dir, "INN.DBF", "INN,C,12,0;LEN,N,10,3;",
                  "7701000001\t5\n5000000002\t3\n7701000001\t7\n5000000002\t3\n");
    const std::string table = quoted(path);
    ASSERT_EQ(
        tool("reindex " + table + " --tag IND:INN --tag U:INN:unique --tag LEN:LEN:descending", dir)
            .status,
        0);
    const std::string mdx = dir.file("INN.mdx");
    const std::vector<std::string> kinds = tagKinds(dbftest::readFile(mdx));
    ASSERT_EQ(kinds, (std::vector<std::string>{"IND format 16 unique 0 on INN",
                                               "LEN format 24 unique 0 on LEN",
                                               "U format 80 unique 64 on INN"}));
    const std::string checked =
        "tag IND on INN: 4 entries\ntag LEN on LEN: 4 entries\ntag U on INN: 2 entries\n";
    ASSERT_EQ(tool("check " + table, dir).out, checked);
    const auto orders = [&] {
        std::vector<Records> walks;
        for (const char* tag : {"IND", "LEN", "U"}) {
            walks.push_back(recordsOf(tool("dump " + table + " --tag " + tag, dir).out));
        }
        return walks;
    };
    const std::vector<Records> before = orders();
    const auto rebuilt = tool("reindex " + table, dir);
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_EQ(tagKinds(dbftest::readFile(mdx)), kinds);
    EXPECT_EQ(tool("check " + table, dir).out, checked);
    EXPECT_EQ(orders(), before);
}

// An index that cannot be read (empty, cut short, random bytes, an impossible tag count),
// one that is missing while the table's header names it, or a tag whose key names a field
// the table no longer has: reindex changes nothing, fails and says how to give the tags'
// definitions; check reports the damage; the definitions given then replace the index.
TEST(DbftoolReindex, ARepairThatCannotRebuildEveryTagChangesNothing) {
    // damage edits the table's and the index's bytes in memory, message may hold %s for the
    // index's path, definitions are the tags given to the second reindex, and check is the report
    // expected after that reindex.
    struct Case {
        std::string name;
        std::function<void(std::vector<std::uint8_t>& dbf, std::vector<std::uint8_t>& mdx)> damage;
        std::string message;  // the first line of standard error
        std::string definitions;
        std::string check;  // after the definitions were given
    };
    const std::string sound = "tag IND on ID: 3 entries\ntag NVO on NVO: 4 entries\n";
    const std::string corrupted = "Index file %s is corrupted";
    // The case cut to 1,000 bytes is given IND:ID without unique, and its check of 4 entries shows
    // that the given definitions, not the damaged index, decide the rebuilt tags.
    const Case cases[] = {
        {"empty", [](auto&, auto& mdx) { mdx.clear(); }, corrupted + " (the file is empty)",
         "--tag IND:ID:unique --tag NVO:NVO", sound},
        {"cut to 512 bytes", [](auto&, auto& mdx) { mdx.resize(512); }, corrupted,
         "--tag IND:ID:unique --tag NVO:NVO", sound},
        {"cut to 1,000 bytes", [](auto&, auto& mdx) { mdx.resize(1000); }, corrupted,
         "--tag IND:ID", "tag IND on ID: 4 entries\n"},
        {"random bytes past 1,024",
         [](auto&, auto& mdx) {
             // A fixed seed makes the same bytes on every run.
             std::mt19937 random(26);
             for (std::size_t at = 1024; at < mdx.size(); ++at) {
                 mdx[at] = static_cast<std::uint8_t>(random());
             }
         },
         corrupted, "--tag IND:ID:unique --tag NVO:NVO", sound},
        {"a tag count of 2,000",
         [](auto&, auto& mdx) {
             // The count is stored low byte first: 2000 % 256 is 208 at byte 28 and 2000 / 256 is
             // 7 at byte 29, and 7 × 256 + 208 gives back 2000.
             mdx.at(28) = 2000 % 256;
             mdx.at(29) = 2000 / 256;
         },
         corrupted, "--tag IND:ID:unique --tag NVO:NVO", sound},
        {"missing", [](auto&, auto& mdx) { mdx = {}; },
         "File %s could not be found (the table's header names a production index)",
         "--tag IND:ID:unique --tag NVO:NVO", sound},
        {"a key on a field that is gone",
         [](auto& dbf, auto&) { dbf.at(64 + 2) = 'X'; },  // the second field: NVO -> NVX
         "Index expression NVO is not supported: only a single field name of the table is "
         "indexed",
         "--tag IND:ID:unique --tag NVO:NVX",
         "tag IND on ID: 3 entries\ntag NVO on NVX: 4 entries\n"},
    };
    // Each case starts from a sound index built from definitions and then damages it. In the field
    // case, byte 66 of the table is the third letter of the second field's name, so NVO becomes
    // NVX while the tag still names NVO.
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = tableWith(dir, "T.DBF", "ID,C,10,0;NVO,C,20,0;",
                                           "03\tОка\n01\tВолга\n02\tДон\n01\tВолга\n");
        const std::string table = quoted(path);
        const std::string index = dir.file("T.mdx");
        ASSERT_EQ(tool("reindex " + table + " --tag IND:ID:unique --tag NVO:NVO", dir).status, 0);
        auto dbf = dbftest::readFile(path);
        auto mdx = dbftest::readFile(index);
        c.damage(dbf, mdx);
        dbftest::writeFile(path, dbf);
        // In the missing case the index is removed rather than written, so the table names a file
        // that is not there.
        if (c.name == "missing") {
            std::filesystem::remove(index);
        } else {
            dbftest::writeFile(index, mdx);
        }
        // The file set is taken after the damage, so the check below shows whether the failing
        // reindex added or removed a file.
        const std::set<std::string> files = filesIn(dir);

        const auto refused = tool("reindex " + table, dir);
        EXPECT_EQ(refused.status, 3) << c.name << "\n" << refused.err;
        std::string message = c.message;
        // %s in the expected message stands for the index's full path.
        if (const std::size_t at = message.find("%s"); at != std::string::npos) {
            message.replace(at, 2, index);
        }
        // Only the first line is matched exactly; the guidance line is searched for anywhere in
        // standard error.
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')), message) << c.name;
        EXPECT_NE(refused.err.find("dbftool reindex: nothing changed: the tags of " + index +
                                   " cannot be rebuilt as the index states them; give the tags' "
                                   "definitions: dbftool reindex TABLE --tags-of PROGRAM, or "
                                   "--tag NAME:KEY[:unique][:descending][:for=COND] for each tag"),
                  std::string::npos)
            << c.name << "\n"
            << refused.err;
        EXPECT_EQ(dbftest::readFile(path), dbf) << c.name << ": the table as it was";
        EXPECT_EQ(filesIn(dir), files) << c.name << ": no file added or removed";
        // The missing case has no index file to compare.
        if (c.name != "missing") {
            EXPECT_EQ(dbftest::readFile(index), mdx) << c.name << ": the index as it was";
        }
        // check reports the damage with status 1 before the definitions are given.
        EXPECT_EQ(tool("check " + table, dir).status, 1) << c.name;

        const auto given = tool("reindex " + table + " " + c.definitions, dir);
        EXPECT_EQ(given.status, 0) << c.name << "\n" << given.err;
        const auto check = tool("check " + table, dir);
        EXPECT_EQ(check.status, 0) << c.name;
        EXPECT_EQ(check.out, c.check) << c.name;
        EXPECT_EQ(dbftest::readFile(path).at(28), 1) << c.name;
    }
}
