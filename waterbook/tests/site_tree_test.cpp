/*
 * Tests the site tree reader. A node's level is the count of its leading blanks or tabs, and a
 * line may go at most one level deeper than the line before. A bad level stops the read with a
 * Russian error that names the line and keeps the nodes read so far. Further tests cover which
 * nodes can be chosen, dropping leading top nodes with their descendants, and completing a bare
 * code from the tree bytes.
 */
#include "waterbook/core/site_tree.h"

#include <gtest/gtest.h>

#include "toolkit/core/cp1251.h"

namespace waterbook {
namespace {

using toolkit::cp1251;

TEST(SiteTree, ReadsLevelsFromLeadingBlanksAndTabs) {
    // Mixed line ends, a tab for a level, an empty line and trailing blanks kept.
    const std::string bytes =
        "01  A\r\n 01.01  B\n\t\t01.01.01  C\r   01.01.01.001  D  \r\n02  E\r\n\r\n";
    const SiteTree tree = parseSiteTree(bytes);
    ASSERT_FALSE(tree.error) << *tree.error;
    const std::vector<SiteNode> expected = {{"01  A", 0},       {"01.01  B", 1},
                                            {"01.01.01  C", 2}, {"01.01.01.001  D  ", 3},
                                            {"02  E", 0},       {"", 0}};
    EXPECT_EQ(tree.nodes, expected);
    // endOfSubtree gives the index just past the last descendant. From node 0 or from node 2 that
    // is node 4, the next top-level line.
    EXPECT_EQ(endOfSubtree(tree, 0), 4u);
    EXPECT_EQ(endOfSubtree(tree, 2), 4u);
}

TEST(SiteTree, FirstLineIsTopLevelAndShallowerLinesCloseBranches) {
    // The first line is read as level 0 whatever its indent, so its two blanks are ignored.
    const SiteTree tree = parseSiteTree("  01  A\r\n 01.01  B\r\n  01.01.01  C\r\n02  E\r\n");
    ASSERT_FALSE(tree.error);
    const std::vector<SiteNode> expected = {
        {"01  A", 0}, {"01.01  B", 1}, {"01.01.01  C", 2}, {"02  E", 0}};
    EXPECT_EQ(tree.nodes, expected);
    // Depth 3 after a node of level 0 is more than one level deeper: an error.
    const SiteTree bad = parseSiteTree("01  A\r\n 01.01  B\r\n   01.01.01.001  D\r\n02  E\r\n");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(*bad.error, cp1251("Неверный уровень (3) узла \"01.01.01.001  D\" в файле VHU.tvf"));
    EXPECT_EQ(bad.nodes.size(), 2u) << "the nodes before the bad line stay";
}

TEST(SiteTree, ChoosableNodesHaveASiteNumberFrom001To999) {
    const struct {
        const char* text;
        bool choosable;
    } cases[] = {
        {"01.01.01.001  D", true},
        {"01.01.01.999", true},
        {"01.01.01.500  Имя. Ещё", true},
        {"01.01.01.000  Ноль", false},
        {"01.01.01.999  Имя", false},
        {"01.01.01  C", false},
        {"01  A", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The texts are converted to cp1251 first, since the nodes hold the file's bytes.
        EXPECT_EQ(isChoosableNode(cp1251(c.text)), c.choosable) << c.text;
    }
}

TEST(SiteTree, SeasListDropsLeadingTopNodesWithTheirDescendants) {
    std::string bytes;
    // 23 top nodes of three lines each; dropping 21 of them leaves the last two with their
    // children, six nodes in all.
    for (int top = 1; top <= 23; ++top) {
        bytes += std::to_string(top) + "  top\r\n 1.1  child\r\n  1.1.1  grandchild\r\n";
    }
    SiteTree tree = parseSiteTree(bytes);
    removeLeadingTopNodes(tree, 21);
    ASSERT_EQ(tree.nodes.size(), 6u);
    EXPECT_EQ(tree.nodes[0].text, "22  top");
    EXPECT_EQ(tree.nodes[3].text, "23  top");

    // With only two top nodes, asking for 21 empties the tree and stops there.
    SiteTree small = parseSiteTree("01  A\r\n 01.01  B\r\n02  E\r\n");
    removeLeadingTopNodes(small, 21);
    EXPECT_TRUE(small.nodes.empty()) << "the deletion stops at an empty tree";
}

TEST(SiteTree, CompletesABareSiteCodeFromTheTreeFile) {
    const std::string bytes = cp1251(
        "01  Балтийский\r\n\t01.01  Неман\r\n\t\t01.01.00  Нет\r\n"
        "\t\t\t01.01.00.001  Неман от истока  \r\n");
    // The code is trimmed of blanks before the search, and the node text comes back without its
    // indent or its trailing blanks.
    EXPECT_EQ(completeSiteText(bytes, " 01.01.00.001 "), cp1251("01.01.00.001  Неман от истока"));
    EXPECT_FALSE(completeSiteText(bytes, "01")) << "only the first 12 characters count";
    EXPECT_FALSE(completeSiteText(bytes, "01.01.00.002"));
    EXPECT_EQ(nodeList(parseSiteTree(bytes)).size(), 4u);
}

}  // namespace
}  // namespace waterbook
