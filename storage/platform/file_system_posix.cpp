#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/file_system.h"

// Linux: the kind of a file system from statfs (its magic number), its mount options from
// /proc/self/mountinfo (the line whose device numbers are those of the file).
namespace storage::platform {

namespace {

// Disk file systems of this machine: every write, by any process, goes through one page
// cache and one inode, so stamps and mappings are current.
constexpr std::uint32_t kLocalMagics[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0x794C7630,  // overlayfs (of local layers)
    0xF2F52010,  // f2fs
    0x2FC12FC1,  // zfs
    0x5346544E,  // ntfs3 (a local NTFS disk)
    0x4D44,      // vfat, msdos
    0x2011BAB0,  // exfat
    0x3153464A,  // jfs
    0x52654973,  // reiserfs
    0x28CD3D45,  // cramfs
    0x73717368,  // squashfs
};

bool isLocalMagic(std::uint32_t magic) {
    for (const std::uint32_t local : kLocalMagics) {
        if (local == magic) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> splitOptions(std::string_view text) {
    std::vector<std::string> options;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        if (end > start) {
            options.emplace_back(text.substr(start, end - start));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return options;
}

// mountinfo escapes blanks and backslashes in paths as \ooo.
std::string unescapeMountPath(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct MountLine {
    std::string mountPoint;
    std::string type;
    std::string source;
    std::vector<std::string> options;  // per-mount and per-superblock options together
};

// The line of /proc/self/mountinfo for the device `major:minor`; the last one wins (a
// mount over another).
std::optional<MountLine> mountOfDevice(unsigned major, unsigned minor) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::optional<MountLine> found;
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional fields] - type source super
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint, mountOptions;
        if (!(fields >> id >> parent >> numbers >> root >> mountPoint >> mountOptions) ||
            numbers != device) {
            continue;
        }
        std::string word;
        while (fields >> word && word != "-") {
        }
        MountLine mount;
        std::string superOptions;
        fields >> mount.type >> mount.source >> superOptions;
        mount.mountPoint = unescapeMountPath(mountPoint);
        mount.options = splitOptions(mountOptions);
        for (std::string& option : splitOptions(superOptions)) {
            mount.options.push_back(std::move(option));
        }
        found = std::move(mount);
    }
    return found;
}

bool hasOption(const std::vector<std::string>& options, std::string_view name) {
    for (const std::string& option : options) {
        if (option == name) {
            return true;
        }
    }
    return false;
}

std::atomic<bool> writesAllowed{false};

FileSystemTraits traitsOf(const struct stat& st, const struct statfs& fs) {
    FileSystemTraits traits;
    traits.localDisk = isLocalMagic(static_cast<std::uint32_t>(fs.f_type));
    traits.replacesOpenFiles = traits.localDisk;
    if (const auto mount = mountOfDevice(major(st.st_dev), minor(st.st_dev))) {
        traits.type = mount->type;
        traits.mountPoint = mount->mountPoint;
        std::string options;
        for (const std::string& option : mount->options) {
            options += option + ",";
        }
        traits.lockOption = lockKeepingOption(mount->type, mount->source, options);
        traits.locksShared = traits.lockOption.empty();
        // NFS keeps a renamed-over open file alive on the server (silly rename): replacing
        // is atomic there as on a local disk.
        if (mount->type == "nfs" || mount->type == "nfs4") {
            traits.replacesOpenFiles = true;
        }
    } else {
        std::ostringstream magic;
        magic << "0x" << std::hex << static_cast<std::uint32_t>(fs.f_type);
        traits.type = magic.str();
    }
    return traits;
}

}  // namespace

std::string lockKeepingOption(const std::string& type, const std::string& source,
                              const std::string& optionText) {
    const std::vector<std::string> options = splitOptions(optionText);
    if (type == "cifs" || type == "smb3" || type == "smbfs") {
        return hasOption(options, "nobrl") ? "nobrl" : "";
    }
    if (type == "nfs" || type == "nfs4") {
        for (const char* option : {"nolock", "local_lock=all", "local_lock=posix"}) {
            if (hasOption(options, option)) {
                return option;
            }
        }
        return "";
    }
    if (type == "fuse.smbnetfs") {
        return "smbnetfs";  // the user-space SMB client keeps every lock on this machine
    }
    // Any other file system that says so, in its options or its source name (a FUSE file
    // system names itself there).
    if (hasOption(options, "nobrl") || source.find("nobrl") != std::string::npos) {
        return "nobrl";
    }
    return "";
}

FileSystemTraits fileSystemOf(const std::string& path) {
    std::string existing = path;
    std::optional<std::string> found = findExisting(existing);
    while (!found) {
        const std::string folder = folderOf(existing);
        if (folder.empty() || folder == existing) {
            return {};
        }
        existing = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1)
                                                             : folder;
        found = findExisting(existing);
        if (existing == "/") {
            break;
        }
    }
    const std::string real = osPath(found ? *found : existing);
    struct stat st {};
    struct statfs fs {};
    if (::stat(real.c_str(), &st) != 0 || ::statfs(real.c_str(), &fs) != 0) {
        return {};
    }
    // Asked anew each time (opens for writing, a program's start): a device number may
    // stand for another mount, with other options, after an unmount.
    return traitsOf(st, fs);
}

OpenFilePromises promisesOf(std::intptr_t descriptor) {
    struct statfs fs {};
    if (::fstatfs(static_cast<int>(descriptor), &fs) != 0) {
        return {};
    }
    const bool local = isLocalMagic(static_cast<std::uint32_t>(fs.f_type));
    return {local, local};
}

bool stampsFollowWritesAt(const std::string& systemPath) {
    struct statfs fs {};
    return ::statfs(systemPath.c_str(), &fs) == 0 &&
           isLocalMagic(static_cast<std::uint32_t>(fs.f_type));
}

void allowWritesWithoutSharedLocks(bool allow) {
    writesAllowed = allow;
}

bool writesWithoutSharedLocksAllowed() {
    return writesAllowed;
}

void requireSharedLocks(const std::string& path) {
    if (writesAllowed) {
        return;
    }
    const FileSystemTraits traits = fileSystemOf(path);
    if (traits.locksShared) {
        return;
    }
    DbfErrorContext context;
    context.file = path;
    context.detail = traits.type + " at " + traits.mountPoint + ", option " + traits.lockOption;
    throw DbfError(DbfErrorKind::LocksNotShared,
                   formatMessage("Locks on file %s do not reach the file server: writing is "
                                 "refused",
                                 {path}),
                   std::move(context));
}

}  // namespace storage::platform
