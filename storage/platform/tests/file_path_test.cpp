// The parts of file paths: separators of both platforms, dots in folder names, names
// without an extension or with several dots.

#include "storage/platform/file_path.h"

#include <gtest/gtest.h>

namespace storage::platform {
namespace {

TEST(FilePath, SplitsFolderStemAndExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* stem;
        const char* extension;
    };
    // Each row gives a path, then its folder with the trailing separator kept, its stem, and its
    // extension with the dot; dots in folder names never start an extension, a lone trailing dot
    // is an extension of its own, and a name starting with a dot is all extension with an empty
    // stem.
    const Case cases[] = {
        {"SVOGVR.DBF", "", "SVOGVR", ".DBF"},
        {"/srv/data/SVOGVR.DBF", "/srv/data/", "SVOGVR", ".DBF"},
        {"C:\\DATA\\svogvr.dbf", "C:\\DATA\\", "svogvr", ".dbf"},
        {"/srv/data.2024/SVOGVR", "/srv/data.2024/", "SVOGVR", ""},
        {"C:\\DATA.OLD\\SVOGVR", "C:\\DATA.OLD\\", "SVOGVR", ""},
        {"/srv/data/arch.2024.dbf", "/srv/data/", "arch.2024", ".dbf"},
        {"/srv/data/TABLE.", "/srv/data/", "TABLE", "."},
        {"/srv/data/.hidden", "/srv/data/", "", ".hidden"},
        {"/srv/data/", "/srv/data/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(stemOf(c.path), c.stem) << c.path;
        EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
        // An extension counts as present whenever it is not empty, so "TABLE." has one, the single
        // dot.
        EXPECT_EQ(hasExtension(c.path), *c.extension != '\0') << c.path;
        // The name without its folder is always the stem and the extension put back together.
        EXPECT_EQ(fileNameOf(c.path), std::string(c.stem) + c.extension) << c.path;
    }
}

TEST(FilePath, ReplacesAndAddsExtensions) {
    struct Case {
        const char* path;
        const char* replaced;   // with ".mdx"
        const char* defaulted;  // with ".DBF" when missing
    };
    // withExtension replaces only what follows the last dot of the name, while
    // withDefaultExtension keeps any extension already there in its own case: "arch.2024.dbf"
    // stays ".dbf", not ".DBF".
    const Case cases[] = {
        {"/srv/data/SVOGVR.DBF", "/srv/data/SVOGVR.mdx", "/srv/data/SVOGVR.DBF"},
        {"/srv/data.2024/SVOGVR", "/srv/data.2024/SVOGVR.mdx", "/srv/data.2024/SVOGVR.DBF"},
        {"C:\\DATA.OLD\\SVOGVR", "C:\\DATA.OLD\\SVOGVR.mdx", "C:\\DATA.OLD\\SVOGVR.DBF"},
        {"arch.2024.dbf", "arch.2024.mdx", "arch.2024.dbf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withExtension(c.path, ".mdx"), c.replaced) << c.path;
        EXPECT_EQ(withDefaultExtension(c.path, ".DBF"), c.defaulted) << c.path;
    }
}

TEST(FilePath, ComparesExtensionsWhateverTheCase) {
    EXPECT_TRUE(extensionIs("_pk1.MDX", ".mdx"));
    EXPECT_TRUE(extensionIs("/a.b/_pk1.Dbf", ".dbf"));
    // The dot lies in the folder name, and the file "_pk1" has no extension at all.
    EXPECT_FALSE(extensionIs("/a.mdx/_pk1", ".mdx")) << "a folder's dot is no extension";
    // Only the last extension counts, and here that is ".bak".
    EXPECT_FALSE(extensionIs("_pk1.mdx.bak", ".mdx"));
    // Without a dot, a name that merely ends in the letters "mdx" has no extension.
    EXPECT_FALSE(extensionIs("_pkmdx", ".mdx"));
}

}  // namespace
}  // namespace storage::platform
