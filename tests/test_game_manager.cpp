// The run: height score, score and combo, the world time scale and the freeze, the revive
// decision, stored best score and game count, the play routine and the visible rectangle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ScaledTime.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/PrefStore.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/Challenge.h"
#include "run/DistanceMarkerManager.h"
#include "run/GameManager.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

// A run manager (menus' stand-in off), the height-score scale at the origin and a ball moved
// by hand. The ball is in play (past its intro) unless said otherwise.
struct RunScene {
    World w;
    GameManager& gm;
    DistanceMarkerManager* markers = nullptr;
    CharacterBall* ball = nullptr;

    explicit RunScene(bool withMarkers = true, PrefStore* prefs = nullptr)
        : gm(w.CreateObject("GameManager").AddComponent<GameManager>()) {
        gm.AutoRestart = false;
        if (prefs) w.setPrefs(prefs);
        if (withMarkers) markers = &w.CreateObject("Markers").AddComponent<DistanceMarkerManager>();
        GameObject& b = w.CreateObject("Ball");
        b.setPosition({0, 0, 1});
        ball = &b.AddComponent<CharacterBall>();
        ball->m_levelStarted = true;
        w.Step();
    }

    void climb(float y, int frames = 1) {
        ball->gameObject().setPosition({0, y, 1});
        steps(frames);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.Step();
    }
    // A barrel for the ball's revive point.
    Barrel& lastBarrel(bool autoFire = false, bool active = true) {
        GameObject& o = w.CreateObject("Barrel");
        auto& b = o.AddComponent<Barrel>();
        b.m_autoFire = autoFire;
        o.SetActive(active);
        ball->m_lastBarrel = &b;
        return b;
    }
};

// A scratch folder for a persistent preference store.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

Resources& testResources() {
    static Resources res(CC_TEST_DATA_DIR);
    return res;
}

// The managers template: run manager (menus' stand-in off), scale, start chunk, marker.
GameManager& makeManagers(World& w) {
    GameObject& root = Instantiate(w, *testResources().LoadPrefab("run/Managers"));
    return *root.GetComponent<GameManager>();
}

int ballsIn(const World& w) {
    int n = 0;
    for (GameObject* r : w.roots())
        n += static_cast<int>(r->GetComponentsInChildren<CharacterBall>(true).size());
    return n;
}

}  // namespace

// ------------------------------------------------------------------ height score

TEST(HeightScore, ConvertsHeightAboveTheManagerByItsScale) {
    struct Case {
        float managerY, between;
        int per;
        float height, score;
    };
    const Case cases[] = {
        {0, 10, 100, 12.5f, 125},  // 10 points per unit by default
        {2, 10, 100, 12.5f, 105},  // the manager 2 units higher: 20 points less
        {0, 5, 100, 1, 20},        // 5 units per step: 20 points per unit
        {0, 10, 100, -3, -30},     // below the manager: negative
        {-4, 10, 50, 6, 50},
    };
    for (const Case& c : cases) {
        World w;
        GameObject& o = w.CreateObject("Markers");
        o.setPosition({0, c.managerY, 0});
        auto& m = o.AddComponent<DistanceMarkerManager>();
        m.DistanceBetweenMarkers = c.between;
        m.DistancePerMarker = c.per;
        EXPECT_FLOAT_EQ(m.GetScoreFromHeight(c.height), c.score) << c.managerY << " " << c.height;
    }
}

TEST(HeightScore, TheRunsHighestPointBecomesScoreAtTheScoreFactor) {
    RunScene s;
    s.climb(12.5f);
    EXPECT_FLOAT_EQ(s.gm.HighestPoint(), 12.5f);
    EXPECT_FLOAT_EQ(s.gm.CurrentHeightScore(), 125);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 0);  // the score follows the previous frame's height
    s.steps(1);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 125 * 1.37f);
}

TEST(HeightScore, WithoutAManagerOnlyBonusesScoreAndTheWorldKeepsItsPace) {
    RunScene s(/*withMarkers=*/false);
    s.climb(80, 3);
    EXPECT_FLOAT_EQ(s.gm.CurrentHeightScore(), 0);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 0);
    EXPECT_FLOAT_EQ(GameManager::deltaScale(), 1);
    s.gm.SetCurrentScore(s.gm.CurrentScore() + s.gm.BumperBonus);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 50);
}

// ------------------------------------------------------------------ combo

TEST(GameManagerCombo, CountedCatchesRaiseTheMultiplierWithinTheWindow) {
    struct Catch {
        int framesBefore;  // frames stepped before this catch
        bool counts = true;
    };
    struct Case {
        const char* name;
        std::vector<Catch> catches;
        int multiplier, segment;
    };
    const std::vector<Case> cases = {
        {"four, a second apart", {{0}, {60}, {60}, {60}}, 2, 0},
        {"three", {{0}, {60}, {60}}, 1, 3},
        {"eight", {{0}, {60}, {60}, {60}, {60}, {60}, {60}, {60}}, 3, 0},
        {"just under 2 s apart", {{0}, {118}, {118}, {118}}, 2, 0},
        {"a 2 s gap resets", {{0}, {60}, {60}, {121}}, 1, 1},
        {"a 2 s gap after the raise", {{0}, {1}, {1}, {1}, {121, false}}, 1, 0},
        {"an uncounted catch does not count", {{0}, {1}, {1, false}, {1}}, 1, 3},
        {"uncounted catches keep nothing alive", {{0}, {1}, {1}, {100, false}, {30}}, 1, 1},
    };
    for (const Case& c : cases) {
        RunScene s;
        for (const Catch& k : c.catches) {
            s.steps(k.framesBefore);
            s.gm.BarrelCaught(k.counts);
        }
        s.steps(1);
        EXPECT_EQ(s.gm.CurrentMultiplier(), c.multiplier) << c.name;
        EXPECT_EQ(s.gm.MultiplierSegment(), c.segment) << c.name;
    }
}

TEST(GameManagerCombo, EveryCatchShortensTheAimingLineUntilItIsGone) {
    RunScene s;
    for (int i = 1; i <= 10; ++i) s.gm.BarrelCaught(i % 2 == 0);
    EXPECT_NEAR(s.gm.PredictionDistance(), 0.5f, 1e-6);
    for (int i = 0; i < 10; ++i) s.gm.BarrelCaught(true);
    EXPECT_NEAR(s.gm.PredictionDistance(), 0, 1e-6);
    s.gm.BarrelCaught(false);
    EXPECT_EQ(s.gm.PredictionDistance(), 0);
    s.gm.Reset();
    EXPECT_EQ(s.gm.PredictionDistance(), 1);
}

// ------------------------------------------------------------------ score

TEST(GameManagerScore, HeightPaysAtTheMultiplierOfItsGainAndBonusesAreNotMultiplied) {
    RunScene s;
    s.climb(10, 2);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 100 * 1.37f);

    for (int i = 0; i < 4; ++i) s.gm.BarrelCaught(true);
    ASSERT_EQ(s.gm.CurrentMultiplier(), 2);
    s.climb(20, 2);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 100 * 1.37f + 100 * 1.37f * 2);

    const float before = s.gm.CurrentScore();
    s.climb(5, 3);  // falling back gains nothing, nor does climbing back to the old best
    s.climb(20, 3);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), before);

    // The ball adds its bumper and wall bonuses straight onto the score.
    s.gm.SetCurrentScore(s.gm.CurrentScore() + s.gm.BumperBonus);
    s.gm.SetCurrentScore(s.gm.CurrentScore() + s.gm.WallBonus);
    s.steps(1);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), before + 50 + 20);
}

TEST(GameManagerScore, SnapBacksLeaveScoreHighestPointAndMarkerWhereTheyWere) {
    RunScene s;
    GameObject& marker = s.w.CreateObject("Height marker");
    s.gm.HeightMarker = &marker;
    s.climb(95, 2);
    const float score = s.gm.CurrentScore();
    EXPECT_EQ(marker.position(), (Vec3{0, 95, 0}));

    for (int i = 1; i <= 2; ++i) {
        s.gm.SnapBack(100);
        s.climb(95 - 100.f * i, 2);  // the ball moved down with the world
        EXPECT_FLOAT_EQ(s.gm.HighestPoint(), 95);
        EXPECT_FLOAT_EQ(s.gm.CurrentScore(), score);
        EXPECT_FLOAT_EQ(marker.position().y, 95 - 100.f * i);
    }
    EXPECT_FLOAT_EQ(s.gm.m_levelOffset.y, -200);
    s.climb(-95, 2);  // 105 in level coordinates
    EXPECT_FLOAT_EQ(s.gm.HighestPoint(), 105);
    EXPECT_FLOAT_EQ(marker.position().y, -95);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), score + 100 * 1.37f);
}

TEST(GameManagerScore, ApexPulsePlaysOnceTheBallStopsSettingNewHeights) {
    RunScene s;
    for (int i = 1; i <= 5; ++i) s.climb(static_cast<float>(i));
    EXPECT_TRUE(s.gm.m_canPlayDistancePulse);
    s.steps(11);  // 0.18 s without a new height
    EXPECT_TRUE(s.gm.m_canPlayDistancePulse);
    s.steps(2);
    EXPECT_FALSE(s.gm.m_canPlayDistancePulse);
}

TEST(GameManagerScore, HeightIsNotTrackedDuringTheIntroNorAfterTheFinishLine) {
    RunScene s;
    s.ball->m_levelStarted = false;  // intro not over
    s.climb(30, 3);
    EXPECT_EQ(s.gm.HighestPoint(), 0);

    s.ball->m_levelStarted = true;
    s.climb(10, 2);
    GameObject& fireworks = s.w.CreateObject("Fireworks");
    fireworks.setPosition({3, 3, 7});
    fireworks.SetActive(false);
    s.gm.CelebrationFireworks = &fireworks;
    s.gm.SetCurrentScore(12);

    s.gm.LevelFinished();
    s.climb(40, 2);
    EXPECT_FLOAT_EQ(s.gm.HighestPoint(), 10);
    EXPECT_FLOAT_EQ(s.gm.CurrentScore(), 12);
    s.steps(176);  // 3 s after the finish line, minus a frame
    EXPECT_TRUE(s.gm.IsPlaying());
    s.steps(3);
    EXPECT_TRUE(s.gm.IsLevelComplete());
    EXPECT_FALSE(s.gm.IsPlaying());
    EXPECT_FLOAT_EQ(s.w.prefs().GetFloat(GameManager::kBestDistanceKey), 12);

    s.steps(8);  // the results open 0.1 s later, fireworks at the bottom of the screen
    EXPECT_TRUE(fireworks.activeSelf());
    EXPECT_EQ(fireworks.position(), (Vec3{0, -17.777778f / 2, 7}));
}

// ------------------------------------------------------------------ time scale

TEST(GameManagerTimeScale, RisesWithTheHeightScoreToItsCeiling) {
    RunScene s;
    const std::pair<float, float> cases[] = {{0, 1},       {25, 1.075f}, {50, 1.15f},
                                             {99, 1.297f}, {100, 1.3f},  {150, 1.3f}};
    for (auto [height, scale] : cases) {
        s.climb(height);
        EXPECT_FLOAT_EQ(GameManager::deltaScale(), scale) << height;
        EXPECT_FLOAT_EQ(s.w.deltaScale, scale);
        EXPECT_FLOAT_EQ(cc::deltaScale(), scale);
    }
}

TEST(GameManagerTimeScale, KeptBetweenRunsUntilTheNextBallIsInPlay) {
    RunScene s;
    s.climb(100);
    ASSERT_FLOAT_EQ(GameManager::deltaScale(), 1.3f);

    s.gm.Reset();
    s.ball->m_levelStarted = false;  // a new run's ball before its intro
    s.climb(1, 30);
    EXPECT_FLOAT_EQ(GameManager::deltaScale(), 1.3f);
    s.ball->m_levelStarted = true;
    s.steps(1);
    EXPECT_FLOAT_EQ(GameManager::deltaScale(), 1.003f);
}

TEST(GameManagerTimeScale, FreezeHoldsItsLockWhileClimbingAndEndsInOneFrame) {
    RunScene s;
    s.climb(50);
    ASSERT_FLOAT_EQ(GameManager::deltaScale(), 1.15f);

    s.gm.Freeze(0.1f, 4);
    EXPECT_FLOAT_EQ(GameManager::deltaScale(), 0.1f);
    int frames = 0;
    float y = 50;
    while (s.gm.m_freezeTimer > 0 && frames < 1000) {
        y += 0.25f;  // climbing to 110 does not lift the lock
        s.climb(y);
        ++frames;
        ASSERT_FLOAT_EQ(GameManager::deltaScale(), 0.1f) << frames;
    }
    EXPECT_NEAR(frames, 240, 1);  // 4 s of plain frame time
    s.steps(1);
    EXPECT_FLOAT_EQ(GameManager::deltaScale(), 1.3f);
}

// ------------------------------------------------------------------ revive decision

TEST(GameManagerRevive, OfferedOnceTheScoreReachesThirtyPercentOfTheCappedBest) {
    enum Barrels { kPlain, kAutoFire, kInactive, kNone };
    struct Case {
        float best, score;
        Barrels barrel;
        bool offered;
    };
    const Case cases[] = {
        {0, 0, kPlain, true},         // no best yet: always offered
        {100, 17.9f, kPlain, false},  // best capped at 60: the bar is 18
        {100, 18, kPlain, true},
        {40, 11.9f, kPlain, false},  // bar 12
        {40, 12, kPlain, true},
        {0, 500, kNone, false},      // the ball needs a last barrel to go back to
        {0, 500, kAutoFire, false},  // ... that is not an auto-fire barrel
        {0, 500, kInactive, false},  // ... and is in the scene
    };
    for (const Case& c : cases) {
        RunScene s;
        s.w.prefs().SetFloat(GameManager::kBestDistanceKey, c.best);
        if (c.barrel != kNone) s.lastBarrel(c.barrel == kAutoFire, c.barrel != kInactive);
        s.gm.SetCurrentScore(c.score);
        s.gm.ShowGameOver();
        EXPECT_EQ(s.gm.RevivedCount(), c.offered ? 1 : 0) << c.best << " " << c.score;
        // An offer keeps the run open for the revive menu; otherwise the run has ended.
        EXPECT_EQ(s.gm.IsPlaying(), c.offered) << c.best << " " << c.score;
    }
}

TEST(GameManagerRevive, ASecondDeathInTheSameRunEndsIt) {
    RunScene s;
    s.lastBarrel();
    s.gm.ShowGameOver();
    ASSERT_EQ(s.gm.RevivedCount(), 1);
    ASSERT_TRUE(s.gm.IsPlaying());
    s.gm.ShowGameOver();  // revived, then died again
    EXPECT_EQ(s.gm.RevivedCount(), 1);
    EXPECT_FALSE(s.gm.IsPlaying());

    s.gm.Reset();  // the next run may be offered one again
    s.gm.ShowGameOver();
    EXPECT_EQ(s.gm.RevivedCount(), 1);
    EXPECT_TRUE(s.gm.IsPlaying());
    s.gm.ReviveClosed();  // declined
    EXPECT_FALSE(s.gm.IsPlaying());
}

// ------------------------------------------------------------------ stored values

TEST(GameManagerStore, BestScoreAndGameCountLiveInTheSharedStore) {
    TempDir dir("cc_game_manager_store");
    PrefStore store(dir.path.string());
    {
        RunScene first(true, &store);
        first.gm.PlayGame();
        first.gm.PlayGame();
        first.gm.SetCurrentScore(100);
        first.gm.ShowGameOver();  // no last barrel: the run ends
        EXPECT_TRUE(first.gm.NewBestScore());
        EXPECT_EQ(first.gm.GameCount(), 2);
    }
    {
        RunScene second(true, &store);
        second.lastBarrel();
        second.gm.SetCurrentScore(17);
        second.gm.ShowGameOver();  // the first world's best of 100 sets the bar at 18
        EXPECT_EQ(second.gm.RevivedCount(), 0);
        EXPECT_FALSE(second.gm.NewBestScore());
        second.gm.PlayGame();
        EXPECT_EQ(second.gm.GameCount(), 1);  // runs since this program started
    }
    PrefStore reopened(dir.path.string());  // everything was saved to disk
    EXPECT_FLOAT_EQ(reopened.GetFloat(GameManager::kBestDistanceKey), 100);
    EXPECT_EQ(reopened.GetInt(GameManager::kGameCountKey), 3);
}

TEST(GameManagerStore, OnlyABetterScoreReplacesTheBest) {
    RunScene s;
    const std::pair<float, bool> runs[] = {{42, true}, {30, false}, {42, false}, {42.5f, true}};
    float best = 0;
    for (auto [score, newBest] : runs) {
        s.gm.Reset();
        s.gm.SetCurrentScore(score);
        s.gm.ReviveClosed();
        best = std::max(best, score);
        EXPECT_EQ(s.gm.NewBestScore(), newBest) << score;
        EXPECT_FLOAT_EQ(s.w.prefs().GetFloat(GameManager::kBestDistanceKey), best);
    }
}

// ------------------------------------------------------------------ play routine

TEST(GameManagerPlay, EachRunMakesAFreshBallAtTheStartAndLaunchesIt) {
    World w;
    GameManager& gm = makeManagers(w);
    w.Step();
    ASSERT_FALSE(gm.m_startChallenge->gameObject().activeSelf());  // the start-up reset
    EXPECT_EQ(ballsIn(w), 0);

    gm.PlayGame();
    Ref<CharacterBall> first = CharacterBall::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().position(), (Vec3{0, 1, 1}));
    EXPECT_TRUE(gm.m_startChallenge->gameObject().activeSelf());
    EXPECT_EQ(gm.GameCount(), 1);
    EXPECT_EQ(w.prefs().GetInt(GameManager::kGameCountKey), 1);

    for (int i = 0; i < 44; ++i) w.Step();
    EXPECT_FALSE(first->m_levelStarted);
    for (int i = 0; i < 2; ++i) w.Step();
    EXPECT_TRUE(first->m_levelStarted);  // 0.75 s after the run started

    gm.PlayGame();  // the previous ball goes at once
    EXPECT_FALSE(first);
    EXPECT_EQ(ballsIn(w), 1);
    ASSERT_TRUE(CharacterBall::Instance());
    EXPECT_EQ(CharacterBall::Instance()->gameObject().position(), (Vec3{0, 1, 1}));
    EXPECT_EQ(gm.GameCount(), 2);
}

TEST(GameManagerPlay, TheSceneStartsARunAtStartUpAndTheNextOneAfterTheRunEnds) {
    World w;
    GameManager& gm = makeManagers(w);
    gm.AutoRestart = true;
    w.Step();
    Ref<CharacterBall> first = CharacterBall::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(gm.GameCount(), 1);

    // No barrel to fall into: the ball falls out of the screen, dies, the run ends, and the
    // next run starts.
    int frames = 0;
    while (gm.GameCount() < 2 && frames < 60 * 30) {
        w.Step();
        ++frames;
    }
    EXPECT_EQ(gm.GameCount(), 2);
    EXPECT_GT(frames, 60 * (0.75 + 1.5 + 2 + 1.6));  // launch, intro, fall, death, results
    EXPECT_FALSE(first);
    ASSERT_TRUE(CharacterBall::Instance());
    EXPECT_FALSE(CharacterBall::Instance()->IsDead());
    EXPECT_TRUE(gm.IsPlaying());
    EXPECT_EQ(w.prefs().GetInt(GameManager::kGameCountKey), 2);
}

TEST(GameManagerPlay, ResetClearsTheRunAndKeepsTheWorldsPace) {
    RunScene s;
    s.climb(50, 2);
    s.gm.Freeze(0.5f, 3);
    for (int i = 0; i < 5; ++i) s.gm.BarrelCaught(true);
    s.gm.AddCoins(7);
    s.gm.GameStarted();
    s.gm.BarrelFired();
    s.gm.SnapBack(100);
    s.gm.SetTimeSinceWallBonus(0.1f);
    s.gm.gameObject().setPosition({4, 5, 0});

    s.gm.Reset();
    EXPECT_EQ(s.gm.HighestPoint(), 0);
    EXPECT_EQ(s.gm.CurrentScore(), 0);
    EXPECT_EQ(s.gm.CurrentHeightScore(), 0);
    EXPECT_EQ(s.gm.CurrentMultiplier(), 1);
    EXPECT_EQ(s.gm.MultiplierSegment(), 0);
    EXPECT_EQ(s.gm.TimeRemainingForMultiplier(), 0);
    EXPECT_EQ(s.gm.PredictionDistance(), 1);
    EXPECT_EQ(s.gm.Coins, 0);
    EXPECT_FALSE(s.gm.HasGameStarted());
    EXPECT_FALSE(s.gm.m_firedBarrel);
    EXPECT_TRUE(s.gm.m_justPlayedLevel);  // the character menu clears it
    EXPECT_EQ(s.gm.m_levelOffset, (Vec3{0, 0, 0}));
    EXPECT_TRUE(s.gm.IsPlaying());
    EXPECT_EQ(s.gm.gameObject().position(), (Vec3{0, 0, 0}));
    // The world's pace, the freeze and the wall-bonus clock carry over.
    EXPECT_FLOAT_EQ(GameManager::deltaScale(), 0.5f);
    EXPECT_FLOAT_EQ(s.gm.m_freezeTimer, 3);
    EXPECT_FLOAT_EQ(s.gm.TimeSinceWallBonus(), 0.1f);
}

// ------------------------------------------------------------------ experience

TEST(GameManagerXP, LevelBandsIncludeTheirUpperBound) {
    World w;
    auto& gm = w.CreateObject("GameManager").AddComponent<GameManager>();
    gm.XPGraph = Curve::Linear(1, 100, 3, 300);  // 100, 200, 300 to pass levels 1, 2, 3
    EXPECT_EQ(gm.GetXPForLevel(2), 200);
    EXPECT_EQ(gm.GetTotalXPForLevel(0), 0);
    EXPECT_EQ(gm.GetTotalXPForLevel(3), 600);
    const std::pair<int, int> cases[] = {{-5, 1},  {0, 1},   {100, 1}, {101, 2},
                                         {300, 2}, {301, 3}, {600, 3}, {601, 3}};
    for (auto [xp, level] : cases) EXPECT_EQ(gm.GetLevelFromXP(xp), level) << xp;
}

// ------------------------------------------------------------------ visible rectangle

TEST(GameManagerBounds, WithoutACameraTheViewIsTenUnitsWideAtTheOrigin) {
    World w;
    const Rect r = GameManager::OrthographicBounds();
    EXPECT_FLOAT_EQ(r.width(), 10);
    EXPECT_FLOAT_EQ(r.height(), 17.777778f);
    EXPECT_EQ(r.center(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(GameManager::OrthographicScreenHeight(), 17.777778f);
}

TEST(GameManagerBounds, TheCamerasRectangleIsRebuiltOnlyWhenTheCameraMoves) {
    World w;
    w.CreateObject("GameManager").AddComponent<GameManager>().AutoRestart = false;
    GameObject& camObj = w.CreateObject("Main Camera");
    camObj.setTag(Camera::kMainCameraTag);
    camObj.setPosition({2, 30, -10});
    auto& cam = camObj.AddComponent<Camera>();

    Rect r = GameManager::OrthographicBounds();
    EXPECT_NEAR(r.width(), 10, 1e-5);
    EXPECT_NEAR(r.height(), 17.777778f, 1e-5);
    EXPECT_NEAR(r.center().x, 2, 1e-5);
    EXPECT_NEAR(r.center().y, 30, 1e-5);

    cam.orthographicSize = 5;  // not moved: the cached rectangle stays
    EXPECT_EQ(GameManager::OrthographicBounds(), r);

    camObj.setPosition({2, 31, -10});
    r = GameManager::OrthographicBounds();
    EXPECT_NEAR(r.height(), 10, 1e-5);
    EXPECT_NEAR(r.width(), 5.625f, 1e-5);
    EXPECT_NEAR(r.bottom(), 26, 1e-5);
    EXPECT_FLOAT_EQ(GameManager::OrthographicScreenHeight(), r.height());
}
