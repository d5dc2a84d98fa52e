// The pause menu in the real game scene: the HUD's button and Escape open it with the world
// frozen (nothing moves across a long pause) and resume carries on exactly as if no pause had
// happened; the music and sound switches; restart and home; the background while it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/AdManager.h"
#include "progression/StatisticManager.h"
#include "test_revive_game.h"
#include "ui/HUD.h"
#include "ui/MenuAudio.h"
#include "ui/PauseMenu.h"

namespace cc {
namespace {

using testing_support::MenuGame;

// One game with its own world, plus the steps these tests share. Nothing is shared between
// instances, so two can run side by side and be compared.
struct Paused : MenuGame {
    // Fires the first barrel and lets the ball fly `frames` frames.
    void flying(int frames) {
        // A failed ASSERT here leaves only this helper; the calling test records the failure and
        // goes on.
        ASSERT_TRUE(caught());
        tap({270, 300});
        step(frames);
    }
    void pauseByButton() {
        GameObject* hud = &mm->GetHud()->gameObject();
        press(*hud, "Pause");
    }
    PauseMenu* pause() { return menu<PauseMenu>(); }
};

// Two games fly the same 20 frames and only one is paused. The other, ref, supplies the flight
// that the paused one must rejoin after resuming.
TEST(PauseMenu, TheWorldStandsStillAndResumeCarriesOnExactly) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "pause button");
        Paused p, ref;
        p.flying(20);
        ref.flying(20);
        if (byKey)
            p.pressKey(Key::Escape);
        else
            p.pauseByButton();
        ASSERT_TRUE(p.openMenu(GAME_MENU::PAUSE));
        // Stepping goes on while paused; it is the zero time scale that holds the world still.
        EXPECT_EQ(p.w.time().timeScale, 0);
        EXPECT_FALSE(p.mm->GetHud()->gameObject().activeSelf());
        const Vec3 at = p.ball()->gameObject().position();
        // Taken once the menu is open, so the frames that led up to the pause are not counted as
        // movement.
        const std::uint64_t still = p.stillHash();
        p.step(300);
        EXPECT_EQ(p.stillHash(), still) << "nothing moved in 300 paused frames";
        EXPECT_EQ(p.ball()->gameObject().position(), at);
        // Resume, then both worlds play the same frames.
        if (byKey)
            p.pressKey(Key::Escape);
        else
            p.press(p.pause()->gameObject(), "Resume");
        // The time scale returns with the press itself, while the menu takes some of the next 30
        // frames to go away.
        EXPECT_EQ(p.w.time().timeScale, 1);
        EXPECT_TRUE(p.mm->GetHud()->gameObject().activeSelf()) << "the HUD is back at once";
        p.step(30);
        EXPECT_EQ(p.mm->GetActiveMenuCount(), 0);
        // Frames that ran at scale 1 in the paused world: the press frames before the menu
        // froze the game, the resume frames after.
        const Vec3 now = p.ball()->gameObject().position();
        // How many frames p ran at scale 1 is not known exactly, so ref is stepped up to 60 times
        // until the positions agree. They are compared exactly: equal steps give equal floats, and
        // any time leaked during the pause would put p between ref's positions.
        bool matched = false;
        for (int i = 0; i < 60 && !matched; ++i) {
            ref.step();
            matched = ref.ball()->gameObject().position() == now;
        }
        EXPECT_TRUE(matched) << "the paused run goes on along the same flight";
    }
}

TEST(PauseMenu, TheSwitchesChangeTheStoredSettingAndTheSnapshotAtOnce) {
    Paused p;
    // The game scene's own audio manager keeps the mix.
    MenuAudio* mixer = MenuAudio::InstanceIn(p.w);
    ASSERT_TRUE(mixer);
    auto* stats = StatisticManager::InstanceIn(p.w);
    p.flying(5);
    p.pauseByButton();
    PauseMenu* menu = static_cast<PauseMenu*>(p.openMenu(GAME_MENU::PAUSE));
    ASSERT_TRUE(menu);
    EXPECT_EQ(mixer->CurrentSnapshot(), "PauseMenu");
    // music and sfx are the stored "disabled" values expected after the press, so 1 means switched
    // off.
    struct Step {
        const char* button;
        int music, sfx;
        const char* snapshot;
    };
    // Each row starts from the state the row before left, so the order matters: music off gives
    // (1, 0), sound off (1, 1), music on again (0, 1), music off again (1, 1).
    for (const Step s : {Step{"Music", 1, 0, "PauseMenuSFXOnly"}, Step{"Sound", 1, 1, "Ads"},
                         Step{"Music", 0, 1, "PauseMenuMusicOnly"}, Step{"Music", 1, 1, "Ads"}}) {
        p.press(menu->gameObject(), s.button);
        EXPECT_EQ(stats->GetInt(StatisticManager::DISABLED_MUSIC, 0), s.music) << s.button;
        EXPECT_EQ(stats->GetInt(StatisticManager::DISABLED_SFX, 0), s.sfx) << s.button;
        EXPECT_EQ(mixer->CurrentSnapshot(), s.snapshot) << s.button;
        EXPECT_EQ(menu->m_musicOff->activeSelf(), s.music == 1);
        EXPECT_EQ(menu->m_musicOn->activeSelf(), s.music == 0);
        EXPECT_EQ(menu->m_sfxOff->activeSelf(), s.sfx == 1);
    }
    // The last row left both switches off, so the snapshot after resuming must still be the one
    // for silence, "Ads".
    p.press(menu->gameObject(), "Resume");
    p.step(30);
    EXPECT_EQ(mixer->CurrentSnapshot(), "Ads") << "the game snapshot follows the switches";
}

TEST(PauseMenu, RestartAndHomeStartAfreshAndTheTimeScaleStaysZeroUntilTheMenuIsGone) {
    for (const char* button : {"Restart", "Home"}) {
        SCOPED_TRACE(button);
        Paused p;
        p.flying(10);
        const int games = p.gm->GameCount();
        // A Ref turns false once its object is destroyed, so it can still be asked after the run
        // is cleared; a plain pointer could not.
        Ref<CharacterBall> oldBall(p.ball());
        p.pauseByButton();
        PauseMenu* menu = static_cast<PauseMenu*>(p.openMenu(GAME_MENU::PAUSE));
        ASSERT_TRUE(menu);
        p.press(menu->gameObject(), button);
        EXPECT_EQ(p.w.time().timeScale, 0) << "still frozen while the menu slides out";
        // The menu has to finish sliding out although the time scale is zero, so its movement
        // cannot depend on scaled time. Two more frames then let the scale return to 1.
        p.stepUntil([&] { return p.mm->GetActiveMenuCount() == 0; }, 120);
        p.step(2);
        EXPECT_EQ(p.w.time().timeScale, 1);
        // Home ends on the title, so the checks for a new run further down apply to Restart alone.
        if (std::string(button) == "Home") {
            // Home goes to the title, which clears the run.
            p.stepUntil([&] { return p.activeKind() == GAME_MENU::MAIN; }, 300);
            EXPECT_EQ(p.activeKind(), GAME_MENU::MAIN);
            EXPECT_FALSE(oldBall) << "the old ball is gone";
            continue;
        }
        EXPECT_EQ(p.gm->GameCount(), games + 1) << "a fresh run";
        EXPECT_FALSE(oldBall) << "the old ball is gone";
        EXPECT_TRUE(p.ball());
        EXPECT_TRUE(p.caught()) << "the new run plays its start sequence";
    }
}

TEST(PauseMenu, TheBackgroundWhilePausedCountsNothingAndKeepsTheGameFrozen) {
    Paused p;
    AdManager* ads = AdManager::InstanceIn(p.w);
    double now = 5000;
    // The clock reads now by reference, so adding 45 * 60 below moves it from 5000 to 7700 between
    // leaving and coming back.
    ads->clock = [&] { return now; };
    auto* stats = StatisticManager::InstanceIn(p.w);
    const int sessions = stats->GetInt(StatisticManager::SESSION_COUNT, 0);
    p.flying(5);
    p.pauseByButton();
    ASSERT_TRUE(p.openMenu(GAME_MENU::PAUSE));
    p.w.SetApplicationPaused(true);
    now += 45 * 60;
    p.w.SetApplicationPaused(false);
    // Coming back to the foreground must not restart time under the open menu, nor count the long
    // absence as a new session.
    EXPECT_EQ(p.w.time().timeScale, 0);
    EXPECT_EQ(stats->GetInt(StatisticManager::SESSION_COUNT, 0), sessions);
    p.press(p.pause()->gameObject(), "Resume");
    p.step(30);
    EXPECT_TRUE(ads->m_backgroundEnabled) << "handed back when the menu closed";
}

TEST(PauseMenu, ThePauseButtonDoesNothingOnceTheBallIsDead) {
    Paused p;
    p.flying(5);
    // With the ball dead, both ways in are tried: the HUD's handler, called directly so that a
    // hidden button cannot be what stops it, and the Escape key.
    p.ball()->Die(CharacterBall::DEATH_TYPE::SHARP);
    p.mm->GetHud()->PauseGame();
    p.pressKey(Key::Escape);
    EXPECT_NE(p.activeKind(), GAME_MENU::PAUSE);
    EXPECT_EQ(p.w.time().timeScale, 1);
}

}  // namespace
}  // namespace cc
