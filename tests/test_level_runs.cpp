// A run that climbs a stage (--stage) is a level run wherever the game asks: the world never
// snaps back, no endless chunks are stacked, balloons keep the levels' spacing, the camera stops
// 4 units below the level's top and the revive offer follows the level rule. Played with the
// real game scene and the built-in player, and with the real program.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/PowerupManager.h"
#include "platform/GameObject.h"
#include "platform/PrefabLoader.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/render/Camera.h"
#include "run/CacheDepot.h"
#include "run/Challenge.h"
#include "run/ChallengeSystem.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "tests/ProgramRun.h"

using namespace cc;
using namespace cc::testing_support;

namespace {

// Two copies of the test stage stacked: 128 units of climb, well over the snap-back height of
// 100, with the lower copy's finish line taken out.
nlohmann::json TallStageDoc() {
    return nlohmann::json::parse(R"({
        "name": "Tall Stage",
        "components": [{"type": "Challenge", "m_height": 128}],
        "children": [
            {"template": "Levels/TestStage", "name": "Lower",
             "overrides": [{"path": "Finish", "active": false}]},
            {"template": "Levels/TestStage", "name": "Upper", "position": [0, 64]}
        ]
    })");
}

std::shared_ptr<const Prefab> TallStage() {
    return PrefabLoader::Load(
        std::make_shared<const nlohmann::json>(TallStageDoc()), "Tall Stage", "tall stage",
        [](const std::string& p) { return Resources::shared().LoadPrefab(p); });
}

// The game scene, with a stage or without (endless), played by the built-in player.
class LevelRun : public ::testing::Test {
  protected:
    void Load(bool withStage) {
        world.makeCurrent();
        Resources::shared().LoadScene(world, "Game");
        if (withStage) GameSetup::placeStage(world, TallStage());
    }
    void step() {
        for (const InputEvent& e : player.NextEvents()) world.input().apply(e);
        world.Step();
    }
    template <class F>
    bool stepUntil(F done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    GameManager& gm() const { return *GameManager::InstanceIn(world); }
    CharacterBall* ball() const { return CharacterBall::InstanceIn(world); }
    std::string held() const {
        const Barrel* b = ball() ? ball()->CaughtBarrel() : nullptr;
        return b ? b->gameObject().name() : "";
    }
    int liveChunks() const {
        const CacheDepot* depot = CacheDepot::InstanceIn(world);
        const auto* list =
            depot ? depot->GetCachedItemList(ChallengeSystem::kChallengeCacheKey) : nullptr;
        int n = 0;
        if (list)
            for (const GameObject* o : list->Instances()) n += o->activeInHierarchy() ? 1 : 0;
        return n;
    }

    World world{1};
    AutoPlayer player{world};
};

}  // namespace

TEST_F(LevelRun, TheModeAndTheLevelTopComeFromOnePlace) {
    Load(false);
    EXPECT_TRUE(gm().IsEndlessMode());
    EXPECT_TRUE(GameManager::IsEndlessModeIn(world));
    EXPECT_FALSE(gm().HasLevelTop());
    EXPECT_EQ(gm().LevelHeight(), 0.f);

    World staged(1);
    staged.makeCurrent();
    Resources::shared().LoadScene(staged, "Game");
    GameSetup::placeStage(staged, TallStage());
    const GameManager& g = *GameManager::InstanceIn(staged);
    EXPECT_FALSE(g.IsEndlessMode());
    EXPECT_FALSE(GameManager::IsEndlessModeIn(staged));
    // The level is built when the run has its ball.
    for (int i = 0; i < 600 && !LevelManager::InstanceIn(staged)->m_level; ++i) staged.Step();
    const Challenge* level = LevelManager::InstanceIn(staged)->m_level.get();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(g.HasLevelTop());
    EXPECT_FLOAT_EQ(g.LevelHeight(), level->gameObject().position().y + 128);
    EXPECT_FLOAT_EQ(g.MaxLevelHeight(), g.LevelHeight());
}

TEST_F(LevelRun, ATallStageIsClimbedToItsTopWithoutMovingTheWorld) {
    Load(true);
    PowerupManager& pm = *PowerupManager::InstanceIn(world);
    pm.SpawnHeightRange = {5, 5};  // the endless step: never taken in a level
    pm.SpawnHeightRangeLevels = {30, 30};
    ASSERT_TRUE(stepUntil([&] { return gm().HasLevelTop(); }, 600));  // built with the ball
    const float top = gm().MaxLevelHeight();
    ASSERT_GT(top, 130.f);
    const GameObject& rig = FollowBall::InstanceIn(world)->gameObject();
    float highestRig = 0;
    bool finished = false;
    for (int frame = 0; frame < 2400 && !finished; ++frame) {
        step();
        ASSERT_EQ(gm().m_levelOffset.y, 0.f) << "the world moved at frame " << frame;
        ASSERT_EQ(liveChunks(), 0) << "a chunk was stacked at frame " << frame;
        // The shake may lift the rig a little above its limit.
        ASSERT_LE(rig.position().y, top - 4 + 0.3f) << "frame " << frame;
        highestRig = std::max(highestRig, rig.position().y);
        finished = ball() && ball()->IsFinished();
    }
    ASSERT_TRUE(finished);
    EXPECT_GT(ball()->gameObject().position().y, 100.f);  // caught above 100: no snap-back
    EXPECT_GT(highestRig, top - 4 - 0.5f);                // it did climb to its limit
    // Balloons went up at the levels' spacing.
    EXPECT_GE(pm.m_nextSpawnPosition.y, 60.f);
    EXPECT_FLOAT_EQ(std::fmod(pm.m_nextSpawnPosition.y, 30.f), 0.f);
    // Height and score are the stage's own: at most the top, 10 points per unit.
    EXPECT_LE(gm().HighestPoint(), top + 2);
    EXPECT_NEAR(gm().CurrentHeightScore(), 10 * gm().HighestPoint(), 1);
}

TEST_F(LevelRun, AReviveIsOfferedByTheLevelRule) {
    // Height score (points) against half the level's top (units): offered high in the stage,
    // refused at a height score of 0, where the endless rule would offer (no best score yet).
    Load(true);
    ASSERT_TRUE(stepUntil([&] { return held() == "B08 Plain"; }, 2400));
    ASSERT_GE(gm().CurrentHeightScore(), 0.5f * gm().LevelHeight());
    ASSERT_TRUE(ball()->CanOfferRevive());
    gm().ShowGameOver();
    EXPECT_EQ(gm().RevivedCount(), 1);

    // The next run (started by the scene itself), at its first barrel.
    ASSERT_TRUE(stepUntil(
        [&] { return gm().RevivedCount() == 0 && ball() && ball()->CanOfferRevive(); }, 600));
    gm().m_highestPos = 0;
    ASSERT_EQ(gm().CurrentHeightScore(), 0.f);
    gm().ShowGameOver();
    EXPECT_EQ(gm().RevivedCount(), 0);
}

// --- The program.

using TallStageProgram = ProgramTest;

TEST_F(TallStageProgram, ClimbsToTheFinishWithASaneScore) {
    const std::string stage = path("tall.json");
    std::ofstream(stage) << TallStageDoc().dump();
    const nlohmann::json r =
        runReport({"--skip-title", "--autoplay", "--stage", stage, "--frames", "1500"});
    EXPECT_EQ(r["snapbacks"], 0);
    EXPECT_EQ(r["chunks_placed"], 0);
    EXPECT_EQ(r["finishes"], 1);
    EXPECT_EQ(r["deaths"], 0);
    const double maxHeight = r["max_height"].get<double>();
    EXPECT_GT(maxHeight, 125);
    EXPECT_LT(maxHeight, 145);  // the finish line is about 130 up
    // The stage's 145 units pay 10 points each at 1.37 a point and at most the best combo;
    // bumpers and walls add at most 50 a hit. A world moved back 100 at a catch would count the
    // same height again and again.
    const double bound =
        1.37 * r["max_multiplier"].get<double>() * 1450 + 50.0 * r["catches"].get<double>();
    EXPECT_LT(r["score"].get<double>(), bound);
    EXPECT_NEAR(r["height_score"].get<double>(), 10 * maxHeight, 2);
}
