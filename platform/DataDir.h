#pragma once
// Where the player's data lives on this machine, and the lock that keeps two processes from
// writing it at once.
#include <chrono>
#include <stdexcept>
#include <string>

namespace cc {

// The data directory cannot be found or created. The message names the path and the reason.
class DataDirError : public std::runtime_error {
  public:
    explicit DataDirError(const std::string& msg) : std::runtime_error(msg) {}
};

// Returns the data directory, creating it (and its parents) when missing:
//   `overrideDir` when non-empty (used as given, relative paths from the working directory),
//   else $XDG_DATA_HOME/cannonclimb when XDG_DATA_HOME is an absolute path,
//   else $HOME/.local/share/cannonclimb (the home directory from the user database when HOME
//   is unset). Throws DataDirError when no home is known or the directory cannot be created.
std::string resolveDataDir(const std::string& overrideDir);

// An advisory lock (flock) on <data dir>/prefs.lock, held by whoever may write the data
// directory: the game for the whole of its life, a `prefs` command for one change (so that it
// reads the store, changes it and saves it with nobody else writing in between). The lock file
// names its holder ("game <pid>" or "prefs <pid>") so that others can say who has it; it is
// never removed. The lock goes with the process: a crash or a kill releases it.
class DataDirLock {
  public:
    static constexpr const char* kFileName = "prefs.lock";
    enum class Role { Game, Command };

    // Tries to take the lock on `dir` for `role`. While a `prefs` command holds it, waits up to
    // `patience` for it to finish; the game holds it for its whole life, so a game holder is
    // never waited for.
    DataDirLock(const std::string& dir, Role role, std::chrono::milliseconds patience);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // When not held: who holds it ("the game (pid 12)", "another prefs command (pid 34)") or
    // why the lock file could not be used.
    const std::string& problem() const { return problem_; }
    // Whether the game is what holds the lock (so a wait would be useless).
    bool heldByGame() const { return heldByGame_; }
    std::string path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool heldByGame_ = false;
    std::string problem_;
};

}  // namespace cc
