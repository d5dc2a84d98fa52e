// The title's moving backdrop: behind the title the built-in player climbs a run of its own,
// which writes nothing the player keeps, leaves the game world as the title leaves it, stops
// the moment play is pressed and never reaches the real run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "gameplay/CharacterBall.h"
#include "platform/PrefStore.h"
#include "run/GameManager.h"
#include "run/RunStats.h"
#include "ui/AttractRun.h"

namespace cc {
namespace {

using testing_support::readFile;
using testing_support::TitleGame;
using M = GAME_MENU;

class Attract : public testing_support::ProgramTest {
  protected:
    // A store with coins and the tutorial seen, so the title comes up alone.
    std::string dataDir() {
        const std::string dir = path("data");
        if (!std::filesystem::exists(dir)) {
            std::filesystem::create_directories(dir);
            PrefStore p(dir);
            p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
            p.SetInt("CURRENCY", 321);
            EXPECT_TRUE(p.Save());
        }
        return dir;
    }
    static AttractRun* backdrop(TitleGame& g) {
        GameObject* o = g.inMenu("Attract Backdrop");
        return o ? o->GetComponent<AttractRun>() : nullptr;
    }
};

TEST_F(Attract, TheBackdropRunClimbsWhileTheGameWorldAndTheStoreStayAsTheTitleLeavesThem) {
    const std::string dir = dataDir();
    const std::string storeBefore = readFile(dir + "/prefs.json");
    TitleGame g(dir);
    ASSERT_TRUE(g.waitFor(M::MAIN));
    AttractRun* run = backdrop(g);
    ASSERT_NE(run, nullptr) << "the title carries the backdrop run";
    g.step(1200);  // 20 s on the title
    World* inner = run->RunWorld();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(run->Shown());
    EXPECT_FALSE(run->Stopped());
    const GameManager* innerGm = GameManager::InstanceIn(*inner);
    ASSERT_NE(innerGm, nullptr);
    EXPECT_GT(inner->counters().get(RunStats::kCoins) + static_cast<int>(innerGm->HighestPoint()),
              10)
        << "the built-in player climbs and collects behind the title";
    EXPECT_NE(CharacterBall::InstanceIn(*inner), nullptr);

    // The game world: still the title's (no ball, no run), its purse and wallet untouched.
    EXPECT_EQ(CharacterBall::InstanceIn(g.w), nullptr);
    EXPECT_FALSE(g.w.runActive());
    EXPECT_EQ(GameManager::InstanceIn(g.w)->Coins, 0);
    EXPECT_EQ(g.w.prefs().GetInt("CURRENCY", 0), 321);
    EXPECT_EQ(g.w.prefs().GetInt("GAME_COUNT", 0), 0) << "the backdrop's runs are not counted";
    EXPECT_EQ(g.w.prefs().GetFloat("BEST_DISTANCE", 0), 0.f);
    EXPECT_EQ(g.w.counters().get(RunStats::kCoins), 0);
    g.prefs.Save();
    EXPECT_EQ(readFile(dir + "/prefs.json"), storeBefore) << "nothing of the backdrop is stored";
}

TEST_F(Attract, PlayStopsTheBackdropAtOnceAndTheRealRunStartsClean) {
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    g.step(600);
    AttractRun* run = backdrop(g);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->Shown());
    const int before = run->StepsRun();
    ASSERT_TRUE(g.press("Play"));
    EXPECT_TRUE(run->Stopped()) << "stopped in the frame of the press";
    EXPECT_LE(run->StepsRun(), before + 2);  // the press's own two frames at most
    const int atPress = run->StepsRun();
    g.step(5);
    EXPECT_EQ(run->StepsRun(), atPress) << "it stands still under the fade";

    for (int i = 0; i < 300 && !CharacterBall::InstanceIn(g.w); ++i) g.step();
    ASSERT_NE(CharacterBall::InstanceIn(g.w), nullptr) << "the real run begins";
    EXPECT_EQ(backdrop(g), nullptr) << "the backdrop went with the title";
    const GameManager& gm = *GameManager::InstanceIn(g.w);
    EXPECT_EQ(gm.Coins, 0);
    EXPECT_EQ(gm.CurrentScore(), 0.f);
    EXPECT_EQ(gm.HighestPoint(), 0.f);
    EXPECT_EQ(g.w.prefs().GetInt("CURRENCY", 0), 321);
    EXPECT_EQ(g.w.prefs().GetInt("GAME_COUNT", 0), 1) << "only the real run is counted";
}

TEST_F(Attract, TwoLaunchesWithTheSameInputEndTheSame) {
    // The backdrop run is part of what a replay repeats: the same title visit, twice.
    auto hashOf = [&](const std::string& sub) {
        const std::string dir = path(sub);
        std::filesystem::create_directories(dir);
        {
            PrefStore p(dir);
            p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
            EXPECT_TRUE(p.Save());
        }
        TitleGame g(dir);
        EXPECT_TRUE(g.waitFor(M::MAIN));
        g.step(400);
        AttractRun* run = backdrop(g);
        EXPECT_NE(run, nullptr);
        return run && run->RunWorld() ? run->RunWorld()->stateHash() ^ g.w.stateHash() : 0;
    };
    const auto a = hashOf("one");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, hashOf("two"));
}

}  // namespace
}  // namespace cc
