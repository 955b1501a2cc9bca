// Interoperability with an independent implementation, Free Pascal's TDbf (the program
// mdx_peer.pas beside this test, compiled here): we walk and seek the ".mdx" files TDbf
// writes exactly as TDbf does, and TDbf walks and seeks ours exactly as we do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mdx_dbf_file.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_file_header.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/mdx/mdx_tag_check.h"

using namespace storage::mdx;

namespace {

// Both implementations' results in one shape, so they can be compared member by member. A seek
// that ends past the last key is recorded with record 0.
struct Walk {
    std::vector<std::pair<std::uint32_t, std::string>> entries;  // record, key
    std::vector<std::pair<std::string, std::uint32_t>> seeks;    // key, record (0: past end)
};

// Returns the shell's status; the tests treat 0 as success.
int run(const std::string& command) {
    return std::system(command.c_str());
}

Walk peerDump(const mdxtest::TempDir& dir, const std::string& table, const std::string& tag,
              const std::vector<std::string>& keys) {
    {
        std::ofstream out(dir.file("keys.txt"), std::ios::binary | std::ios::trunc);
        for (const auto& k : keys) {
            out << k << "\n";
        }
    }
    const std::string out = dir.file("dump.txt");
    // Paths are wrapped in single quotes for the shell. Both stdout and stderr go to dump.txt, so
    // a failing exit status is reported with the peer's output.
    const std::string command = "'" + mdxtest::peer() + "' dump '" + dir.file("") + "' " + table +
                                " " + tag + " '" + dir.file("keys.txt") + "' >'" + out + "' 2>&1";
    EXPECT_EQ(run(command), 0) << mdxtest::readText(out);
    Walk walk;
    std::istringstream in(mdxtest::readText(out));
    std::string line;
    // R lines are walk entries: the record follows R, and the key is all the text after the next
    // space, so keys containing spaces survive and a line with no key gives an empty one. S lines
    // are seeks: the key is everything between S and the last space, and the record is the number
    // after it. All other lines are ignored.
    while (std::getline(in, line)) {
        const auto last = line.find_last_of(' ');
        if (line.rfind("R ", 0) == 0) {
            const auto second = line.find(' ', 2);
            walk.entries.push_back(
                {static_cast<std::uint32_t>(std::stoul(line.substr(2, second - 2))),
                 second == std::string::npos ? "" : line.substr(second + 1)});
        } else if (line.rfind("S ", 0) == 0) {
            walk.seeks.push_back({line.substr(2, last - 2),
                                  static_cast<std::uint32_t>(std::stoul(line.substr(last + 1)))});
        }
    }
    return walk;
}

Walk ourDump(MdxTag& tag, const std::vector<std::string>& keys) {
    Walk walk;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        // The raw key bytes are compared with the text the peer prints.
        walk.entries.push_back({r, tag.current()->key.bytes});
    }
    for (const std::string& k : keys) {
        // Every probe is sought in Equal mode, and PastEnd becomes 0 to match the peer's format.
        const SeekResult s =
            tag.seek(KeyValue::character(k), RecordCondition::any(), PrefixResult::Equal);
        walk.seeks.push_back({k, s == SeekResult::PastEnd ? 0 : tag.currentRecord()});
    }
    return walk;
}

// Keys to seek: stored keys and their prefixes (what the programs seek), and keys before,
// between and beyond the stored ones that are not prefixes of them. (TDbf places a search
// key that is no stored key nor a prefix of one on the first key sharing all but its last
// character, which can be a smaller key; such keys are left out.)
std::vector<std::string> probeKeys(MdxTag& tag) {
    // Fixed short keys, then every 41st stored key along with its first half as a prefix. A
    // one-character key yields an empty prefix.
    std::vector<std::string> keys{"0", "9", "1", "77", "5001"};
    int i = 0;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext(), ++i) {
        if (i % 41 == 0) {
            const std::string k = tag.current()->key.bytes;
            keys.push_back(k);
            keys.push_back(k.substr(0, k.size() / 2));
        }
    }
    return keys;
}

void expectSameWalks(const Walk& ours, const Walk& theirs, const std::string& what) {
    // Sizes are asserted first, so the loops never index past the shorter list. The entry loop
    // stops at the first mismatch, while every differing seek is reported.
    ASSERT_EQ(ours.entries.size(), theirs.entries.size()) << what;
    for (std::size_t i = 0; i < ours.entries.size(); ++i) {
        ASSERT_EQ(ours.entries[i], theirs.entries[i]) << what << ", entry " << i;
    }
    ASSERT_EQ(ours.seeks.size(), theirs.seeks.size()) << what;
    for (std::size_t i = 0; i < ours.seeks.size(); ++i) {
        EXPECT_EQ(ours.seeks[i], theirs.seeks[i])
            << what << ", seek of \"" << ours.seeks[i].first << "\"";
    }
}

struct TagCase {
    const char* table;
    const char* fields;
    const char* tag;
};
// The table and tag pairs the peer's create command writes, which the first test reads back.
const TagCase kTags[] = {{"SVOGVR.DBF", mdxtest::kSvogvrFields, "IND"},
                         {"SVOGVR.DBF", mdxtest::kSvogvrFields, "NVO"},
                         {"INN.DBF", mdxtest::kInnFields, "IND"},
                         {"INN.DBF", mdxtest::kInnFields, "UNQ"}};

MdxOpenOptions options(const char* fields) {
    MdxOpenOptions o;
    o.shared = true;
    o.fields = mdxtest::layoutOf(fields);
    return o;
}

std::string indexOf(const mdxtest::TempDir& dir, const std::string& table) {
    // The production index path is derived from the table's path.
    return productionIndexPath(dir.file(table));
}

}  // namespace

TEST(MdxPeer, WeWalkAndSeekTheIndexesTDbfWrote) {
    // An empty path means the peer program was not built, and nothing below can run without it.
    ASSERT_FALSE(mdxtest::peer().empty()) << "fpc could not compile mdx_peer.pas";
    mdxtest::TempDir dir;
    // The peer writes the tables and their indexes into the temporary directory.
    ASSERT_EQ(run("'" + mdxtest::peer() + "' create '" + dir.file("") + "'"), 0);
    for (const TagCase& c : kTags) {
        const std::string what = std::string(c.table) + " tag " + c.tag;
        auto index = MdxIndex::open(indexOf(dir, c.table), options(c.fields));
        MdxTag* tag = index->tagByName(c.tag);
        ASSERT_NE(tag, nullptr) << what;
        // Tree problems are added as non-fatal failures, so the walk comparison still runs and
        // reports its own findings.
        for (const std::string& p : checkTagTree(*tag)) {
            ADD_FAILURE() << what << ": " << p;
        }
        const std::vector<std::string> keys = probeKeys(*tag);
        const Walk ours = ourDump(*tag, keys);
        // More than 1000 entries makes the tree deep enough to have branch pages, not a single
        // leaf.
        EXPECT_GT(ours.entries.size(), 1000u) << what << ": deep enough to have branches";
        expectSameWalks(ours, peerDump(dir, c.table, c.tag, keys), what);
    }
}

TEST(MdxPeer, TDbfWalksAndSeeksTheIndexesWeWrote) {
    ASSERT_FALSE(mdxtest::peer().empty()) << "fpc could not compile mdx_peer.pas";
    mdxtest::TempDir dir;
    struct TableCase {
        const char* table;
        const char* fields;
        const char* keyField;
        MdxTagDefinition first, second;
    } tables[] = {
        {"SVOGVR.DBF",
         mdxtest::kSvogvrFields,
         "ID",
         {"IND", "ID", "", true, true},
         {"NVO", "NVO", "", true, false}},
        {"INN.DBF",
         mdxtest::kInnFields,
         "INN",
         {"IND", "INN", "", true, false},
         {"UNQ", "INN", "", true, true}},
    };
    for (const TableCase& t : tables) {
        mdxtest::MemoryTable table{mdxtest::layoutOf(t.fields), {}};
        // The two tables differ in their key field, so its name selects the key scheme.
        const bool svogvr = std::string(t.keyField) == "ID";
        const auto keyOf = [&](int i) {
            char key[32];
            if (svogvr) {
                // Produces 23 characters: 0101 followed by a 19-digit number from 0 to 1200. For
                // example, i = 1 gives 7919 % 1201 = 713.
                std::snprintf(key, sizeof key, "0101%019d", (i * 7919) % 1201);
            } else {
                // Two keys in three are ten digits from 7700000000 upward, and every third is
                // twelve digits from 500100000000 upward. For example, i = 3 gives 500100000000 +
                // 93.
                std::snprintf(
                    key, sizeof key, i % 3 ? "%010lld" : "%012lld",
                    i % 3 ? 7700000000LL + (i * 31) % 1700 : 500100000000LL + (i * 31) % 900);
            }
            return std::string(key);
        };
        for (int i = 1; i <= 1500; ++i) {
            std::string r = table.make(
                {{t.keyField, keyOf(i)}, {svogvr ? "NVO" : "NAME", "R" + std::to_string(i % 97)}});
            // The first byte of a dBASE record is its deletion flag, so every tenth record is
            // marked deleted before the tags are built from table.visible().
            r[0] = i % 10 == 0 ? '*' : ' ';
            table.append(r);
        }
        mdxtest::writeDbf(dir.file(t.table), table.fields, table.records);
        auto o = options(t.fields);
        o.createIfMissing = true;
        auto index = MdxIndex::open(indexOf(dir, t.table), o);
        index->addTag(t.first, table.visible());
        index->addTag(t.second, table.visible());
        // Then records appended and rewritten one by one: inserts and deferred splits.
        mdxtest::DbfFile file(dir.file(t.table), table.fields);
        // Appends 800 more records to the file one at a time, each followed by its own index
        // update.
        for (int i = 1501; i <= 2300; ++i) {
            const std::string r = table.make(
                {{t.keyField, keyOf(i)}, {svogvr ? "NVO" : "NAME", "N" + std::to_string(i % 89)}});
            const std::uint32_t n = file.append(r);
            index->updateForRecord(n, {},
                                   {reinterpret_cast<const std::uint8_t*>(r.data()), r.size()});
            // Every seventh step rewrites record i / 3 with the key keyOf(i * 13), so an existing
            // entry moves; for example, i = 1505 rewrites record 501.
            if (i % 7 == 0) {
                const std::uint32_t target = static_cast<std::uint32_t>(i / 3);
                const std::string before = file.read(target);
                const std::string after =
                    table.make({{t.keyField, keyOf(i * 13)}, {svogvr ? "NVO" : "NAME", "W"}});
                file.rewrite(target, after);
                index->updateForRecord(
                    target, {reinterpret_cast<const std::uint8_t*>(before.data()), before.size()},
                    {reinterpret_cast<const std::uint8_t*>(after.data()), after.size()});
            }
        }
        // Closing and reopening makes the comparison read what reached the file.
        index->close();
        index = MdxIndex::open(indexOf(dir, t.table), options(t.fields));
        for (const MdxTagDefinition* d : {&t.first, &t.second}) {
            const std::string what = std::string(t.table) + " tag " + d->name;
            MdxTag& tag = *index->tagByName(d->name);
            for (const std::string& p : checkTagTree(tag)) {
                ADD_FAILURE() << what << ": " << p;
            }
            const std::vector<std::string> keys = probeKeys(tag);
            expectSameWalks(ourDump(tag, keys), peerDump(dir, t.table, d->name, keys), what);
        }
        index->close();
        // Offset 28 of the dBASE table header is the production-index flag; the test expects 1
        // there after the peer has used the table.
        EXPECT_EQ(mdxtest::readFile(dir.file(t.table)).at(28), 1) << "TDbf found the index";
    }
}

// The note of a record change that a killed writer left in the header area: TDbf reads,
// appends to and regenerates an index that carries one and leaves the note as it was; the
// repair of the noted record (at our next open for writing) gives an index TDbf reads.
TEST(MdxPeer, TDbfKeepsTheNoteOfAnUnfinishedChangeAndReadsTheRepairedIndex) {
    ASSERT_FALSE(mdxtest::peer().empty()) << "fpc could not compile mdx_peer.pas";
    mdxtest::TempDir dir;
    const char* fields = "ID,C,12,0;NAME,C,20,0;";
    mdxtest::MemoryTable table{mdxtest::layoutOf(fields), {}};
    for (int i = 1; i <= 50; ++i) {
        char id[16];
        // IDs are the even numbers 000000000002 to 000000000100, so the odd IDs 1 and 3 used later
        // fall before and between the stored keys.
        std::snprintf(id, sizeof id, "%012d", i * 2);
        table.append(table.make({{"ID", id}, {"NAME", "name " + std::to_string(i % 7)}}));
    }
    const std::string tablePath = dir.file("T.DBF");
    const std::string indexPath = indexOf(dir, "T.DBF");
    mdxtest::writeDbf(tablePath, table.fields, table.records);
    auto o = options(fields);
    o.createIfMissing = true;
    auto index = MdxIndex::open(indexPath, o);
    index->addTag({"IND", "ID", "", true, true}, table.visible());
    index->addTag({"NM", "NAME", "", true, false}, table.visible());
    // a writer killed after its record: record 51 without keys, and the note
    mdxtest::DbfFile file(tablePath, table.fields);
    // The record is appended and its number noted under the index lock, but no tag is updated, as
    // if the writer died before its index updates.
    index->lock();
    index->noteChange(file.append(table.make({{"ID", "000000000001"}, {"NAME", "unkeyed"}})));
    index->unlock();
    index->close();
    // Reads the noted record number back from the index file's bytes; an empty result means there
    // is no note.
    const auto noted = [&] { return decodeChangeNote(mdxtest::readFile(indexPath)); };
    ASSERT_EQ(noted(), 51u);

    // The unkeyed record 51 has no entry, so the peer walks only the 50 keyed records.
    EXPECT_EQ(peerDump(dir, "T.DBF", "IND", {}).entries.size(), 50u) << "TDbf reads it";
    // The peer appends a record with ID 000000000003, after which the table holds the 52 records
    // the checks below expect.
    ASSERT_EQ(run("'" + mdxtest::peer() + "' append '" + dir.file("") + "' T.DBF ID 000000000003"),
              0);
    EXPECT_EQ(noted(), 51u) << "TDbf's append kept the note";

    {
        // The writer opens the table and attaches the production index for maintenance. Once it
        // closes, the note must be gone and both tags must cover all 52 records.
        storage::DbfHandler writer(tablePath, true, true);  // the next open for writing
        writer.open();
        ASSERT_NE(attachProductionIndex(writer, ProductionIndexUse::Maintain), nullptr);
        dynamic_cast<MdxIndexSet*>(writer.indexSet())->closeAll();
        writer.closeReporting();
    }
    EXPECT_FALSE(noted().has_value());
    index = MdxIndex::open(indexPath, options(fields));
    for (const char* name : {"IND", "NM"}) {
        MdxTag& tag = *index->tagByName(name);
        EXPECT_EQ(checkTagTree(tag), std::vector<std::string>{}) << name;
        EXPECT_EQ(checkTagRecords(tag, file.all(), 52), std::vector<std::string>{}) << name;
        const std::vector<std::string> keys = probeKeys(tag);
        expectSameWalks(ourDump(tag, keys), peerDump(dir, "T.DBF", name, keys), name);
    }
    index->lock();
    // A note is set again, now on record 52, to see whether the peer's reindex keeps it.
    index->noteChange(52);
    index->unlock();
    index->close();
    ASSERT_EQ(run("'" + mdxtest::peer() + "' reindex '" + dir.file("") + "' T.DBF"), 0);
    EXPECT_EQ(noted(), 52u) << "TDbf's regeneration of the tags kept the note";
    // NM is not unique and no record is deleted, so every record has an entry after the
    // regeneration.
    EXPECT_EQ(peerDump(dir, "T.DBF", "NM", {}).entries.size(), 52u);
}
