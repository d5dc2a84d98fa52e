// The level map and levels mode played through the title flow as a player plays them: the
// title's level button, the map's nodes by progress, a level started from its node, finished,
// the results' next level, the gift nodes and the first-visit pan.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiScrollView.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "tests/ProgramRun.h"
#include "tests/TitleGame.h"
#include "ui/LevelMarker.h"
#include "ui/LevelsMenu.h"
#include "ui/MenuManager.h"

using namespace cc;
using testing_support::TitleGame;
using M = GAME_MENU;

namespace {

class LevelMap : public testing_support::ProgramTest {
  protected:
    std::string dataDir() {
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
    // A store with the tutorial seen and the given progress.
    void Progress(int completed, int seen, int panned = 1) {
        PrefStore p(dataDir());
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.SetInt("TUTORIAL_PAN_COMPLETE", panned);
        p.SetInt("MAX_LEVEL_COMPLETED", completed);
        p.SetInt("MAX_LEVEL_UNLOCKED_SEEN", seen);
        ASSERT_TRUE(p.Save());
    }
    int stored(const std::string& key, int def = -1) {
        return PrefStore(dataDir()).GetInt(key, def);
    }
    static LevelsMenu* Map(TitleGame& g) {
        GameMenu* m = g.menus().GetActiveMenu();
        return m ? m->gameObject().GetComponent<LevelsMenu>() : nullptr;
    }
    static void OpenMap(TitleGame& g) {
        ASSERT_TRUE(g.waitFor(M::MAIN));
        ASSERT_TRUE(g.press("Levels"));
        ASSERT_TRUE(g.waitFor(M::LEVELS));
    }
};

}  // namespace

TEST_F(LevelMap, OpensFromTheTitleWithOneNodePerEntry) {
    Progress(-1, 0);
    TitleGame g(dataDir());
    OpenMap(g);
    LevelsMenu* map = Map(g);
    ASSERT_NE(map, nullptr);
    const LevelManager& levels = *LevelManager::InstanceIn(g.w);
    ASSERT_EQ(static_cast<int>(map->Markers().size()), levels.EntryCount());
}
