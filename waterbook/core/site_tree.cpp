/*
 * Parses the VHU.tvf bytes into a flat list of nodes with levels and answers questions about it.
 * Subtrees are ranges of the list: a node and the nodes after it with a greater level. Both
 * parseSiteTree and completeSiteText split lines with linesOf.
 */
#include "waterbook/core/site_tree.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace waterbook {
namespace {

// The lines of a text file; CR LF, LF and CR each end a line. A final line end opens no
// further line.
std::vector<std::string_view> linesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            // CR LF is consumed as one line end. "a\r\nb" gives "a" and "b", while "a\n\nb" gives
            // "a", an empty line and "b".
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A last line without a line end is kept; empty input gives no lines.
    if (start < bytes.size()) {
        lines.push_back(bytes.substr(start));
    }
    return lines;
}

}  // namespace

std::string invalidLevelMessage(int level, std::string_view text) {
    return toolkit::cp1251("Неверный уровень (") + std::to_string(level) +
           toolkit::cp1251(") узла \"") + std::string(text) + toolkit::cp1251("\" в файле VHU.tvf");
}

SiteTree parseSiteTree(std::string_view bytes) {
    SiteTree tree;
    for (std::string_view line : linesOf(bytes)) {
        std::size_t depth = 0;
        while (depth < line.size() && (line[depth] == ' ' || line[depth] == '\t')) {
            ++depth;
        }
        const std::string_view text = line.substr(depth);
        int level = 0;
        // The first node is level 0 at any depth. Every later node takes its depth as its level,
        // so an empty line becomes a top-level node with empty text.
        if (!tree.nodes.empty()) {
            const int previous = tree.nodes.back().level;
            // For example, after a node of level 1, a line of depth 3 stops the read, while depths
            // 0 to 2 are accepted.
            if (depth > static_cast<std::size_t>(previous) + 1) {
                tree.error = invalidLevelMessage(static_cast<int>(depth), text);
                break;
            }
            level = static_cast<int>(depth);
        }
        tree.nodes.push_back({std::string(text), level});
    }
    return tree;
}

bool isChoosableNode(std::string_view nodeText) {
    // FieldOf takes the fourth "."-separated field, and the range check compares texts, not
    // numbers.
    const std::string field = toolkit::FieldOf(nodeText, 4, '.');
    return field >= "001" && field <= "999";
}

std::size_t endOfSubtree(const SiteTree& tree, std::size_t position) {
    const int level = tree.nodes[position].level;
    std::size_t end = position + 1;
    // With levels 0, 1, 2, 1, 0, position 0 gives 4 and position 1 gives 3.
    while (end < tree.nodes.size() && tree.nodes[end].level > level) {
        ++end;
    }
    return end;
}

void removeLeadingTopNodes(SiteTree& tree, int count) {
    for (int i = 0; i < count && !tree.nodes.empty(); ++i) {
        const auto end = static_cast<std::ptrdiff_t>(endOfSubtree(tree, 0));
        // The tree is not empty here, so node 0 exists and the erase removes that node with all
        // its descendants.
        tree.nodes.erase(tree.nodes.begin(), tree.nodes.begin() + end);
    }
}

std::vector<std::string> nodeList(const SiteTree& tree) {
    std::vector<std::string> texts;
    texts.reserve(tree.nodes.size());
    for (const SiteNode& node : tree.nodes) {
        texts.push_back(node.text);
    }
    return texts;
}

std::optional<std::string> completeSiteText(std::string_view treeBytes, std::string_view siteText) {
    const std::string wanted = toolkit::TrimText(siteText);
    for (std::string_view line : linesOf(treeBytes)) {
        const std::string trimmed = toolkit::TrimText(line);
        if (toolkit::TrimText(std::string_view(trimmed).substr(0, 12)) == wanted) {
            return trimmed;
        }
    }
    return std::nullopt;
}

}  // namespace waterbook
