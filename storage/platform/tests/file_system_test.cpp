// What the platform layer tells of the file system under a folder, and the replace that a
// share needs: the mount options that keep locks on this machine, a local disk's promises,
// and an old file moved aside by a replace that never finished.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "storage/platform/engine_error.h"
#include "storage/platform/file_system.h"
#include "storage/platform/os_file.h"
#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/whole_file.h"

namespace storage::platform {
namespace {

TEST(FileSystem, MountOptionsThatKeepLocksOnThisMachine) {
    struct Case {
        const char* type;
        const char* source;
        const char* options;
        const char* keeps;
    };
    const Case cases[] = {
        {"cifs", "//server/share", "rw,relatime,vers=3.1.1,cache=strict,actimeo=1", ""},
        {"cifs", "//server/share", "rw,vers=3.0,nobrl,actimeo=1", "nobrl"},
        {"smb3", "//server/share", "rw,nobrl", "nobrl"},
        {"nfs4", "server:/export", "rw,vers=4.2,hard,proto=tcp", ""},
        {"nfs", "server:/export", "rw,vers=3,nolock,proto=tcp", "nolock"},
        {"nfs", "server:/export", "rw,vers=3,local_lock=all", "local_lock=all"},
        {"nfs", "server:/export", "rw,local_lock=posix,vers=3", "local_lock=posix"},
        {"nfs", "server:/export", "rw,local_lock=none,vers=3", ""},
        {"fuse.smbnetfs", "smbnetfs", "rw,user_id=0", "smbnetfs"},
        {"fuse.sharefs", "sharefs", "rw,user_id=0", ""},
        {"fuse.sharefs", "sharefs:nobrl", "rw,user_id=0", "nobrl"},
        {"ext4", "/dev/vda", "rw,relatime,nobrlx", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lockKeepingOption(c.type, c.source, c.options), c.keeps)
            << c.type << " " << c.source << " " << c.options;
    }
}

TEST(FileSystem, ATemporaryFolderIsALocalDiskWhoseLocksAreShared) {
    storagetest::TempFolder folder("file-system");
    const FileSystemTraits traits = fileSystemOf(folder.path());
    EXPECT_TRUE(traits.localDisk) << traits.type;
    EXPECT_TRUE(traits.replacesOpenFiles);
    EXPECT_TRUE(traits.locksShared);
    EXPECT_FALSE(traits.type.empty());
    // a name not there yet is judged by its folder
    EXPECT_EQ(fileSystemOf(folder.file("missing/T.DBF")).type, traits.type);
    EXPECT_NO_THROW(requireSharedLocks(folder.file("T.DBF")));

    OsFile file = OsFile::create(folder.file("a.bin"));
    EXPECT_TRUE(file.stampsFollowWrites());
    EXPECT_TRUE(file.mappingsCoherent());
    EXPECT_TRUE(file.stamp().followsWrites);
}

TEST(FileSystem, AFileMovedAsideByAnUnfinishedReplaceGetsItsNameBackAtTheNextOpen) {
    storagetest::TempFolder folder("file-system");
    const std::string table = folder.file("T.DBF");
    EXPECT_EQ(asideName(table), folder.file("~T.DBF"));
    storagetest::writeText(asideName(table), "old rows");
    {
        OsFile reopened = OsFile::openExisting(table, false);
        char bytes[8] = {};
        ASSERT_EQ(reopened.readAt(0, bytes, sizeof bytes), sizeof bytes);
        EXPECT_EQ(std::string(bytes, sizeof bytes), "old rows");
    }
    EXPECT_FALSE(std::filesystem::exists(asideName(table)));
    // with the name taken, the aside file is not put back over it
    storagetest::writeText(asideName(table), "older");
    EXPECT_FALSE(putBackAside(table));
    EXPECT_EQ(storagetest::readText(table), "old rows");
}

}  // namespace
}  // namespace storage::platform
