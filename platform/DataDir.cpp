/*
 * Picks and creates the directory for the player's data, then lets one process at a time claim it
 * through flock on a file inside. resolveDataDir throws on failure, while the DataDirLock
 * constructor reports through problem_ and leaves fd_ at -1. The constructor creates the lock file
 * but not the directory, so the directory must exist first. A holder writes its role and pid into
 * the file, and a process refused the lock reads that line to decide whether to wait.
 */
#include "platform/DataDir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace cc {

namespace {

namespace fs = std::filesystem;

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeDirectory() {
    std::string home = envValue("HOME");
    if (!home.empty()) return home;
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with found left null, so both are checked. pw_dir points
    // into buf and is copied into the result before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string defaultDataDir() {
    std::string xdg = envValue("XDG_DATA_HOME");
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    if (!xdg.empty() && xdg.front() == '/') return (fs::path(xdg) / "cannonclimb").string();
    std::string home = homeDirectory();
    if (home.empty())
        throw DataDirError(
            "cannot find the data directory: neither XDG_DATA_HOME nor HOME is set "
            "(use --data-dir DIR)");
    return (fs::path(home) / ".local" / "share" / "cannonclimb").string();
}

// The holder's line in the lock file: "game 123" or "prefs 456".
std::string holderOf(int fd, bool& isGame) {
    char buf[64] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string line = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    // An empty or unreadable file leaves the role empty and ends at "another process".
    line = line.substr(0, line.find('\n'));
    const auto space = line.find(' ');
    const std::string role = line.substr(0, space);
    const std::string pid =
        space == std::string::npos ? "" : " (pid " + line.substr(space + 1) + ")";
    isGame = role == "game";
    if (isGame) return "the game" + pid;
    if (role == "prefs") return "a prefs command" + pid;
    return "another process";
}

}  // namespace

DataDirLock::DataDirLock(const std::string& dir, Role role, std::chrono::milliseconds patience)
    : path_((fs::path(dir) / kFileName).string()) {
    // No O_TRUNC: until the lock is taken, the text belongs to the current holder. O_CLOEXEC keeps
    // the descriptor out of programs started by exec, which would otherwise keep the lock alive.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        problem_ = "cannot open the lock file " + path_ + ": " + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            problem_ = "cannot lock " + path_ + ": " + std::strerror(errno);
            ::close(fd);
            return;
        }
        problem_ = holderOf(fd, heldByGame_) + " is using " + dir;
        // Tested after an attempt, so zero patience still tries once. The holder is read again on
        // each pass, so the wait also ends when a game takes over from a prefs command.
        if (heldByGame_ || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    problem_.clear();
    heldByGame_ = false;
    // Say who holds it; only a message depends on this, so a failed write changes nothing.
    const std::string line =
        std::string(role == Role::Game ? "game " : "prefs ") + std::to_string(::getpid()) + "\n";
    // Emptied first, since a shorter line would leave the tail of a longer old one behind.
    if (::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, line.data(), line.size(), 0);
        (void)written;
    }
    fd_ = fd;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::string resolveDataDir(const std::string& overrideDir) {
    std::string dir = overrideDir.empty() ? defaultDataDir() : overrideDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw DataDirError("cannot create the data directory " + dir + ": " + ec.message());
    if (!fs::is_directory(dir, ec))
        throw DataDirError("the data directory " + dir + " exists but is not a directory");
    return dir;
}

}  // namespace cc
