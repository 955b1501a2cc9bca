/*
 * Starts the sharefs program as a child process that serves one backing folder at two FUSE mount
 * points, and learns whether each point is mounted by reading /proc/self/mountinfo. The
 * constructor forks and execs sharefs, then polls mountinfo until both mounts appear, the child
 * dies or 10 s pass. stop() unmounts, ends the child with SIGTERM and then SIGKILL, and records
 * its exit status once, so later calls and the destructor only return it. unavailableReason mounts
 * a throwaway share once per process and caches the outcome, and openOnServer reads the child's
 * /proc descriptor table.
 */
#include "storage/tests/support/share_mount.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#endif

namespace storagetest {

namespace {

namespace fs = std::filesystem;

#ifdef __linux__

// kMountWait bounds the constructor's wait for both mounts, and kExitWait is the grace given to
// SIGTERM in stop(); kPoll is the sleep between checks in both.
constexpr auto kMountWait = std::chrono::seconds(10);
constexpr auto kExitWait = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(10);

// A path as /proc/self/mountinfo spells it (octal escapes for space, tab, newline, \).
std::string unescape(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash with at least three characters after it is read as three octal digits:
        // "a\040b" becomes "a b", and i then skips the digits.
        if (text[i] == '\\' && i + 3 < text.size()) {
            result += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The source name of the sharefs mount attached at `path` (the last one mounted there);
// empty when there is none. The path is made absolute through its folder, which is no
// mount point: the mount point itself may be a mount whose program is gone.
std::string sharefsSourceAt(const std::string& path) {
    std::error_code error;
    const fs::path given(path);
    // Only the parent folder is resolved, so `path` itself is never stat'ed, and "a" is then
    // joined to that resolved folder.
    const std::string real =
        (fs::canonical(given.parent_path(), error) / given.filename()).string();
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    std::string source;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word, type, name;
        fields >> id >> parent >> device >> root >> point;
        // The optional fields, of varying number, run up to a lone "-"; the filesystem type and
        // the source follow it.
        while (fields >> word && word != "-") {
        }
        fields >> type >> name;
        // There is no break, so when several sharefs mounts are stacked on one point, the last
        // line listed wins.
        if (type == "fuse.sharefs" && unescape(point) == real) {
            source = unescape(name);
        }
    }
    return source;
}

bool mounted(const std::string& path) {
    return !sharefsSourceAt(path).empty();
}

// Runs a program found on PATH with its output and errors thrown away; its exit status,
// or -1 when it could not run.
int run(std::vector<std::string> arguments) {
    // argv points into `arguments`, the function's own copy, which lives until execvp has run.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        // In the child, standard output and error go to /dev/null, and 127 is the status when exec
        // fails.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1, the same as a failed fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void unmount(const std::string& path) {
    // Each step runs only if the one before left the point mounted; fusermount3's exit status is
    // ignored, and mountinfo decides instead.
    if (!mounted(path)) {
        return;
    }
    run({"fusermount3", "-u", path});
    if (mounted(path)) {
        // still in use (an open file, a process inside): detached now, gone when unused
        run({"fusermount3", "-u", "-z", path});
    }
    if (mounted(path)) {
        ::umount2(path.c_str(), MNT_DETACH);
    }
}

// Whether `pid` ended within `wait`; its status in `status`.
bool reaped(pid_t pid, std::chrono::steady_clock::duration wait, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // WNOHANG returns 0 while the child still runs; any error other than EINTR also ends the
        // wait, with `status` left as it was.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

#endif

// What must be at hand before sharefs can start.
std::string missingPieces() {
#ifndef __linux__
    // The checks go from build time to run time: platform, then build option, then program file,
    // then /dev/fuse; the first failure found is reported.
    return "sharefs is a Linux (FUSE) file system";
#elif !defined(WD_SHAREFS_PROGRAM)
    return "sharefs was not built (libfuse3-dev was missing when the build was configured)";
#else
    if (::access(WD_SHAREFS_PROGRAM, X_OK) != 0) {
        return std::string("sharefs is not at ") + WD_SHAREFS_PROGRAM;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    }
    return "";
#endif
}

}  // namespace

const std::vector<ShareConfiguration>& shareConfigurations() {
    // This is built once on first use; "nolocks" leaves every other option at sharefs's defaults.
    static const std::vector<ShareConfiguration> configurations = {
        {"attr0", "attr_timeout=0,data_cache=none,locks=forward"},
        {"attr1", "attr_timeout=1,data_cache=lock,locks=forward"},
        {"attr30", "attr_timeout=30,data_cache=lock,locks=forward"},
        {"attr1_coherent", "attr_timeout=1,data_cache=coherent,locks=forward"},
        {"samba",
         "attr_timeout=1,data_cache=coherent,mtime=samba,rename=refuse_open,locks=forward"},
        {"nolocks", "locks=local"},
    };
    return configurations;
}

std::string shareOptions(std::string_view name) {
    for (const ShareConfiguration& configuration : shareConfigurations()) {
        if (configuration.name == name) {
            return configuration.options;
        }
    }
    // Names are compared exactly, and the first match is returned.
    throw std::invalid_argument("no share configuration named " + std::string(name));
}

// GoogleTest finds this through argument-dependent lookup in storagetest.
void PrintTo(const ShareConfiguration& configuration, std::ostream* out) {
    *out << configuration.name;
}

std::string ShareMount::unavailableWhy() {
    const std::string reason = unavailableReason();
    // ./test asks for the share (WD_REQUIRE_SHARE=1): there a missing share fails the
    // test that needs it instead of skipping it unseen.
    if (const char* required = std::getenv("WD_REQUIRE_SHARE");
        !reason.empty() && required != nullptr && std::string(required) == "1") {
        throw std::runtime_error("the share file system is required here: " + reason);
    }
    return reason;
}

std::string ShareMount::unavailableReason() {
    // The static lambda runs once per process, so every test after the first gets the cached
    // answer, a failure included.
    static const std::string why = [] {
        if (std::string missing = missingPieces(); !missing.empty()) {
            return missing;
        }
        try {
            ShareMount probe;
            // A mount that works but ends with a non-zero status, such as 143 from SIGTERM, still
            // counts as unavailable.
            if (const int status = probe.stop(); status != 0) {
                return "sharefs did not end cleanly (status " + std::to_string(status) + ")";
            }
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string();
    }();
    return why;
}

ShareMount::ShareMount(const std::string& options)
    : root_("share"), backing_(root_.file("backing")), a_(root_.file("a")), b_(root_.file("b")) {
    for (const std::string* folder : {&backing_, &a_, &b_}) {
        fs::create_directory(*folder);
    }
    if (std::string missing = missingPieces(); !missing.empty()) {
        stopped_ = true;
        throw std::runtime_error("sharefs cannot run here: " + missing);
    }
#if defined(__linux__) && defined(WD_SHAREFS_PROGRAM)
    // For example, options "locks=local" give {program, backing, a, b, "-o", "locks=local"}; empty
    // options add no "-o".
    std::vector<std::string> arguments = {WD_SHAREFS_PROGRAM, backing_, a_, b_};
    if (!options.empty()) {
        arguments.insert(arguments.end(), {"-o", options});
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The pid is taken before fork: if this process has already died before prctl takes effect,
    // getppid differs in the child, and the child exits instead of outliving it.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        stopped_ = true;
        throw std::runtime_error(std::string("cannot start sharefs: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        // Ends with the thread that started it; keeps no descriptor of the test open (an
        // open file on a mount would keep that mount busy).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    while (!mounted(a_) || !mounted(b_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped, so stop() must not signal or wait for it; it only
            // removes any mount left behind.
            pid_ = -1;
            stop();
            throw std::runtime_error("sharefs ended before mounting (" +
                                     (WIFEXITED(status)
                                          ? "exit status " + std::to_string(WEXITSTATUS(status))
                                          : "signal " + std::to_string(WTERMSIG(status))) +
                                     ") with options '" + options + "'");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // A throwing constructor gets no destructor call, so the child and its mounts are
            // cleaned up here before the throw.
            stop();
            throw std::runtime_error("sharefs did not mount " + a_ + " and " + b_ + " within 10 s");
        }
        std::this_thread::sleep_for(kPoll);
    }
#else
    (void)options;
#endif
}

ShareMount::~ShareMount() {
    stop();
}

const std::string& ShareMount::path(Side side) const {
    switch (side) {
        case Side::A:
            return a_;
        case Side::B:
            return b_;
        case Side::Backing:
            break;
    }
    // This is reached by Side::Backing, and by any value outside the three listed.
    return backing_;
}

std::string ShareMount::file(Side side, const std::string& name) const {
    // For example, file(Side::A, "t.dbf") gives a_ + "/t.dbf".
    return (fs::path(path(side)) / name).string();
}

std::string ShareMount::source(Side side) const {
#ifdef __linux__
    return side == Side::Backing ? std::string() : sharefsSourceAt(path(side));
#else
    (void)side;
    return "";
#endif
}

std::set<std::string> ShareMount::openOnServer() const {
    std::set<std::string> names;
#ifdef __linux__
    if (pid_ <= 0 || stopped_) {
        return names;
    }
    const std::string process = "/proc/" + std::to_string(pid_);
    std::error_code error;
    // The trailing "/" stops a sibling such as "backing2" from matching, and it is cut off with
    // the prefix; the folder is canonical because /proc descriptor links give resolved paths.
    const std::string folder = fs::canonical(backing_, error).string() + "/";
    // The error_code overloads skip a descriptor that closes during the scan instead of throwing.
    for (const auto& entry : fs::directory_iterator(process + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (error || target.rfind(folder, 0) != 0) {
            continue;
        }
        // O_PATH descriptors (sharefs keeps one for each name a kernel knows) open nothing
        std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
        std::string word;
        unsigned long flags = 0;
        while (info >> word) {
            if (word == "flags:") {
                // /proc fdinfo prints "flags:" in octal, so the value is read with std::oct.
                info >> std::oct >> flags;
                break;
            }
        }
        if ((flags & O_PATH) == 0) {
            // The set keeps one entry for a file that is open through several descriptors.
            names.insert(target.substr(folder.size()));
        }
    }
#endif
    return names;
}

int ShareMount::stop() {
    if (stopped_) {
        return status_;
    }
    // The flag is set first, so a second call, or the destructor after an earlier stop(), returns
    // status_ untouched.
    stopped_ = true;
#ifdef __linux__
    unmount(a_);
    unmount(b_);
    if (pid_ > 0) {
        int status = 0;
        ::kill(pid_, SIGTERM);
        // SIGTERM gets kExitWait to work; after that, SIGKILL and a blocking wait always reap the
        // child.
        if (!reaped(pid_, kExitWait, status)) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        // For example, SIGKILL (9) gives 137; without a child, status_ stays 0.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
    }
    // a mount left by a program that did not end cleanly
    unmount(a_);
    // This second pass removes mounts that a child killed mid-way left behind.
    unmount(b_);
#endif
    return status_;
}

}  // namespace storagetest
