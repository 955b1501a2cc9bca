#pragma once

#ifdef __linux__
#include <sys/mount.h>
#endif

#include <cstddef>
#include <filesystem>
#include <string>

// A small tmpfs mounted on a folder of its own, for the tests that need a file system
// really full or really read-only. Mounting needs the right to (root, or a user namespace
// that grants it) on Linux: mounted() is false without it, or elsewhere, and such a test
// skips.
namespace platformtest {

class TmpfsFolder {
  public:
    TmpfsFolder(const std::string& folder, std::size_t bytes)
        : folder_(folder), options_("size=" + std::to_string(bytes)) {
        std::filesystem::create_directories(folder_);
#ifdef __linux__
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
#endif
    }
    ~TmpfsFolder() {
#ifdef __linux__
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
#endif
    }
    TmpfsFolder(const TmpfsFolder&) = delete;
    TmpfsFolder& operator=(const TmpfsFolder&) = delete;

    bool mounted() const {
        return mounted_;
    }
    std::string file(const std::string& name) const {
        return folder_ + "/" + name;
    }
    // Mounts it read-only from now on (the files stay); false when refused.
    bool makeReadOnly() {
#ifdef __linux__
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       options_.c_str()) == 0;
#else
        return false;
#endif
    }

  private:
    std::string folder_;
    std::string options_;
    bool mounted_ = false;
};

}  // namespace platformtest
