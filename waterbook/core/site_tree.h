#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The saved tree of water-management sites, "VHU.tvf" in the directories folder.
//
// File layout: plain text in Windows-1251, one node a line, lines ended by CR LF (a bare LF
// or CR also ends a line). The depth of a line is the number of blanks and tabs it starts
// with; the rest of the line, trailing blanks included, is the node text ("code  name"). The
// first line is a top-level node whatever its depth; a further line is a sibling of the
// previous node at the same depth, its child one level deeper, or a sibling of the ancestor
// at its depth when it is shallower. A line more than one level deeper than the previous
// node is an invalid level: reading stops there.
//
// The tree is kept as its nodes in tree order (the order of the file) with their levels;
// a node's descendants are the nodes after it with a greater level.
namespace waterbook {

struct SiteNode {
    std::string text;
    int level = 0;  // 0 for top-level nodes

    bool operator==(const SiteNode&) const = default;
};

struct SiteTree {
    std::vector<SiteNode> nodes;  // tree order
    // Set when reading stopped at a line of an invalid level; `nodes` holds what came
    // before it.
    std::optional<std::string> error;
};

// Reads the tree from the bytes of a "VHU.tvf" file.
SiteTree parseSiteTree(std::string_view bytes);

// The text of the invalid-level error for a line of `level` holding `text`.
std::string invalidLevelMessage(int level, std::string_view text);

// Whether a node text names a site that can be chosen: its fourth "."-separated field
// lies between "001" and "999" inclusive, by text comparison.
bool isChoosableNode(std::string_view nodeText);

// Removes the first top-level node with all its descendants, `count` times or until the
// tree is empty (the seas list of the picker drops the 21 basin districts).
void removeLeadingTopNodes(SiteTree& tree, int count);

// The position after the last descendant of the node at `position`.
std::size_t endOfSubtree(const SiteTree& tree, std::size_t position);

// The node texts in tree order.
std::vector<std::string> nodeList(const SiteTree& tree);

// The site text of a bare site code: the first line of the tree file whose trimmed text,
// cut to 12 characters and trimmed, equals the trimmed site text, trimmed as a whole;
// nothing when no line has it.
std::optional<std::string> completeSiteText(std::string_view treeBytes, std::string_view siteText);

}  // namespace waterbook
