// The level map and levels mode played through the title flow as a player plays them: the
// title's level button, the map's nodes by progress, a level started from its node, finished,
// the results' next level, the gift nodes and the first-visit pan.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "tests/ProgramRun.h"
#include "tests/TitleGame.h"
#include "ui/LevelMarker.h"
#include "ui/LevelsMenu.h"
#include "ui/MainMenu.h"
#include "ui/MenuManager.h"
#include "ui/SpinWheelPopup.h"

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

TEST_F(LevelMap, TheTitleCountsPlayableLevelsOnly) {
    Progress(6, 7);  // entries 0 to 6 done: five levels, the first gift, the sixth level
    TitleGame g(dataDir());
    g.step();
    auto* title = g.menus().GetActiveMenu()->gameObject().GetComponent<MainMenu>();
    ASSERT_NE(title, nullptr);
    const LevelManager& levels = *LevelManager::InstanceIn(g.w);
    ASSERT_TRUE(levels.LevelPrefabNames[5].IsGift());
    EXPECT_EQ(title->LevelCompleteText->text, "6/" + std::to_string(levels.PlayableCount()));
}

namespace {

// Plays the runs with the built-in player (menus are left to the test) until `done` holds.
template <class F>
bool PlayUntil(TitleGame& g, AutoPlayer& player, F done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (!g.menus().GetActiveMenu())
            for (const InputEvent& e : player.NextEvents()) g.w.input().apply(e);
        g.step();
    }
    return done();
}

LevelMarker* Node(TitleGame& g, int i) {
    GameObject* o = g.inMenu("Level " + std::to_string(i));
    return o ? o->GetComponent<LevelMarker>() : nullptr;
}

bool RingShown(LevelMarker* m) {
    return m && m->m_ringMarker && m->m_ringMarker->activeSelf();
}

}  // namespace

TEST_F(LevelMap, AFreshMapOpensTheFirstLevelAndLocksTheRest) {
    Progress(-1, 0);
    TitleGame g(dataDir());
    OpenMap(g);
    LevelMarker* first = Node(g, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->m_isLocked);
    EXPECT_TRUE(RingShown(first));
    for (int i = 1; i < LevelManager::InstanceIn(g.w)->EntryCount(); ++i) {
        ASSERT_NE(Node(g, i), nullptr) << i;
        EXPECT_TRUE(Node(g, i)->m_isLocked) << i;
        EXPECT_FALSE(RingShown(Node(g, i))) << i;
    }
    EXPECT_FALSE(g.inMenu("Endless")->activeSelf());
    // A locked node refuses: no run starts and the map stays pressable.
    ASSERT_TRUE(g.press("Level 3"));
    g.step(90);
    EXPECT_EQ(g.active(), M::LEVELS);
    EXPECT_FALSE(LevelManager::InstanceIn(g.w)->LoadingGift);
    EXPECT_TRUE(LevelManager::InstanceIn(g.w)->IsEndlessMode());
}

TEST_F(LevelMap, TheFirstLevelIsPlayedFinishedAndOffersTheNext) {
    Progress(-1, 0);
    TitleGame g(dataDir());
    OpenMap(g);
    ASSERT_TRUE(g.press("Level 0"));
    // A second press during the delay does nothing.
    ASSERT_TRUE(g.press("Level 0"));
    LevelManager& levels = *LevelManager::InstanceIn(g.w);
    EXPECT_TRUE(levels.LoadingGift);
    AutoPlayer player(g.w);
    ASSERT_TRUE(PlayUntil(
        g, player, [&] { return CharacterBall::InstanceIn(g.w) != nullptr; }, 300));
    EXPECT_EQ(levels.LevelToLoad, 0);
    EXPECT_EQ(levels.LevelNumber, 1);
    EXPECT_FALSE(GameManager::InstanceIn(g.w)->IsEndlessMode());
    ASSERT_TRUE(PlayUntil(
        g, player, [&] { return g.active() == M::POST_GAME_LEVELS; }, 6000));
    EXPECT_EQ(stored("MAX_LEVEL_COMPLETED"), 0);
    ASSERT_TRUE(g.waitFor(M::POST_GAME_LEVELS));
    g.step(400);  // the count-ups
    GameObject* next = g.inMenu("Next");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->activeInHierarchy());
    const Challenge* first = levels.m_level.get();
    ASSERT_TRUE(g.press("Next"));
    ASSERT_TRUE(PlayUntil(
        g, player,
        [&] { return levels.LevelToLoad == 1 && levels.m_level && levels.m_level.get() != first; },
        300));
    EXPECT_EQ(levels.LevelNumber, 2);
}

TEST_F(LevelMap, ACompletionIsShownOnceThenTheNextNodeIsOpen) {
    Progress(0, 0);  // level 1 just completed, its completion not yet shown
    {
        TitleGame g(dataDir());
        OpenMap(g);
        LevelMarker* done = Node(g, 0);
        LevelMarker* next = Node(g, 1);
        ASSERT_TRUE(done && next);
        EXPECT_TRUE(next->m_isLocked) << "unlocked by the sequence, not at once";
        g.step(40);  // 0.5 s: the first completes
        EXPECT_TRUE(done->m_isCompleted);
        EXPECT_TRUE(next->m_isLocked);
        g.step(40);  // another 0.5 s: the next unlocks
        EXPECT_FALSE(next->m_isLocked);
        EXPECT_TRUE(RingShown(next));
        g.step(2);
        EXPECT_EQ(stored("MAX_LEVEL_UNLOCKED_SEEN"), 1);
    }
    TitleGame g(dataDir());
    OpenMap(g);
    EXPECT_TRUE(Node(g, 0)->m_isCompleted);
    EXPECT_FALSE(Node(g, 1)->m_isLocked);
    EXPECT_TRUE(RingShown(Node(g, 1)));
}

TEST_F(LevelMap, AGiftSpinsTheWheelOnceAndCountsAsCompleted) {
    const int gift = 5;  // the shipped list's first gift, after five levels
    Progress(gift - 1, gift);
    TitleGame g(dataDir());
    OpenMap(g);
    ASSERT_TRUE(LevelManager::InstanceIn(g.w)->LevelPrefabNames[gift].IsGift());
    const int before = GameManager::GetWalletCount();
    ASSERT_TRUE(g.press("Level " + std::to_string(gift)));
    g.step(60);
    EXPECT_FALSE(g.menus().GetActiveMenu()->gameObject().GetComponent<SpinWheelPopup>())
        << "the wheel comes after the press's delay";
    g.step(60);
    auto* wheel = g.menus().GetActiveMenu()->gameObject().GetComponent<SpinWheelPopup>();
    ASSERT_TRUE(wheel) << "a gift is a free spin of the prize wheel";
    EXPECT_FLOAT_EQ(wheel->m_rewardModifier,
                    LevelManager::InstanceIn(g.w)->LevelPrefabNames[gift].rewardModifier);
    EXPECT_EQ(stored("MAX_LEVEL_COMPLETED"), gift);
    EXPECT_EQ(GameManager::GetWalletCount(), before) << "the spin is free";
    // Spin, stop at once and bank the prize.
    ASSERT_TRUE(g.press("Spin"));
    g.step(30);
    ASSERT_TRUE(wheel->m_spinning);
    wheel->m_maxSpeedTimer = 0;
    wheel->m_speed = 10.5f;
    g.step(60);
    if (g.press("Collect")) g.step(60);
    EXPECT_TRUE(g.waitFor(M::LEVELS));
    g.step(90);  // the map shows the gift opened and unlocks the level after it
    EXPECT_TRUE(Node(g, gift)->m_isCompleted);
    EXPECT_FALSE(Node(g, gift + 1)->m_isLocked);
    EXPECT_EQ(stored("MAX_LEVEL_UNLOCKED_SEEN"), gift + 1);
    ASSERT_TRUE(g.press("Level " + std::to_string(gift)));
    g.step(150);
    EXPECT_FALSE(g.menus().GetActiveMenu()->gameObject().GetComponent<SpinWheelPopup>())
        << "an opened gift gives nothing more";
    EXPECT_EQ(stored("MAX_LEVEL_COMPLETED"), gift);
}

TEST_F(LevelMap, TheMapScrollsByFingerAndADragPressesNoNode) {
    Progress(-1, 0);
    TitleGame g(dataDir());
    OpenMap(g);
    UiScrollView* scroll = Map(g)->m_scroll.get();
    ASSERT_NE(scroll, nullptr);
    const float start = scroll->contentOffset().y;
    // A drag that starts on the first node, upwards by 300 points, then a release.
    GameObject* node = g.inMenu("Level 0");
    const Vec2 at = node->GetComponent<UiRect>()->screenBounds().centre();
    InputEvent e;
    e.type = InputEvent::Type::PointerDown;
    e.pos = at;
    g.w.input().apply(e);
    g.step();
    for (int i = 1; i <= 10; ++i) {
        e.type = InputEvent::Type::PointerMove;
        e.pos = {at.x, at.y - 30.f * static_cast<float>(i)};
        g.w.input().apply(e);
        g.step();
    }
    e.type = InputEvent::Type::PointerUp;
    g.w.input().apply(e);
    g.step(120);
    EXPECT_NE(scroll->contentOffset().y, start) << "the map moved";
    EXPECT_FALSE(LevelManager::InstanceIn(g.w)->LoadingGift) << "no level was started";
    EXPECT_EQ(g.active(), M::LEVELS);
}

TEST_F(LevelMap, TheFirstVisitPansOnceAlongTheMap) {
    Progress(-1, 0, 0);
    {
        TitleGame g(dataDir());
        OpenMap(g);
        UiScrollView* scroll = Map(g)->m_scroll.get();
        const float top = scroll->contentOffset().y;
        g.step(60);
        EXPECT_EQ(scroll->contentOffset().y, top) << "waits 2 s before it moves";
        g.step(200);
        EXPECT_NE(scroll->contentOffset().y, top);
        EXPECT_EQ(stored("TUTORIAL_PAN_COMPLETE", 0), 1);
    }
    TitleGame g(dataDir());
    OpenMap(g);
    EXPECT_FALSE(Map(g)->m_isPanning);
}

// --- The program, from an input file.

namespace {

std::string Press(int frame, int x, int y) {
    return "{\"f\": " + std::to_string(frame) +
           ", \"e\": \"pointer_down\", \"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + "}\n{\"f\": " + std::to_string(frame + 3) +
           ", \"e\": \"pointer_up\", \"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + "}\n";
}

}  // namespace

TEST_F(LevelMap, FromAnInputFileTheFirstLevelIsPlayedAndTheSecondUnlocked) {
    // Screen points from the bottom left of a 540 x 960 screen: the title's level button, the
    // first node of the map, then on the results the next-level button or home, and again the
    // title's level button. The built-in player climbs; the file presses every button.
    constexpr int kLevels[] = {270, 380}, kFirstNode[] = {270, 260}, kNext[] = {270, 342},
                  kHome[] = {163, 252};
    const std::string head =
        "{\"format\": \"cannonclimb-input\", \"version\": 1}\n"
        "{\"f\": 0, \"e\": \"screen\", \"w\": 540, \"h\": 960}\n" +
        Press(100, kLevels[0], kLevels[1]) + Press(160, kFirstNode[0], kFirstNode[1]);
    const auto store = [&](const std::string& dir) {
        std::filesystem::create_directories(path(dir));
        PrefStore p(path(dir));
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.SetInt("TUTORIAL_PAN_COMPLETE", 1);
        ASSERT_TRUE(p.Save());
    };
    // The climb alone: when the finish line is crossed.
    store("climb");
    std::ofstream(path("climb.jsonl")) << head;
    const nlohmann::json climb =
        runReport({"--autoplay", "--input", path("climb.jsonl"), "--frames", "3000"}, "climb");
    ASSERT_EQ(climb["level_index"], 0);
    ASSERT_EQ(climb["level_complete"], true);
    const int done = climb["level_complete_frame"].get<int>();
    EXPECT_EQ(PrefStore(path("climb")).GetInt("MAX_LEVEL_COMPLETED", -1), 0);

    // The results offer the next level: it is entry 1.
    store("next");
    std::ofstream(path("next.jsonl")) << head << Press(done + 700, kNext[0], kNext[1]);
    const nlohmann::json next = runReport(
        {"--autoplay", "--input", path("next.jsonl"), "--frames", std::to_string(done + 900)},
        "next");
    EXPECT_EQ(next["level_index"], 1);
    EXPECT_EQ(next["runs"], 2);

    // Home, then the map again: entry 0 completed, entry 1 unlocked and recorded as shown.
    store("map");
    std::ofstream(path("map.jsonl")) << head << Press(done + 700, kHome[0], kHome[1])
                                     << Press(done + 800, kLevels[0], kLevels[1]);
    const nlohmann::json map = runReport(
        {"--autoplay", "--input", path("map.jsonl"), "--frames", std::to_string(done + 960)},
        "map");
    EXPECT_EQ(map["runs"], 1);
    PrefStore after(path("map"));
    EXPECT_EQ(after.GetInt("MAX_LEVEL_COMPLETED", -1), 0);
    EXPECT_EQ(after.GetInt("MAX_LEVEL_UNLOCKED_SEEN", 0), 1);
}
