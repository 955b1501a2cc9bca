// Fuzz target over the text files of the shared and working folders: the site tree
// "VHU.tvf" (parsed, walked, trimmed as the picker does, searched for a site code) and an
// INI settings file (read, then one key written back). Any outcome but the documented ones
// (a tree with its error text, a SettingsError) — a crash, a hang, a sanitizer report — is
// a fault.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/core/settings_file.h"
#include "waterbook/core/site_tree.h"

namespace {

void readAsSiteTree(std::string_view bytes) {
    waterbook::SiteTree tree = waterbook::parseSiteTree(bytes);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        (void)waterbook::isChoosableNode(tree.nodes[i].text);
        (void)waterbook::endOfSubtree(tree, i);
    }
    (void)waterbook::nodeList(tree);
    waterbook::removeLeadingTopNodes(tree, 21);
    (void)waterbook::completeSiteText(bytes, bytes.substr(0, 12));
    (void)waterbook::completeSiteText(bytes, "01.01.00.001");
}

const std::string& scratchFile() {
    static const std::string path = [] {
        return std::filesystem::temp_directory_path().string() + "/fuzz_text_files." +
               std::to_string(::getpid()) + ".ini";
    }();
    return path;
}

void readAsSettings(std::string_view bytes) {
    std::FILE* out = std::fopen(scratchFile().c_str(), "wb");
    if (!out) {
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    try {
        toolkit::SettingsFile file(scratchFile());
        (void)file.read("PATH", "SP", "");
        (void)file.read("SAVE", "BVU", "0");
        (void)file.read("EXIT", "BR", "");
        file.write("EXIT", "BR", "2,5,0");
        (void)file.read("EXIT", "BR", "");
    } catch (const toolkit::SettingsError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAsSiteTree(bytes);
    readAsSettings(bytes);
    return 0;
}
