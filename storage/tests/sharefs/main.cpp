// sharefs BACKING MOUNT_A MOUNT_B [-o option,option...]
//
// Serves the folder BACKING at the two mount points MOUNT_A and MOUNT_B at once, as a file
// server is reached by two workstations, with the habits of a network client chosen by the
// options (see options.h). Stays in the foreground until SIGTERM, SIGINT or SIGHUP, or until
// both mount points are unmounted; a signal unmounts both.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "storage/tests/sharefs/options.h"
#include "storage/tests/sharefs/session_loop.h"
#include "storage/tests/sharefs/share.h"

// A signal ends the server with files still open through its mounts: what their handles
// hold goes with the process, and is no leak worth a report.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {

using sharefs::Options;

constexpr const char* kUsage =
    "usage: sharefs BACKING MOUNT_A MOUNT_B [-o option,...]\n"
    "options: attr_timeout=SECONDS data_cache=none|lock|coherent mtime=posix|samba\n"
    "         rename=atomic|refuse_open locks=forward|local latency_us=N\n";

struct Arguments {
    std::vector<std::string> places;  // backing, mount A, mount B
    Options options;
};

Arguments parse(int argc, char** argv) {
    Arguments result;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o") {
            if (++i == argc) {
                throw std::invalid_argument("-o needs a value");
            }
            sharefs::applyOptions(argv[i], result.options);
        } else if (arg.rfind("-o", 0) == 0) {
            sharefs::applyOptions(arg.substr(2), result.options);
        } else if (!arg.empty() && arg[0] == '-') {
            throw std::invalid_argument("unknown argument: " + arg);
        } else {
            result.places.push_back(arg);
        }
    }
    if (result.places.size() != 3) {
        throw std::invalid_argument("three folders are needed");
    }
    for (std::string& place : result.places) {
        char* real = ::realpath(place.c_str(), nullptr);
        if (real == nullptr) {
            throw std::system_error(errno, std::generic_category(), place);
        }
        place = real;
        std::free(real);
    }
    return result;
}

// A mount point's path as /proc/self/mountinfo spells it (space, tab, newline and
// backslash as octal escapes) turned back.
std::string unescape(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            result += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Whether a sharefs mount is attached at `path` (one lazily detached is not).
bool mountedAt(const std::string& path) {
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word;
        fields >> id >> parent >> device >> root >> point;
        while (fields >> word && word != "-") {
        }
        std::string type;
        fields >> type;
        if (type == "fuse.sharefs" && unescape(point) == path) {
            return true;
        }
    }
    return false;
}

struct SessionDeleter {
    void operator()(fuse_session* session) const { fuse_session_destroy(session); }
};
using Session = std::unique_ptr<fuse_session, SessionDeleter>;

Session newSession(sharefs::Share& share, int index, const Options& options) {
    const std::string mountOptions = "fsname=" + sharefs::sourceName(options) + ",subtype=sharefs";
    std::array<const char*, 3> argv = {"sharefs", "-o", mountOptions.c_str()};
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    Session session(fuse_session_new(&args, &share.operations(), sizeof(fuse_lowlevel_ops),
                                     share.sessionData(index)));
    fuse_opt_free_args(&args);
    if (!session) {
        throw std::runtime_error("cannot make a FUSE session");
    }
    share.attach(index, session.get());
    return session;
}

// The unmount at the end: a mount still attached is detached (it goes once nothing uses it)
// and the session's device closes, which aborts whatever still waits for an answer. A
// mount detached already (fusermount3 -u -z while in use) has nothing left to unmount,
// and the library's attempt would only report that on stderr.
void unmount(fuse_session* session, const std::string& path) {
    const bool attached = mountedAt(path);
    const int savedErrors = attached ? -1 : ::dup(2);
    if (savedErrors >= 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, 2);
        ::close(null);
    }
    fuse_session_unmount(session);
    if (savedErrors >= 0) {
        ::dup2(savedErrors, 2);
        ::close(savedErrors);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    try {
        arguments = parse(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "sharefs: " << error.what() << "\n" << kUsage;
        return 2;
    }
    // A node number per file a kernel keeps in its cache, each an open O_PATH descriptor.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Signals reach the main thread only, through sigwait; SIGUSR1 tells it that a session
    // ended by itself.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
        sigaddset(&signals, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    try {
        sharefs::Share share(arguments.options, arguments.places[0]);
        std::array<Session, 2> sessions;
        std::array<std::unique_ptr<sharefs::SessionLoop>, 2> loops;
        const pthread_t mainThread = ::pthread_self();
        for (int index = 0; index < 2; ++index) {
            sessions[index] = newSession(share, index, arguments.options);
            if (fuse_session_mount(sessions[index].get(), arguments.places[index + 1].c_str()) !=
                0) {
                if (index == 1) {
                    unmount(sessions[0].get(), arguments.places[1]);
                }
                std::cerr << "sharefs: cannot mount " << arguments.places[index + 1] << "\n";
                return 1;
            }
        }
        for (int index = 0; index < 2; ++index) {
            loops[index] = std::make_unique<sharefs::SessionLoop>(
                sessions[index].get(), share.activity(index),
                [mainThread] { ::pthread_kill(mainThread, SIGUSR1); });
            loops[index]->start();
        }
        for (;;) {
            int signal = 0;
            ::sigwait(&signals, &signal);
            if (signal != SIGUSR1 || (loops[0]->ended() && loops[1]->ended())) {
                break;
            }
        }
        for (int index = 0; index < 2; ++index) {
            loops[index]->stop();
            unmount(sessions[index].get(), arguments.places[index + 1]);
        }
        for (auto& loop : loops) {
            loop.reset();
        }
        for (auto& session : sessions) {
            session.reset();
        }
    } catch (const std::exception& error) {
        std::cerr << "sharefs: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
