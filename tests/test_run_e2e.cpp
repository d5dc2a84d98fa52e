// Whole runs of the game: the real program played by its built-in player, and the game scene
// in a world of our own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "run/GameManager.h"
#include "run/RunTrace.h"
#include "run/Challenge.h"
#include "run/LevelManager.h"
#include "tests/ProgramRun.h"

namespace fs = std::filesystem;

using namespace cc::testing_support;

namespace {

const std::string kTestStage = std::string(CC_RESOURCE_DIR) + "/Levels/TestStage.json";
const std::string kE2eData = std::string(CC_TEST_DATA_DIR) + "/e2e/";

std::vector<nlohmann::json> readLines(const std::string& p) {
    std::vector<nlohmann::json> out;
    std::ifstream f(p);
    for (std::string line; std::getline(f, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

using RunE2eTest = ProgramTest;

}  // namespace

TEST_F(RunE2eTest, TheBuiltInPlayerClimbsTheTestStageToTheFinish) {
    auto r = runReport(
        {"--autoplay", "--stage", kTestStage, "--frames", "3600", "--trace", path("trace.jsonl")});
    EXPECT_GE(r["max_height"].get<double>(), 60.0);
    EXPECT_GE(r["finishes"].get<int>(), 1);
    EXPECT_EQ(r["deaths"], 0);
    EXPECT_EQ(r["drops"], 0);
    // Every barrel of the stage caught the ball on the first climb, and nothing was missed.
    EXPECT_GE(r["catches"].get<int>(), 14);
    EXPECT_GE(r["fires"].get<int>(), 13);
    EXPECT_GT(r["best_score"].get<double>(), 1000.0);
    EXPECT_GE(r["max_multiplier"].get<int>(), 2);

    // The trace: one line a frame, and the first climb takes the ball through every barrel of
    // the stage in order, then over the finish line.
    auto lines = readLines(path("trace.jsonl"));
    ASSERT_EQ(lines.size(), 3600u);
    EXPECT_EQ(lines.front()["frame"], 1);
    EXPECT_EQ(lines.back()["frame"], 3600);
    std::vector<std::string> held;
    bool finished = false;
    for (const auto& l : lines) {
        if (l["state"] == "finished") {
            finished = true;
            break;
        }
        if (l["barrel"].is_string() && (held.empty() || held.back() != l["barrel"]))
            held.push_back(l["barrel"]);
    }
    EXPECT_TRUE(finished);
    const std::vector<std::string> expected = {
        "Start Barrel",  "B01 Plain",     "B02 Auto",  "B03 Guided", "B04 Exploding",
        "B05 Dropping",  "B06 Auto Only", "B07 Plain", "B08 Plain",  "B09 Auto",
        "B10 Exploding", "B11 Guided",    "B12 Plain", "B13 Top"};
    EXPECT_EQ(held, expected);
}

TEST_F(RunE2eTest, TraceLinesCarryTheBallTheBarrelAndTheScore) {
    runReport({"--skip-title", "--autoplay", "--stage", kE2eData + "ShortStage.json", "--frames",
               "900", "--trace", path("trace.jsonl")});
    auto lines = readLines(path("trace.jsonl"));
    ASSERT_EQ(lines.size(), 900u);
    std::set<std::string> states;
    bool goalHeld = false;
    for (const auto& l : lines) {
        for (const char* key : {"frame", "pos", "vel", "state", "barrel", "score", "height_score",
                                "multiplier", "time_scale"})
            ASSERT_TRUE(l.contains(key)) << key << " missing in " << l.dump();
        states.insert(l["state"].get<std::string>());
        if (l["barrel"] == "Goal Barrel") goalHeld = true;
        EXPECT_NE(l["barrel"], "B01 Plain") << "the default stage is still there";
        EXPECT_EQ(l["barrel"].is_string(), l["state"] == "held") << l.dump();
    }
    EXPECT_TRUE(goalHeld);
    for (const char* s : {"intro", "held", "flying", "finished"}) EXPECT_TRUE(states.count(s)) << s;
    // At the first catch the highest point counted is where the ball was one physics step
    // after its hop ended, at rest 4.8 above its start at height 1: 5.8 - 2 x 9.81 / 60^2. The
    // height score is 10 points a unit, the score 1.37 points per point of height score.
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const nlohmann::json& l) { return l["state"] == "held"; });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ((*first)["barrel"], "Start Barrel");
    const double highest = 5.8 - 2 * 9.81 / 3600;
    EXPECT_NEAR((*first)["height_score"].get<double>(), highest * 10, 2e-3) << first->dump();
    EXPECT_NEAR((*first)["score"].get<double>(), highest * 10 * 1.37, 2e-3) << first->dump();
    // The score never falls within a run.
    double last = 0;
    for (const auto& l : lines) {
        if (l["state"] == "intro") last = 0;
        EXPECT_GE(l["score"].get<double>(), last) << l.dump();
        last = l["score"].get<double>();
    }
}

TEST_F(RunE2eTest, ADeathIsCountedAndTheNextRunStartsByItself) {
    auto r = runReport({"--autoplay", "--stage", kE2eData + "HazardStage.json", "--frames", "900",
                        "--trace", path("trace.jsonl")});
    EXPECT_GE(r["deaths"].get<int>(), 1);
    EXPECT_GE(r["runs"].get<int>(), 2);
    EXPECT_EQ(r["finishes"], 0);
    bool dead = false, introAfterDeath = false;
    for (const auto& l : readLines(path("trace.jsonl"))) {
        if (l["state"] == "dead") dead = true;
        if (dead && l["state"] == "intro") introAfterDeath = true;
    }
    EXPECT_TRUE(dead);
    EXPECT_TRUE(introAfterDeath);
}

TEST_F(RunE2eTest, TheBestScoreAndTheGameCountPersistAcrossRuns) {
    auto first =
        runReport({"--skip-title", "--autoplay", "--stage", kTestStage, "--frames", "1300"});
    const double best = first["best_score"].get<double>();
    EXPECT_GT(best, 1000.0) << "the first run completed the stage";

    RunResult count = run({"--data-dir", path("data"), "prefs", "get", "GAME_COUNT"});
    ASSERT_EQ(count.exitCode, 0) << count.err;
    const int games = std::stoi(count.out);
    EXPECT_GE(games, 1);

    auto second = runReport({"--skip-title", "--frames", "60"});
    EXPECT_DOUBLE_EQ(second["best_score"].get<double>(), best);
    EXPECT_EQ(second["score"], 0.0) << "a fresh run starts from nothing";
    RunResult stored = run({"--data-dir", path("data"), "prefs", "get", "BEST_DISTANCE"});
    EXPECT_NEAR(std::stod(stored.out), best, 1e-3);
    EXPECT_EQ(std::stoi(run({"--data-dir", path("data"), "prefs", "get", "GAME_COUNT"}).out),
              games + 1);

    // Another data directory knows nothing of it.
    EXPECT_EQ(runReport({"--frames", "10"}, "other")["best_score"], 0.0);
}

TEST_F(RunE2eTest, ARecordedAutoplayRunReplaysWithoutTheBuiltInPlayer) {
    auto played = runReport({"--autoplay", "--stage", kTestStage, "--frames", "1500",
                             "--record-input", path("rec.jsonl")},
                            "data1");
    auto replayed = runReport(
        {"--stage", kTestStage, "--frames", "1500", "--input", path("rec.jsonl")}, "data2");
    EXPECT_EQ(replayed["state_hash"], played["state_hash"]);
    EXPECT_EQ(replayed["catches"], played["catches"]);
    EXPECT_EQ(replayed["score"], played["score"]);
    EXPECT_GE(played["fires"].get<int>(), 13);

    auto idle = runReport({"--stage", kTestStage, "--frames", "1500"}, "data3");
    EXPECT_NE(idle["state_hash"], played["state_hash"]);
    EXPECT_EQ(idle["fires"], 0);
}

TEST_F(RunE2eTest, ABadStageFileExitsWithCodeTwoAndTheLoadersMessage) {
    std::ofstream(path("not_json.json")) << "{ \"name\": ";
    struct Case {
        std::string file;
        std::vector<std::string> message;
    };
    const Case cases[] = {
        {kE2eData + "BrokenStage.json",
         {"BrokenStage.json", "/children/0/overrides/0/components/0/m_shootingForse",
          "unknown field"}},
        {path("not_json.json"), {"not_json.json"}},
        {path("missing.json"), {"missing.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult r = run({"--headless", "--frames", "5", "--data-dir", path("data"), "--stage",
                           c.file, "--report", "-"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        for (const std::string& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    }
    RunResult noValue = run({"--headless", "--stage"});
    EXPECT_EQ(noValue.exitCode, 2);
    EXPECT_NE(noValue.err.find("--stage needs a value"), std::string::npos) << noValue.err;
    RunResult badFlag = run({"--headless", "--autoplay=yes"});
    EXPECT_EQ(badFlag.exitCode, 2);
    EXPECT_NE(badFlag.err.find("takes no value"), std::string::npos) << badFlag.err;
}

// --- The game scene in a world of our own.

namespace {

// The game scene with the test stage, played by the built-in player.
class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cc::Resources::shared().LoadScene(world, "Game");
        cc::GameSetup::placeStage(world, cc::Resources::shared().LoadPrefab("Levels/TestStage"));
    }

    void step() {
        for (const cc::InputEvent& e : player.NextEvents()) world.input().apply(e);
        world.Step();
    }
    cc::CharacterBall* ball() const { return cc::CharacterBall::InstanceIn(world); }
    cc::Barrel* held() const { return ball() ? ball()->CaughtBarrel() : nullptr; }
    // Steps until `done` holds; false if it did not within `frames`.
    template <class F>
    bool stepUntil(F done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    cc::World world{1};
    cc::AutoPlayer player{world};
};

}  // namespace

TEST_F(GameSceneTest, PredictedShotsLandInTheBarrelAndFrameThePhysicsFlies) {
    // Every shot of the climb is predicted before it is fired; each must reach the barrel the
    // prediction names, after exactly as many frames as predicted.
    int checked = 0;
    while (checked < 12) {
        ASSERT_TRUE(stepUntil([&] { return held() && !held()->m_lerping; }, 600));
        cc::Barrel* from = held();
        if (from->m_barrelTarget) {  // guided: not a free flight
            ASSERT_TRUE(stepUntil([&] { return held() != from; }, 600));
            continue;
        }
        cc::AutoPlayer::Flight f = player.PredictShot(*from, *ball());
        if (from->gameObject().name() == "B07 Plain") {
            // Straight up and back into itself: only steering on the way down reaches B08.
            EXPECT_EQ(f.hit, nullptr);
            const cc::Barrel* b08 = nullptr;
            for (cc::GameObject* o : world.FindWithTag("Untagged"))
                if (o->name() == "B08 Plain") b08 = o->GetComponent<cc::Barrel>();
            ASSERT_NE(b08, nullptr);
            EXPECT_EQ(player.PredictShot(*from, *ball(), b08).hit, b08);
        }
        // Wait for the shot, then count frames from the frame it was fired.
        ASSERT_TRUE(stepUntil([&] { return held() != from; }, 600));
        if (!f.hit) continue;  // a steered shot (the prediction has no steering here)
        int frames = 0;
        ASSERT_TRUE(stepUntil(
            [&] {
                ++frames;
                return held() != nullptr;
            },
            600));
        EXPECT_EQ(held(), f.hit) << from->gameObject().name();
        EXPECT_EQ(frames - 1, f.frames) << from->gameObject().name();
        ++checked;
    }
}

TEST_F(GameSceneTest, EachRunRebuildsTheStage) {
    cc::LevelManager* levels = cc::LevelManager::InstanceIn(world);
    ASSERT_NE(levels, nullptr);
    auto built = [&]() -> cc::GameObject* {
        return levels->m_level ? &levels->m_level->gameObject() : nullptr;
    };
    ASSERT_TRUE(
        stepUntil([&] { return held() && held()->gameObject().name() == "B05 Dropping"; }, 3000));
    // The exploding barrel below has blown up.
    cc::GameObject* stage = built();
    ASSERT_NE(stage, nullptr);
    cc::GameObject* exploding = stage->find("B04 Exploding");
    ASSERT_NE(exploding, nullptr);
    EXPECT_FALSE(exploding->activeSelf());

    // A new run brings a fresh stage, with the barrel back.
    cc::GameManager::InstanceIn(world)->RestartGame();
    ASSERT_TRUE(stepUntil([&] { return ball() && ball()->IntroSequenceActive(); }, 10));
    stage = built();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->find("B04 Exploding"), nullptr);
    EXPECT_TRUE(stage->find("B04 Exploding")->activeSelf());
    EXPECT_EQ(cc::RunTrace::StateOf(world), std::string("intro"));
}
