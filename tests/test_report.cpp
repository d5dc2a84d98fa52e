// The run's accounting: what the world books as made during a run (plain, tagged, nested tags,
// only while a run is active), the tallies that pickups, power-ups and balloons bump when the ball
// takes them, and the report of a short endless autoplay run of the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/CharacterBall.h"
#include "gameplay/PowerupManager.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "run/RunStats.h"
#include "tests/ProgramRun.h"

using namespace cc;
using namespace cc::testing_support;

namespace {

GameObject& place(World& w, Resources& res, const std::string& path, Vec3 at = {}) {
    return Instantiate(w, *res.LoadPrefab(path), at, 0.f);
}

}  // namespace

TEST(CreationAccounting, BooksPlainMakesOnlyInARunAndTaggedOnesToTheOutermostTag) {
    World w;
    w.makeCurrent();
    Resources res{CC_TEST_DATA_DIR};
    w.CreateObject("Before the run");
    EXPECT_EQ(w.objectsCreatedInRun(), 0u);

    w.setRunActive(true);
    GameObject& a = w.CreateObject("A");
    w.CreateObject("Child", &a);
    place(w, res, "pickups/Coin");  // a template counts every object it holds: 3
    EXPECT_EQ(w.objectsCreatedInRun(), 5u);

    {
        World::CreationTag chunk(w, "chunk");
        w.CreateObject("In the chunk");
        {
            World::CreationTag inner(w, "ball");  // the outer tag wins
            place(w, res, "pickups/Coin");
        }
        w.CreateObject("Still in the chunk");
    }
    EXPECT_EQ(w.objectsCreatedInRun(), 5u);
    EXPECT_EQ(w.objectsCreatedUnder("chunk"), 5u);
    EXPECT_EQ(w.objectsCreatedUnder("ball"), 0u);
    w.CreateObject("After the tags");
    EXPECT_EQ(w.objectsCreatedInRun(), 6u);

    w.setRunActive(false);
    w.CreateObject("Between runs");
    {
        World::CreationTag chunk(w, "chunk");  // tags book whether a run is on or not
        w.CreateObject("Cached between runs");
    }
    EXPECT_EQ(w.objectsCreatedInRun(), 6u);
    EXPECT_EQ(w.objectsCreatedUnder("chunk"), 6u);

    // Tallies are bookkeeping only: the world hash does not see them.
    const std::uint64_t hash = w.stateHash();
    w.counters().add(RunStats::kCoins, 5);
    w.counters().add(RunStats::kCoins);
    EXPECT_EQ(w.counters().get(RunStats::kCoins), 6);
    EXPECT_EQ(w.counters().get("never bumped"), 0);
    EXPECT_EQ(w.stateHash(), hash);
}

TEST(RunTally, WhatTheBallTakesBumpsItsCountersAndPlacedBalloonsAreTheirOwnMaking) {
    World w;
    w.makeCurrent();
    Resources res{CC_TEST_DATA_DIR};
    // A ball past its intro, floating without gravity at the origin, with everything on it.
    CharacterBall& ball = *place(w, res, "pickups/Ball").GetComponent<CharacterBall>();
    ball.m_levelStarted = true;
    ball.m_canPlayApex = true;
    ball.m_body->setKinematic(false);
    for (const char* pickup :
         {"pickups/Coin", "pickups/Chest", "pickups/Life", "pickups/Boost", "pickups/Freeze",
          "pickups/Magnet", "pickups/Shield", "pickups/ShieldBalloon"})
        place(w, res, pickup);
    for (int i = 0; i < 30; ++i) w.Step();  // the chest pays its 3 coins 0.1 s apart

    const Counters& tally = w.counters();
    EXPECT_EQ(tally.get(RunStats::kCoins), 1 + 3);
    EXPECT_EQ(tally.get(RunStats::kChests), 1);
    EXPECT_EQ(tally.get(RunStats::kLives), 1);
    for (const char* kind : {"boost", "freeze", "magnet", "shield"})
        EXPECT_EQ(tally.get(std::string(RunStats::kPowerupPrefix) + kind), 1) << kind;
    EXPECT_EQ(tally.get(RunStats::kBalloonsPopped), 1);  // its load hangs out of reach

    w.setRunActive(true);
    PowerupManager& pm = *place(w, res, "pickups/Powerups").GetComponent<PowerupManager>();
    const std::uint64_t inRun = w.objectsCreatedInRun();
    pm.StartPlacing();
    pm.PowerupSeen();
    ASSERT_EQ(pm.m_balloons.size(), 2u);
    EXPECT_EQ(tally.get(RunStats::kBalloonsPlaced), 2);
    EXPECT_EQ(w.objectsCreatedInRun(), inRun);
    EXPECT_EQ(w.objectsCreatedUnder(RunStats::kTagBalloon), 2u * 4u);  // balloon, visual, load
}

class ReportTest : public ProgramTest {};

TEST_F(ReportTest, AShortEndlessAutoplayRunReportsItsTallies) {
    RunResult r = run({"--headless", "--autoplay", "--frames", "3600", "--seed", "3", "--data-dir",
                       path("data"), "--report", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;

    EXPECT_GE(j["runs"].get<int>(), 1);
    // Play reuses what was made ahead of time: nothing new in the run itself.
    EXPECT_EQ(j["objects_created_in_run"], 0);
    const int placed = j["chunks_placed"].get<int>();
    EXPECT_GT(placed, 0);
    EXPECT_GE(j["chunks_instantiated"].get<int>(), 1);
    EXPECT_LE(j["chunks_instantiated"].get<int>(), placed);
    // The world snaps back every 100 units of climb.
    const double height = j["max_height"].get<double>();
    EXPECT_GE(j["snapbacks"].get<int>(), 1);
    EXPECT_LE(j["snapbacks"].get<int>(), height / 100 + 1);
    EXPECT_EQ(j["deaths"].get<int>(), j["hazard_deaths"].get<int>() + j["fall_deaths"].get<int>());
    EXPECT_GE(j["balloons_placed"].get<int>(), 1);
    EXPECT_LE(j["balloons_popped"].get<int>(), j["balloons_placed"].get<int>());
    for (const char* key : {"coins", "chests", "lives_collected"}) EXPECT_GE(j[key].get<int>(), 0);
    ASSERT_TRUE(j["powerups"].is_object());
    EXPECT_EQ(j["powerups"].size(), 4u);
    for (const char* kind : {"boost", "freeze", "magnet", "shield"})
        EXPECT_GE(j["powerups"][kind].get<int>(), 0) << kind;
}
