#pragma once
// Where the player's data lives on this machine.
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

}  // namespace cc
