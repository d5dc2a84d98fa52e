#pragma once
// `cannonclimb leaderboard ...`: the device's leaderboard and player profiles from the shell.
#include <ostream>
#include <string>
#include <vector>

namespace cc {

// Runs the words after "leaderboard":
//   (nothing) or show [BOARD]   the leaderboard as a table: rank, player, score (BOARD defaults
//                               to the endless one, "endless")
//   profiles                    every profile: id, name, and which one the game signs in as
//   rename OLD NEW              gives the profile named OLD (or with id OLD) the name NEW
//   help                        the usage, on `out`
// The database is leaderboard.db in resolveDataDir(dataDirOverride); a damaged one is kept
// aside and a fresh one started, like the game does. Returns 0 on success, 1 when the database
// cannot be used or a profile is not found, 2 on wrong usage (message on `err`).
int runLeaderboardCommand(const std::vector<std::string>& args, const std::string& dataDirOverride,
                          std::ostream& out, std::ostream& err);

std::string leaderboardUsageText();

}  // namespace cc
