// The HUD in the real game scene: the start sequence, the flying coins credited on arrival, the
// reactions GameManager drives, presses on its buttons that never reach the game, and the value
// widgets' rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "autoplay/AutoPlayer.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/MoveTo.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweenToggle.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "run/RunStats.h"
#include "tests/SceneGame.h"
#include "ui/HUD.h"
#include "ui/HeadStartButton.h"
#include "ui/MenuManager.h"
#include "ui/MultiplierUI.h"
#include "ui/TimerUI.h"

namespace cc {
namespace {

struct Game : testing_support::SceneGame {
    HUD* hud() const { return mm->GetHud(); }
    void press(Vec2 at) { w.input().apply({0, InputEvent::Type::PointerDown, 0, at}); }
    void release(Vec2 at) { w.input().apply({0, InputEvent::Type::PointerUp, 0, at}); }
};

TEST(Hud, TheGameStartsThroughTheMenusAndTheStartSequenceLaunchesTheBall) {
    Game g;
    // The first run waits for the copies made ahead of play.
    g.stepUntil([&] { return g.hud() != nullptr; }, 120);
    ASSERT_TRUE(g.hud()) << "with no title menu the game starts a run, HUD shown";
    EXPECT_EQ(g.mm->GetActiveMenuCount(), 0);
    GameObject* tap = g.hud()->m_tapObject.get();
    ASSERT_TRUE(tap);
    EXPECT_FALSE(tap->activeSelf());

    // 0.75 s after the HUD opens the ball starts its launch; 1 s later the tap hint shows.
    const int launch = g.stepUntil([&] { return g.ball() && g.ball()->m_levelStarted; }, 200);
    EXPECT_NEAR(launch, 45, 1);
    const int hint = g.stepUntil([&] { return tap->activeSelf(); }, 200);
    EXPECT_NEAR(hint, 60, 1);

    // The first shot hides it.
    ASSERT_TRUE(g.caught());
    g.press({270, 240});
    g.step();
    g.release({270, 240});
    g.step();
    EXPECT_TRUE(g.gm->m_firedBarrel);
    EXPECT_FALSE(tap->activeSelf());
    EXPECT_EQ(g.w.objectsCreatedInRun(), 0u);
}

TEST(Hud, ACollectedCoinIsCreditedWhenItLandsOnTheCounter) {
    Game g;
    ASSERT_TRUE(g.caught());
    HUD& hud = *g.hud();
    UiTweenToggle& panel = *hud.CoinTween;
    EXPECT_FALSE(panel.isOpen());
    const int before = g.gm->Coins;

    g.gm->SpawnCoinFX(g.ball()->gameObject().position(), 2);
    EXPECT_TRUE(panel.isOpen()) << "the panel opens with the first coin that flies";
    std::vector<MoveTo*> flying = hud.gameObject().GetComponentsInChildren<MoveTo>(false);
    ASSERT_EQ(flying.size(), 1u);
    MoveTo& coin = *flying[0];
    const float startDist =
        (coin.gameObject().position() - hud.CoinDestination->position()).length();

    g.step(20);
    EXPECT_EQ(g.gm->Coins, before) << "not credited in flight";
    EXPECT_LT((coin.gameObject().position() - hud.CoinDestination->position()).length(), startDist);
    g.stepUntil([&] { return !coin.gameObject().activeSelf(); }, 120);
    EXPECT_EQ(g.gm->Coins, before + 2);
    EXPECT_EQ(g.w.counters().get(RunStats::kCoinsCredited), 2);
    EXPECT_NEAR(hud.m_coinsUITimer, 3, 0.05f) << "the counter pulsed";
    EXPECT_NE(coin.gameObject().parent(), &hud.gameObject()) << "back to the effect cache";

    // The panel closes 3 s after the last coin landed.
    g.step(175);
    EXPECT_TRUE(panel.isOpen());
    g.step(10);
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(g.w.objectsCreatedInRun(), 0u);
}

TEST(Hud, CoinsThatCannotFlyAreCreditedAtOnce) {
    Game g;
    ASSERT_TRUE(g.caught());
    // More coins at once than there are flying copies: every one still counts.
    for (int i = 0; i < 40; ++i) g.gm->SpawnCoinFX(g.ball()->gameObject().position(), 1);
    g.step(120);
    EXPECT_EQ(g.gm->Coins, 40);
    EXPECT_EQ(g.w.objectsCreatedInRun(), 0u);
}

// Presses on every HUD button, by mouse and by touch: the game's input never sees them, so no
// barrel fires and the ball is not steered. The pause button (no pause menu yet) leaves the ball
// in its barrel; the head-start button boosts it out, which is its own job.
TEST(Hud, APressOnAnyHudButtonNeverFiresOrSteers) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        Game g;
        InventoryManager::InstanceIn(g.w)->SetQty(InventoryManager::HEADSTART, 1);
        Barrel* barrel = g.caught();
        ASSERT_TRUE(barrel);
        g.step(60);  // the head-start button has slid in
        std::vector<UiButton*> buttons =
            g.hud()->gameObject().GetComponentsInChildren<UiButton>(false);
        ASSERT_EQ(buttons.size(), 2u) << "pause and head start";
        // The pause button last: it opens the pause menu over the HUD.
        std::stable_partition(buttons.begin(), buttons.end(),
                              [](UiButton* b) { return b->gameObject().name() != "Pause"; });
        for (UiButton* b : buttons) {
            SCOPED_TRACE(b->gameObject().name());
            const bool isPause = b->gameObject().name() == "Pause";
            const Vec2 at = b->gameObject().GetComponent<UiRect>()->screenBounds().centre();
            using T = InputEvent::Type;
            g.w.input().apply({0, touch ? T::TouchDown : T::PointerDown, 1, at});
            for (int f = 0; f < 6; ++f) {
                const Input& in = g.w.input();
                EXPECT_FALSE(in.GetMouseButtonDown(0) || in.GetMouseButton(0));
                EXPECT_EQ(in.touchCount(), 0);
                EXPECT_TRUE(in.IsPointerOverUI(touch ? 1 : -1));
                g.step();
            }
            g.w.input().apply({0, touch ? T::TouchUp : T::PointerUp, 1, at});
            g.step(2);
            if (isPause) {
                EXPECT_FALSE(g.hud()->gameObject().activeSelf()) << "the pause menu replaced it";
            } else {
                EXPECT_TRUE(g.ball()->IsBoosting()) << "the head start boosted the ball";
            }
        }
        EXPECT_EQ(g.w.time().timeScale, 0) << "the pause button paused the run";
        EXPECT_EQ(g.mm->GetMenuType(g.mm->GetActiveMenu()), GAME_MENU::PAUSE);
        EXPECT_EQ(g.gm->m_firedBarrel, false) << "no tap fired a barrel";
    }
}

TEST(Hud, ThePauseButtonOpensThePauseMenuWithTheGameStopped) {
    Game g;
    Resources res(CC_TEST_DATA_DIR);
    g.mm->Menus[MenuSlot(GAME_MENU::PAUSE)] = TemplateRef(res.LoadPrefab("menus/Plain"));
    ASSERT_TRUE(g.caught());
    GameObject* pause = Game::find(g.hud()->gameObject(), "Pause");
    ASSERT_TRUE(pause);
    const Vec2 at = pause->GetComponent<UiRect>()->screenBounds().centre();
    g.press(at);
    g.step();
    g.release(at);
    g.step(2);
    ASSERT_EQ(g.mm->GetActiveMenuCount(), 1);
    EXPECT_EQ(g.mm->GetMenuType(g.mm->GetActiveMenu()), GAME_MENU::PAUSE);
    EXPECT_EQ(g.w.time().timeScale, 0);
    ASSERT_TRUE(g.hud());
    EXPECT_FALSE(g.hud()->gameObject().activeSelf());
    EXPECT_TRUE(g.ball()->CaughtBarrel());
}

TEST(Hud, TheApexPulseAndTheHintFollowTheGameManager) {
    Game g;
    ASSERT_TRUE(g.caught());
    Animator* score = g.hud()->DistanceAnimator.get();
    ASSERT_TRUE(score);
    g.gm->ApexReached();
    EXPECT_TRUE(score->IsTriggerSet("Pulse"));
    g.step(30);
    EXPECT_NEAR(score->gameObject().localScale().x, 1, 1e-3f) << "back to size after the pulse";
}

TEST(Hud, TheHeadStartButtonSpendsOneTokenForOneBoost) {
    for (int tokens : {0, 1}) {
        SCOPED_TRACE(tokens);
        Game g;
        InventoryManager::InstanceIn(g.w)->SetQty(InventoryManager::HEADSTART, tokens);
        ASSERT_TRUE(g.caught());
        auto* head = g.hud()->m_headStartObject->GetComponent<HeadStartButton>();
        ASSERT_TRUE(head);
        g.step(40);
        if (tokens == 0) {
            EXPECT_EQ(head->m_state, HeadStartButton::DISPLAY_STATE::NONE);
            EXPECT_EQ(head->gameObject().localPosition(), head->OffScreenPosition);
            head->Use();
            EXPECT_EQ(InventoryManager::InstanceIn(g.w)->GetQty(InventoryManager::HEADSTART), 0);
            EXPECT_FALSE(g.ball()->IsBoosting());
            continue;
        }
        EXPECT_EQ(head->m_state, HeadStartButton::DISPLAY_STATE::SHOW);
        head->Use();
        EXPECT_EQ(head->m_state, HeadStartButton::DISPLAY_STATE::NONE);
        EXPECT_EQ(InventoryManager::InstanceIn(g.w)->GetQty(InventoryManager::HEADSTART), 0);
        EXPECT_TRUE(g.ball()->IsBoosting());
        head->Use();  // outside SHOW: nothing
        EXPECT_EQ(InventoryManager::InstanceIn(g.w)->GetQty(InventoryManager::HEADSTART), 0);
    }
}

TEST(Hud, TheBuiltInPlayerNeverPressesTheInterfaceInPlay) {
    Game g;
    AutoPlayer player(g.w);
    int presses = 0;
    for (int f = 0; f < 3600; ++f) {
        for (const InputEvent& e : player.NextEvents()) {
            // During play (an empty menu stack); a menu's buttons are there to be pressed.
            const MenuManager* menus = MenuManager::InstanceIn(g.w);
            if (e.type == InputEvent::Type::PointerDown && menus &&
                menus->GetActiveMenuCount() == 0) {
                ++presses;
                EXPECT_EQ(UiContext::of(g.w).hitTest(e.pos), nullptr) << "frame " << f;
            }
            g.w.input().apply(e);
        }
        g.step();
    }
    EXPECT_GT(presses, 10);
}

// --- The widgets' rules.

TEST(HudWidgets, TheMultiplierRingShowsTimeAndSegmentsLeft) {
    const Vec2 v{0.09f, 0.9f};
    struct Case {
        float time;
        int segment;
        float fill;
    };
    for (const Case& c : {Case{0, 0, 0.09f}, Case{2, 3, 0.9f}, Case{2, 1, 0.09f + 0.5f * 0.81f},
                          Case{1, 3, 0.09f + 0.5f * 0.81f}, Case{5, 3, 0.9f}}) {
        EXPECT_NEAR(MultiplierUI::RingFill(c.time, 2, c.segment, 4, v), c.fill, 1e-5f)
            << c.time << " s, segment " << c.segment;
    }
    EXPECT_NEAR(MultiplierUI::RingFill(1, 0, 1, 4, v), 0.09f, 1e-6f) << "no combo time";
}

TEST(HudWidgets, TheMultiplierPulsesOnlyWhenItRises) {
    Game g;
    ASSERT_TRUE(g.caught());
    MultiplierUI* m = g.hud()->gameObject().GetComponentInChildren<MultiplierUI>();
    ASSERT_TRUE(m);
    Animator* anim = m->MultiplierAnimator.get();
    ASSERT_TRUE(anim);
    for (int i = 0; i < 4; ++i) g.gm->BarrelCaught(true);
    g.step(2);
    EXPECT_EQ(g.gm->CurrentMultiplier(), 2);
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Pulse"));
    g.step(30);
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Idle"));
    // The combo lapses (2 s): back to 1 without a pulse.
    g.stepUntil([&] { return g.gm->CurrentMultiplier() == 1; }, 200);
    g.step(2);
    EXPECT_EQ(m->m_lastMultiplier, 1);
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Idle"));
}

TEST(HudWidgets, TheProgressBarFillsToTheLevelHeightAndHoldsForAFlatLevel) {
    EXPECT_FLOAT_EQ(HUD::ProgressFill(50, 100, 0), 0.5f);
    EXPECT_FLOAT_EQ(HUD::ProgressFill(150, 100, 0), 1);
    EXPECT_FLOAT_EQ(HUD::ProgressFill(-5, 100, 0.3f), 0);
    EXPECT_FLOAT_EQ(HUD::ProgressFill(50, 0, 0.3f), 0.3f) << "a level of height 0 keeps the bar";
}

TEST(HudWidgets, TheCountdownReadsZeroPrefixedDigits) {
    EXPECT_EQ(TimerUI::Digits(4), "04");
    EXPECT_EQ(TimerUI::Digits(3.15f), "04");
    EXPECT_EQ(TimerUI::Digits(3.05f), "03");
    EXPECT_EQ(TimerUI::Digits(0), "00");
    EXPECT_EQ(TimerUI::Digits(12), "012");
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

class HudProgram : public testing_support::ProgramTest {
  protected:
    // A headless run of 600 frames with one press and release at `at` (frames 300 to 306).
    nlohmann::json pressAt(Vec2 at, const std::string& name) {
        const std::string file = path(name + ".jsonl");
        std::ofstream f(file);
        f << "{\"format\": \"cannonclimb-input\", \"version\": 1}\n"
          << "{\"f\": 300, \"e\": \"pointer_down\", \"x\": " << at.x << ", \"y\": " << at.y << "}\n"
          << "{\"f\": 306, \"e\": \"pointer_up\", \"x\": " << at.x << ", \"y\": " << at.y << "}\n";
        f.close();
        return runReport({"--skip-title", "--input", file, "--frames", "600"}, name);
    }
};

TEST_F(HudProgram, AScriptedPressOnThePauseButtonFiresNoBarrel) {
    // The pause button sits in the top-right corner inside the wall (540 x 960 screen).
    const nlohmann::json paused = pressAt({438, 902}, "pause");
    EXPECT_EQ(paused["fires"], 0);
    EXPECT_EQ(paused["deaths"], 0);
    // The same press in the play field fires.
    const nlohmann::json tapped = pressAt({270, 240}, "tap");
    EXPECT_EQ(tapped["fires"], 1);
}

}  // namespace
}  // namespace cc
