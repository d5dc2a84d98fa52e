// The menu stack: show, push, switch, pop, popup and close, with transitions that end at once or
// take time, empty slots, and the lower bar, HUD and music that follow the active menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestScene.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "progression/StatisticManager.h"
#include "ui/GameMenu.h"
#include "ui/HUD.h"
#include "ui/LowerBar.h"
#include "ui/MenuAudio.h"
#include "ui/MenuButton.h"
#include "ui/MenuManager.h"

namespace cc {
namespace {

using M = GAME_MENU;

// A music player that only remembers what it was told.
class FakeMusic : public Component, public MenuSoundPlayer {
  public:
    static void Fields(FieldList<FakeMusic>&) {}
    void Play() override { playing = true, paused = false; }
    void Stop() override { playing = paused = false; }
    void Pause() override { playing = false, paused = true; }
    bool IsPlaying() const override { return playing; }
    bool playing = false, paused = false;
};
CC_COMPONENT(FakeMusic)

struct Stack : testing_support::TestScene {
    MenuManager* mm = nullptr;
    GameObject* canvas = nullptr;

    Stack() {
        canvas = &w.CreateObject("Canvas");
        canvas->AddComponent<UiCanvas>();
        GameObject& o = w.CreateObject("Menu Manager");
        mm = &o.AddComponent<MenuManager>();
        mm->m_canvas = canvas;
        mm->Menus[MenuSlot(M::MAIN)] = tmpl("menus/Plain");
        mm->Menus[MenuSlot(M::LEVELS)] = tmpl("menus/Other");
        mm->Menus[MenuSlot(M::CHARACTERS)] = tmpl("menus/Sliding");
        mm->Menus[MenuSlot(M::PAUSE)] = tmpl("menus/Other");
        mm->Hud = tmpl("menus/Hud");
        mm->m_lowerBar = tmpl("menus/Bar");
    }
    std::vector<M> kinds() const {
        std::vector<M> out;
        for (const Ref<GameMenu>& m : mm->m_activeMenus) out.push_back(mm->GetMenuType(m.get()));
        return out;
    }
    GameMenu& show(M kind, bool push = false) {
        GameMenu* m = mm->ShowMenu(kind, push);
        EXPECT_NE(m, nullptr);
        step();  // opens (instant transitions complete when first active)
        return *m;
    }
    LowerBar& bar() const { return *mm->m_activeLowerBar->GetComponent<LowerBar>(); }
};

TEST(MenuStack, ShowPushSwitchPopAndPopupFollowTheStackRules) {
    Stack s;
    GameMenu& a = s.show(M::MAIN);
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN}));
    EXPECT_TRUE(a.m_canClose);

    // A push closes the menu and keeps it live below the new one.
    a.PushMenu(M::LEVELS);
    s.step();
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN, M::LEVELS}));
    EXPECT_FALSE(a.m_animatedIn);
    Ref<GameMenu> b = s.mm->GetActiveMenu();
    ASSERT_TRUE(b);
    Ref<GameMenu> first = &a;

    // Popping it replays the transition in of the one below.
    b->PopOffMenu();
    s.step();
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN}));
    EXPECT_TRUE(a.m_animatedIn);
    EXPECT_FALSE(b) << "the popped menu is destroyed";

    // A popup stacks above a menu that stays open.
    a.PopupMenu(M::LEVELS);
    s.step();
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN, M::LEVELS}));
    EXPECT_TRUE(a.m_animatedIn);

    // A show (not pushing) leaves the new menu alone.
    s.mm->GetActiveMenu()->ShowMenu(M::MAIN);
    s.step();
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN}));
    EXPECT_FALSE(first);

    // Switching from a lone menu pushes; switching back pops and pushes a second MAIN; more
    // switches stay at two entries.
    s.mm->GetActiveMenu()->SwitchToMenu(M::LEVELS);
    s.step();
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN, M::LEVELS}));
    for (M next : {M::MAIN, M::LEVELS, M::MAIN}) {
        s.mm->GetActiveMenu()->SwitchToMenu(next);
        s.step();
        EXPECT_EQ(s.kinds().size(), 2u);
        EXPECT_EQ(s.kinds().back(), next);
    }
    EXPECT_EQ(s.kinds().front(), M::MAIN);

    // A plain close removes the menu.
    s.mm->GetActiveMenu()->CloseMenu();
    s.step();
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN}));
}

TEST(MenuStack, ACloseRequestedBeforeTheTransitionInCompletesIsIgnored) {
    Stack s;
    GameMenu* m = s.mm->ShowMenu(M::CHARACTERS, false);
    ASSERT_TRUE(m);
    s.step();
    EXPECT_TRUE(m->m_animatedIn);
    EXPECT_FALSE(m->m_canClose);
    // Every way to close does nothing while it slides in: pop, close, switch, the home button.
    m->PopOffMenu();
    m->CloseMenu();
    m->SwitchToMenu(M::MAIN);
    s.bar().m_timer = 1;
    s.bar().HomeButtonPressed();
    s.step(3);
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::CHARACTERS}));
    EXPECT_TRUE(m->m_animatedIn);

    // Once in (0.2 s), the home button pops the pop menu: it slides out, then goes.
    s.stepUntil([&] { return m->m_canClose; }, 30);
    ASSERT_TRUE(m->m_canClose);
    s.bar().HomeButtonPressed();
    s.step();
    EXPECT_EQ(s.kinds().size(), 1u) << "still sliding out";
    s.stepUntil([&] { return s.mm->GetActiveMenuCount() == 0; }, 30);
    EXPECT_EQ(s.mm->GetActiveMenuCount(), 0);
}

TEST(MenuStack, AnEmptySlotShowsNothingAndAMenuButtonOpensByKind) {
    Stack s;
    Ref<GameMenu> a = &s.show(M::MAIN);
    // Pushing an empty slot: nothing shown, the stack unchanged.
    EXPECT_EQ(s.mm->ShowMenu(M::SHOP, true), nullptr);
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN}));
    EXPECT_EQ(s.mm->GetMenuType(nullptr), M::MAX);
    // A menu button of the sliding menu pushes the (empty) shop: the menu closes, nothing
    // opens, the closed menu stays in the stack.
    GameMenu& sliding = s.show(M::CHARACTERS, true);
    s.stepUntil([&] { return sliding.m_canClose; }, 30);
    auto* button = sliding.gameObject().children()[0]->GetComponent<UiButton>();
    button->Click();
    s.step(20);
    EXPECT_EQ(s.kinds(), (std::vector<M>{M::MAIN, M::CHARACTERS}));
    EXPECT_FALSE(sliding.m_animatedIn);
    // Showing an empty slot (not pushing) empties the stack.
    EXPECT_EQ(s.mm->ShowMenu(M::SHOP, false), nullptr);
    s.step();
    EXPECT_EQ(s.mm->GetActiveMenuCount(), 0);
    EXPECT_FALSE(a);
    EXPECT_EQ(s.mm->GetActiveMenu(), nullptr);
}

TEST(MenuStack, TheLowerBarFollowsTheActiveMenu) {
    Stack s;
    s.show(M::MAIN);
    GameObject* bar = s.mm->m_activeLowerBar.get();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parent(), nullptr) << "the bar lives at the scene root";
    EXPECT_FALSE(bar->activeSelf()) << "the title menu has no lower bar";
    EXPECT_FALSE(s.bar().m_homeButton->activeSelf()) << "no home button on the title menu";

    GameMenu& other = s.show(M::LEVELS, true);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_TRUE(s.bar().m_homeButton->activeSelf());
    UiButton& retry = *s.bar().m_retryButton;
    EXPECT_TRUE(retry.gameObject().activeSelf());
    // The retry button works once per menu.
    s.bar().RetryButtonPressed();
    EXPECT_FALSE(retry.interactable);
    // Popping back to the title menu hides the bar again; a new menu makes retry usable again.
    other.PopOffMenu();
    s.step();
    EXPECT_FALSE(bar->activeSelf());
    s.show(M::CHARACTERS, true);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_TRUE(retry.interactable);
    EXPECT_FALSE(retry.gameObject().activeSelf()) << "the sliding menu shows no retry";
    // Emptying the stack hides the bar.
    s.mm->RemoveAllMenus(false);
    EXPECT_FALSE(bar->activeSelf());
}

TEST(MenuStack, TheHudStaysForThePauseMenuAndGoesForAnyOther) {
    Stack s;
    s.mm->ShowHud(false);
    ASSERT_TRUE(s.mm->GetHud());
    s.step();
    s.mm->ShowHud(false);  // a second call re-shows the same HUD
    EXPECT_EQ(s.canvas->children().size(), 1u);

    s.mm->HideHud();
    s.mm->ShowMenu(M::PAUSE, false);
    s.step();
    ASSERT_TRUE(s.mm->GetHud());
    EXPECT_FALSE(s.mm->GetHud()->gameObject().activeSelf());
    s.mm->ShowHud(false);  // resume
    EXPECT_TRUE(s.mm->GetHud()->gameObject().activeSelf());

    Ref<HUD> hud = s.mm->GetHud();
    s.mm->ShowMenu(M::REVIVE, false);  // an empty slot: the HUD goes all the same
    s.step();
    EXPECT_FALSE(hud);
    EXPECT_EQ(s.mm->GetHud(), nullptr);
    EXPECT_EQ(s.w.objectsCreatedUnder(MenuManager::kTagHud), 1u);
}

TEST(MenuStack, ResultsMusicWaitsTwoAndAHalfGameSecondsAndAnyShowCancelsIt) {
    Stack s;
    GameObject& music = s.w.CreateObject("Menu Music");
    FakeMusic& player = music.AddComponent<FakeMusic>();
    s.mm->m_menuMusic = &music;
    s.mm->Menus[MenuSlot(M::POST_GAME_ENDLESS)] = s.tmpl("menus/Other");

    s.mm->ShowMenu(M::POST_GAME_ENDLESS, false);
    EXPECT_TRUE(player.paused);
    s.step(149);
    EXPECT_FALSE(player.playing);
    s.w.time().timeScale = 0;  // paused game time holds it
    s.step(30);
    EXPECT_FALSE(player.playing);
    s.w.time().timeScale = 1;
    s.step(2);
    EXPECT_TRUE(player.playing);

    s.mm->ShowMenu(M::POST_GAME_ENDLESS, false);
    s.mm->ShowMenu(M::LEVELS, false);  // cancels the pending resume; the menu music plays
    EXPECT_EQ(s.mm->m_delayUntilMusic, 0);
    EXPECT_TRUE(player.playing);
    s.mm->RemoveAllMenus(true);
    EXPECT_FALSE(player.playing);
}

struct SnapshotCase {
    int musicOff, sfxOff;
    const char* menu;
    const char* game;
};

TEST(MenuStack, TheSnapshotFollowsTheSoundSettings) {
    for (const SnapshotCase& c :
         {SnapshotCase{1, 1, "Ads", "Ads"}, SnapshotCase{1, 0, "MainMenuSFXOnly", "GameSFXOnly"},
          SnapshotCase{0, 1, "MainMenuMusicOnly", "GameMusicOnly"},
          SnapshotCase{0, 0, "MainMenu", "Game"}}) {
        Stack s;
        auto& stats = s.w.CreateObject("Stats").AddComponent<StatisticManager>();
        stats.Set(StatisticManager::DISABLED_MUSIC, c.musicOff);
        stats.Set(StatisticManager::DISABLED_SFX, c.sfxOff);
        EXPECT_EQ(s.mm->GetRequiredMenuSnapshot(), c.menu);
        EXPECT_EQ(s.mm->GetRequiredGameSnapshot(), c.game);
    }
}

}  // namespace
}  // namespace cc
