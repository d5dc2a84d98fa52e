#pragma once
// The designers' overview of levels mode: `cannonclimb levels` prints the level list
// (Levels/LevelList.json) as a table, with each level's height, its barrels and the frames the
// built-in player takes to climb it from the start platform to the finish line.
//
// ClimbLevel is the climb itself, shared with the tests: the game scene with the level on the
// start chunk, no title, a fresh store (nothing bought, no head start) and the built-in player.
#include <iosfwd>
#include <string>
#include <vector>

namespace cc {

struct LevelClimb {
    bool finished = false;
    int frames = -1;   // the frame in which the ball crossed the finish line (-1: never)
    int deaths = 0;    // deaths before that (each followed by a new run of the same level)
    float height = 0;  // the level's height
    int barrels = 0;   // barrels in the level
};

// Climbs the level template at `resourcePath` ("Levels/L01_FirstShots") for at most `maxFrames`
// frames. Throws DataError for a level that does not load.
LevelClimb ClimbLevel(const std::string& resourcePath, int maxFrames);

// One entry of the level list.
struct LevelEntry {
    std::string filename;  // template name under "Levels/" (empty for a gift node)
    float rewardModifier = 0;
    std::string name;  // text term of its name
    bool gift() const { return rewardModifier != 0; }
};
// Reads Levels/LevelList.json from the resources; throws DataError (file, place, reason).
std::vector<LevelEntry> ReadLevelList();

// `cannonclimb levels [--max-frames N]`: the table on `out`; 0 when every level was finished,
// 1 when one was not (its row says so), 2 for a wrong argument.
int runLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cc
