// Byte codecs of the index file, fed from memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "storage/mdx/key_value.h"
#include "storage/mdx/mdx_file_header.h"
#include "storage/mdx/mdx_node.h"
#include "storage/mdx/mdx_tag_header.h"
#include "storage/mdx/numeric_key.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"

using namespace storage::mdx;

namespace {

// Builds a zeroed buffer with the listed bytes set; at() throws on an offset past the size instead
// of writing out of bounds.
std::vector<std::uint8_t> bytesWith(std::size_t size,
                                    const std::map<std::size_t, std::uint8_t>& nonZero) {
    std::vector<std::uint8_t> b(size, 0);
    for (const auto& [at, v] : nonZero) {
        b.at(at) = v;
    }
    return b;
}

// Writes two hex digits and a space per byte, so expected strings end with a space and mismatches
// show as readable bytes.
std::string hex(const std::uint8_t* p, std::size_t n) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", p[i]);
        s += buf;
    }
    return s;
}

}  // namespace

TEST(MdxFileHeader, NewFileHeaderHasTheDocumentedBytes) {
    // Every byte not listed must be zero, so any stray write into the 2048-byte area fails the
    // comparison.
    const auto area = encodeNewFileHeader("SVOGVR", {2026, 12, 13});
    const auto expected = bytesWith(2048, {{0, 2},
                                           {1, 26},
                                           {2, 12},
                                           {3, 13},
                                           {4, 'S'},
                                           {5, 'V'},
                                           {6, 'O'},
                                           {7, 'G'},
                                           {8, 'V'},
                                           {9, 'R'},
                                           {20, 2},
                                           {23, 4},
                                           {24, 1},
                                           {25, 48},
                                           {26, 32},
                                           {32, 4},
                                           {44, 26},
                                           {45, 12},
                                           {46, 13}});
    EXPECT_EQ(area, expected);
    const MdxFileHeader h = decodeFileHeader(area, "x.mdx");
    EXPECT_EQ(h.pageSize, 1024);
    EXPECT_EQ(h.blocksPerPage, 2);
    EXPECT_TRUE(h.tags.empty());
}

TEST(MdxFileHeader, TableNameIsCutToEightCharacters) {
    // Only eight characters of the name are kept, and the ninth byte stays zero.
    const auto area = encodeNewFileHeader("LONGTABLENAME", {2026, 1, 1});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&area[4]), 9),
              std::string("LONGTABL\0", 9));
}

TEST(MdxFileHeader, TagTableCarriesTheChainAndReadsBack) {
    auto area = encodeNewFileHeader("T", {2026, 1, 1});
    // Three tags are written with the flag set. Entries sit 32 bytes apart from offset 544, and
    // the checks below read each entry's page number, name, chain byte and key type.
    writeTagTable(area, {{4, "IND", 'C'}, {8, "KOD", 'N'}, {12, "ZZ", 'D'}}, true);
    EXPECT_EQ(storage::getU16(&area[28]), 3);
    EXPECT_EQ(area[529], 1) << "pseudo-entry points at the first tag";
    const std::size_t e0 = 544, e1 = 576, e2 = 608;
    EXPECT_EQ(storage::getU32(&area[e0]), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&area[e0 + 4]), 4),
              std::string("IND\0", 4));
    EXPECT_EQ(area[e0 + 17], 2);
    // The chain bytes link the first entry to the second and the second to the third, and end with
    // 0.
    EXPECT_EQ(area[e1 + 17], 3);
    EXPECT_EQ(area[e2 + 17], 0) << "the last tag's own chain byte";
    EXPECT_EQ(area[e0 + 19], 2);
    EXPECT_EQ(area[e1 + 20], 'N');
    EXPECT_EQ(area[e2 + 20], 'D');

    const MdxFileHeader h = decodeFileHeader(area, "x.mdx");
    ASSERT_EQ(h.tags.size(), 3u);
    EXPECT_EQ(h.tags[1].name, "KOD");
    EXPECT_EQ(h.tags[2].headerBlock, 12u);
}

TEST(MdxFileHeader, LowerCaseTagNamesReadAsUpperCase) {
    auto area = encodeNewFileHeader("T", {2026, 1, 1});
    // The name is written in lower case; decodeFileHeader is expected to return it upper-cased.
    writeTagTable(area, {{4, "ind", 'C'}}, true);
    EXPECT_EQ(decodeFileHeader(area, "x.mdx").tags.at(0).name, "IND");
}

TEST(MdxFileHeader, RemovalWritesInPlaceAndKeepsTheFreedSlot) {
    auto area = encodeNewFileHeader("T", {2026, 1, 1});
    writeTagTable(area, {{4, "AAA", 'C'}, {8, "BBB", 'C'}}, true);
    // Passing the remaining list with the flag false rewrites the table in place. The count drops
    // to 1, BBB moves to the first slot with a 0 chain byte, and the second slot is left as it
    // was.
    writeTagTable(area, {{8, "BBB", 'C'}}, false);
    EXPECT_EQ(storage::getU16(&area[28]), 1);
    EXPECT_EQ(storage::getU32(&area[544]), 8u);
    EXPECT_EQ(area[544 + 17], 0);
    EXPECT_EQ(storage::getU32(&area[576]), 8u) << "the slot out of use keeps its old bytes";
    EXPECT_EQ(area[576 + 4], 'B');
}

TEST(MdxTagHeader, EncodesTheDocumentedBytesAndReadsThemBack) {
    MdxTagHeader h;
    h.rootBlock = 6;
    h.keyType = 'C';
    h.keyLength = 23;
    // itemLengthFor and maxKeysFor give 28 and 35 for a 23-byte key on a 1024-byte page, the
    // figures the table below also lists.
    h.itemLength = itemLengthFor(23);
    h.maxKeys = maxKeysFor(h.itemLength, 1024);
    h.unique = true;
    h.expression = "ID";
    h.firstPage = 6;
    h.lastPage = 10;
    const auto page = encodeTagHeader(h, 1024);
    const auto expected = bytesWith(1024, {{0, 6},
                                           {8, 0x50},
                                           {9, 'C'},
                                           {12, 23},
                                           {14, 35},
                                           {18, 28},
                                           {23, 0x40},
                                           {24, 'I'},
                                           {25, 'D'},
                                           {246, 1},
                                           {248, 6},
                                           {252, 10}});
    EXPECT_EQ(page, expected);
    const MdxTagHeader back = decodeTagHeader(page, "x.mdx", 4);
    EXPECT_EQ(back.expression, "ID");
    EXPECT_TRUE(back.unique);
    EXPECT_FALSE(back.descending);
    EXPECT_EQ(back.maxKeys, 35);
}

TEST(MdxTagHeader, DerivedSizesOfTheProgramsKeys) {
    struct Case {
        const char* name;
        std::uint16_t keyLength, item, maxKeys;
    } cases[] = {{"ID C(23)", 23, 28, 35},
                 {"INN C(12)", 12, 16, 62},
                 {"date", 8, 12, 83},
                 {"numeric", 12, 16, 62}};
    // Each row pairs a key length with its item length and its keys per 1024-byte page; the C(12)
    // and numeric rows agree because both keys are 12 bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(itemLengthFor(c.keyLength), c.item) << c.name;
        EXPECT_EQ(maxKeysFor(c.item, 1024), c.maxKeys) << c.name;
    }
}

TEST(MdxTagHeader, DescendingAndPeerUniqueFlagsRead) {
    MdxTagHeader h;
    h.keyType = 'D';
    h.keyLength = 8;
    h.itemLength = 12;
    h.maxKeys = 83;
    h.descending = true;
    // Bytes 8 and 23 are then set by hand, in the form the comment below names, and both flags
    // must still read back as set.
    auto page = encodeTagHeader(h, 1024);
    EXPECT_EQ(page[8], 0x18);
    page[23] = 0x01;  // another program's unique mark
    page[8] = 0x50 | 0x08;
    const MdxTagHeader back = decodeTagHeader(page, "x.mdx", 4);
    EXPECT_TRUE(back.unique);
    EXPECT_TRUE(back.descending);
}

TEST(NumericKey, EncodesTheDocumentedExamples) {
    struct Case {
        const char* name;
        double value;
        NumericKey bytes;
    } cases[] = {
        {"123.45", 123.45, {0x37, 0x19, 0x12, 0x34, 0x50}},
        {"1E16 is stored as 15 nines",
         1e16,
         {0x43, 0x41, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x90}},
        {"zero", 0.0, {0x34, 0x01}},
        {"-1.5", -1.5, {0x35, 0x89, 0x15}},
        {"0.05", 0.05, {0x33, 0x09, 0x50}},
        {"10", 10.0, {0x36, 0x09, 0x10}},
    };
    // Traced through encodeNumericKey: 1e16 has exponent 17, clamped to 15 (0x43), with 15 nines
    // in 8 bytes, so 8*2*4+1 = 0x41 and a 0 low nibble follows the last 9. -1.5 has exponent 1
    // (0x35) and one digit byte (0x09), plus 0x80 for the sign, giving 0x89. 0.05 has exponent -1
    // (0x33), and 5 sits in the high nibble. For 10 the trailing 0 is dropped, leaving exponent 2
    // (0x36) and 0x10.
    for (const Case& c : cases) {
        // The unlisted bytes of each expected key are zero-initialised, and the hex strings
        // compare all 12 bytes.
        const NumericKey k = encodeNumericKey(c.value);
        EXPECT_EQ(hex(k.data(), 12), hex(c.bytes.data(), 12)) << c.name;
    }
}

TEST(NumericKey, DecodesToTheStoredPrecision) {
    struct Case {
        const char* name;
        double value, stored;
    } cases[] = {{"123.45", 123.45, 123.45},
                 {"1E16", 1e16, 999999999999999.0},
                 {"-1E20", -1e20, -999999999999999.0},
                 {"16 digits round to 15", 1234567890.1234567, 1234567890.12346},
                 {"negative fraction", -0.125, -0.125},
                 {"zero", 0.0, 0.0}};
    // 1234567890.1234567 keeps 15 significant digits, 123456789012346 with exponent 10, and
    // decodes as 1234567890.12346; -1e20 is clamped like 1e16 and keeps its sign.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(storedNumericValue(c.value), c.stored) << c.name;
    }
}

TEST(KeyValue, NormalisingForEachKeyType) {
    // Trailing spaces are dropped, so an all-blank character key becomes empty; a date of 0 maps
    // to the empty-date key and a too-large number to its stored form.
    EXPECT_EQ(normaliseKey(KeyValue::character("ABC   "), 'C').bytes, "ABC");
    EXPECT_TRUE(normaliseKey(KeyValue::character("    "), 'C').isEmpty());
    EXPECT_EQ(normaliseKey(KeyValue::date(0), 'D').number, kEmptyDateKey);
    EXPECT_EQ(normaliseKey(KeyValue::date(2444240), 'D').number, 2444240.0);
    EXPECT_EQ(normaliseKey(KeyValue::numeric(1e16), 'N').number, 999999999999999.0);
}

TEST(KeyValue, ComparisonRules) {
    using K = KeyValue;
    struct Case {
        const char* name;
        K a, b;
        // Equal lets a search key that is a prefix of the stored key match it; Less makes the
        // shorter key sort first.
        PrefixResult prefix;
        bool descending;
        int expected;
    } cases[] = {
        {"partial search matches a longer key", K::character("12345"), K::character("1234567890"),
         PrefixResult::Equal, false, 0},
        {"exact search is less than a longer key", K::character("12345"),
         K::character("1234567890"), PrefixResult::Less, false, -1},
        {"longer search key is greater", K::character("1234567890"), K::character("12345"),
         PrefixResult::Equal, false, 1},
        {"bytes, not collation: Я before а", K::character("\xDF"), K::character("\xE0"),
         PrefixResult::Less, false, -1},
        {"bytes: Ё before А", K::character("\xA8"), K::character("\xC0"), PrefixResult::Less, false,
         -1},
        {"no case folding", K::character("a"), K::character("B"), PrefixResult::Less, false, 1},
        {"empty is less", K{}, K::character("A"), PrefixResult::Equal, false, -1},
        {"empty under non-empty", K::character("A"), K{}, PrefixResult::Equal, false, 1},
        {"two empty keys", K{}, K{}, PrefixResult::Less, false, 0},
        {"descending reverses", K::character("B"), K::character("A"), PrefixResult::Less, true, -1},
        {"numbers", K::numeric(-2), K::numeric(1), PrefixResult::Less, false, -1},
        {"empty date after dates", K::date(kEmptyDateKey), K::date(2460000), PrefixResult::Less,
         false, 1},
    };
    // Each case is checked twice, against a KeyValue and against b written in node form, so both
    // comparison paths must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(compareKeys(c.a, c.b, c.prefix, c.descending), c.expected) << c.name;
        // 23 bytes holds any of the three node forms used here: 12 for N, 8 for D, 23 for C.
        std::vector<std::uint8_t> node(23);
        const char type = c.b.kind == KeyKind::Number ? 'N' : c.b.kind == KeyKind::Date ? 'D' : 'C';
        const std::uint16_t length = type == 'N' ? 12 : (type == 'D' ? 8 : 23);
        keyToNode(c.b, type, length, node.data());
        EXPECT_EQ(compareWithNodeKey(c.a, node.data(), type, length, c.prefix, c.descending),
                  c.expected)
            << c.name << " (node form)";
    }
}

TEST(KeyValue, NodeFormPadsCharactersAndRoundTrips) {
    std::vector<std::uint8_t> node(6);
    // The character key is padded with spaces to the node length, and keyFromNode trims them off
    // again.
    keyToNode(KeyValue::character("AB"), 'C', 6, node.data());
    EXPECT_EQ(std::string(node.begin(), node.end()), "AB    ");
    EXPECT_EQ(keyFromNode(node.data(), 'C', 6).bytes, "AB");
    std::vector<std::uint8_t> date(8);
    keyToNode(KeyValue::date(2444240), 'D', 8, date.data());
    EXPECT_EQ(hex(date.data(), 8), "00 00 00 00 E8 A5 42 41 ") << "1980-01-01 as a double";
    keyToNode(KeyValue{}, 'D', 8, date.data());
    EXPECT_EQ(storage::getDouble(date.data()), kEmptyDateKey);
}

TEST(MdxNode, LeafAndBranchPagesRoundTrip) {
    const std::uint16_t item = 8;  // key length 4
    MdxNode leaf;
    leaf.itemLength = item;
    leaf.prevBlock = 6;
    // Inserting at position 0 twice leaves AAAA before BBBB, as the page bytes show.
    leaf.insert(0, 7, reinterpret_cast<const std::uint8_t*>("BBBB"), 4);
    leaf.insert(0, 3, reinterpret_cast<const std::uint8_t*>("AAAA"), 4);
    // The page starts with the item count and prevBlock, then each item as a 4-byte pointer
    // followed by its key, 8 bytes per item, and zeros after the last.
    const auto page = encodeNode(leaf, 1024);
    EXPECT_EQ(hex(page.data(), 28),
              "02 00 00 00 06 00 00 00 03 00 00 00 41 41 41 41 "
              "07 00 00 00 42 42 42 42 00 00 00 00 ");
    const MdxNode back = decodeNode(page, 8, item, "x.mdx");
    EXPECT_TRUE(back.leaf);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back.pointer(1), 7u);

    // Copying the leaf and clearing the flag gives a branch with the same two items, so only the
    // stored count and the leaf flag differ.
    MdxNode branch = leaf;
    branch.leaf = false;
    const auto branchPage = encodeNode(branch, 1024);
    EXPECT_EQ(storage::getU32(branchPage.data()), 1u)
        << "a branch counts its keys, one fewer than pointers";
    const MdxNode branchBack = decodeNode(branchPage, 8, item, "x.mdx");
    EXPECT_FALSE(branchBack.leaf);
    EXPECT_EQ(branchBack.size(), 2u);
    EXPECT_EQ(branchBack.pointer(1), 7u);
}

TEST(MdxNode, AZeroPageIsAnEmptyLeaf) {
    const std::vector<std::uint8_t> page(1024, 0);
    const MdxNode node = decodeNode(page, 6, 28, "x.mdx");
    EXPECT_TRUE(node.leaf);
    EXPECT_TRUE(node.empty());
}
