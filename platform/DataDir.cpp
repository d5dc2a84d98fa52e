#include "platform/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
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
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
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

}  // namespace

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
