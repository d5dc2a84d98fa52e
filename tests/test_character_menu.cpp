// The character menu in the real game scene: the carousel snaps to whole characters from any
// drag, ticks once per character passed, equips and buys with exact store writes, and rolls a
// prize won elsewhere into view; a scripted session from the title wears the chosen character.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "gameplay/CharacterBall.h"
#include "platform/InputScript.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "progression/CharacterManager.h"
#include "run/FollowBall.h"
#include "ui/CharacterButton.h"
#include "ui/CharacterDisplay.h"
#include "ui/CharacterMenu.h"
#include "ui/MenuAudio.h"
#include "ui/ScrollRectSnap.h"
#include "ui/TitleMenuChoice.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;

// Stands in for the audio manager: remembers the sounds asked for.
class HeardSounds : public Component, public MenuAudio {
  public:
    static void Fields(FieldList<HeardSounds>&) {}
    std::string CurrentSnapshot() const override { return snapshot; }
    void TransitionToSnapshot(const std::string& name, float) override { snapshot = name; }
    void PlaySound(const std::string& sound, Vec3) override { heard.push_back(sound); }
    int count(const std::string& s) const {
        int n = 0;
        // The comparison gives 0 or 1, so the sum is the number of exact matches; an unheard sound
        // gives 0.
        for (const std::string& h : heard) n += h == s;
        return n;
    }
    std::vector<std::string> heard;
    std::string snapshot;
};
CC_COMPONENT(HeardSounds)

constexpr float kStageY = 400;  // on the stage below the arrows, on a 540 x 960 screen
// 6 world units across 540 points; one character per 1.65 units of drag.
constexpr float kSlotPoints = 1.65f * 540 / 6;

class CharacterMenuTest : public testing_support::ProgramTest {
  protected:
    std::string dataDir() {
        // Created on each call, so a test may delete the whole directory and simply ask for it
        // again.
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
    int stored(const std::string& key, int def = -1) {
        // Opens a new PrefStore on the directory, so the answer is what the game has saved, not
        // what it holds in memory. A missing key gives `def`; tests pass 0 where "never written"
        // and 0 mean the same.
        return PrefStore(dataDir()).GetInt(key, def);
    }
    // Writes the store a game will start from, so it must run before the TitleGame is made. An
    // owned character is a flag under its own name, while the equipped one is kept as a name hash.
    // With `equip` empty the key stays absent and the default character is in front.
    void seed(int coins, const std::vector<std::string>& owned = {},
              const std::string& equip = "") {
        PrefStore p(dataDir());
        // Without this flag the tutorial would open above the menu, and waiting for MAIN would not
        // lead to the character menu.
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.SetInt("CURRENCY", coins);
        for (const std::string& c : owned) p.SetInt(c, 1);
        if (!equip.empty()) p.SetInt("CHARACTER_EQUIPPED_ID", CharacterManager::NameHash(equip));
        ASSERT_TRUE(p.Save());
    }
    // The game with the character menu as the title, sounds heard by `sounds`.
    std::unique_ptr<TitleGame> open(bool owedPrize = false, M until = M::MAIN) {
        auto g = std::make_unique<TitleGame>(dataDir());
        TitleMenuChoice::Apply(g->w, M::CHARACTERS);
        GameObject& ear = g->w.CreateObject("Ear");
        // The component belongs to the game's world, so `sounds` is valid only while the returned
        // game lives; the next open() points it at a new, empty listener.
        sounds = &ear.AddComponent<HeardSounds>();
        g->w.setSingleton(typeid(MenuAudio), sounds);
        if (owedPrize) CharacterManager::InstanceIn(g->w)->ToUnlockCharacter = true;
        EXPECT_TRUE(g->waitFor(until));
        return g;
    }
    static CharacterMenu& menu(TitleGame& g) {
        auto* m = g.menus().GetActiveMenu()->gameObject().GetComponent<CharacterMenu>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // A drag on the stage by `points` to the right (negative: to the left, towards the next
    // character), 8 points a frame, then the release and time to settle.
    static void drag(TitleGame& g, float points) {
        const float step = points > 0 ? 8.f : -8.f;
        // Starts half the distance to one side of the centre, so long drags stay on the 540 point
        // screen: 2.55 slots are about 379 points, running between roughly 81 and 459.
        float x = 270 - points / 2;
        InputEvent e;
        e.type = InputEvent::Type::PointerDown;
        e.pos = {x, kStageY};
        g.w.input().apply(e);
        g.step();
        for (float done = 0; std::fabs(done) < std::fabs(points);) {
            // The last move is cut to the remainder so the drag ends at the asked distance: 0.25
            // slots are 37.125 points, sent as four moves of 8 and one of 5.125.
            const float d = std::fabs(points - done) < 8 ? points - done : step;
            done += d;
            x += d;
            e.type = InputEvent::Type::PointerMove;
            e.pos = {x, kStageY};
            g.w.input().apply(e);
            g.step();
        }
        e.type = InputEvent::Type::PointerUp;
        g.w.input().apply(e);
        // The release is handled in these frames too; 90 of them are 1.5 seconds, enough for an
        // unfinished step to roll on or fall back before the caller looks.
        g.step(90);
    }
    // At rest no placement is scrolling or scrubbing, and the figure of the focused character
    // stands in the centre slot. The second check catches an index that moved on without its
    // figure.
    static bool settled(const CharacterMenu& m) {
        for (const auto& p : m.Placements())
            if (p.IsScrolling() || p.m_scrubbing) return false;
        const auto& focus = m.Placements()[static_cast<size_t>(m.characterIdx)];
        return focus.m_visualIdx == m.m_visualPlacementFocusIdx;
    }
    HeardSounds* sounds = nullptr;
};

TEST_F(CharacterMenuTest, ADragSnapsToWholeCharactersAndTicksOncePerCharacterPassed) {
    // Slots dragged (positive: towards the next character) and the characters it moves by: a
    // released step completes above 40 %, whole steps chain while the finger keeps moving,
    // and a drag that reverses past its start scrubs the other way from 0 %.
    struct Case {
        float slots;
        int moved;
    };
    // The cases share one menu, so each starts where the last one ended: the focus goes 0, 1, 2,
    // 3, 5, 7, 7, 6, 4, 1. For 1.6 slots, one whole step is done and 60 % of the next is above the
    // limit, so it moves by 2; for 1.2 the remaining 20 % falls back.
    const Case cases[] = {{0.25f, 0}, {0.47f, 1}, {0.8f, 1},   {1.2f, 1},   {1.6f, 2},
                          {2.3f, 2},  {-0.3f, 0}, {-0.6f, -1}, {-1.7f, -2}, {-2.55f, -3}};
    seed(0);
    auto g = open();
    CharacterMenu& m = menu(*g);
    const int n = m.CharacterCount();
    ASSERT_EQ(n, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE("dragged " + std::to_string(c.slots) + " slots");
        const int before = m.characterIdx;
        const int ticks = sounds->count("GachaTick");
        // The sign is turned because the next character comes in when the finger moves left.
        drag(*g, -c.slots * kSlotPoints);
        // The remainder of a negative number is negative in C++, so n is added before the second
        // %: from 0 by -1 gives -1, then 15.
        EXPECT_EQ(m.characterIdx, ((before + c.moved) % n + n) % n);
        EXPECT_EQ(sounds->count("GachaTick") - ticks, std::abs(c.moved));
        EXPECT_TRUE(settled(m)) << "every figure back on a slot, the focus in the centre";
    }
    // A drag there and back past the start ends where it began, with a tick each way.
    const int before = m.characterIdx, ticks = sounds->count("GachaTick");
    InputEvent e;
    e.type = InputEvent::Type::PointerDown;
    e.pos = {400, kStageY};
    g->w.input().apply(e);
    g->step();
    // The finger goes 240 points left, about 1.6 slots, and returns in the same press. One slot is
    // passed on the way out and again on the way back, which makes the two ticks; the second slot
    // is never completed, so undoing it is silent.
    for (float x : {360.f, 320.f, 280.f, 240.f, 200.f, 160.f, 180.f, 220.f, 260.f, 300.f, 340.f,
                    380.f, 400.f}) {
        e.type = InputEvent::Type::PointerMove;
        e.pos = {x, kStageY};
        g->w.input().apply(e);
        g->step();
    }
    e.type = InputEvent::Type::PointerUp;
    g->w.input().apply(e);
    g->step(90);
    EXPECT_EQ(m.characterIdx, before);
    EXPECT_EQ(sounds->count("GachaTick") - ticks, 2);
    EXPECT_TRUE(settled(m));
}

TEST_F(CharacterMenuTest, APressOnAButtonNeverScrubsAndTheArrowsStepAndWrap) {
    seed(0);
    auto g = open();
    CharacterMenu& m = menu(*g);
    ASSERT_EQ(m.characterIdx, 0) << "the equipped (default) character is in front";
    ASSERT_TRUE(g->press("Previous"));
    g->step(60);
    EXPECT_EQ(m.characterIdx, 15) << "the focus wraps from the first to the last";
    // Two presses with no settling time between them must both count: 15 to 0, then 0 to 1. One
    // lost while the carousel still rolls would leave the focus at 0.
    ASSERT_TRUE(g->press("Next"));
    ASSERT_TRUE(g->press("Next"));
    g->step(60);
    EXPECT_EQ(m.characterIdx, 1);
    EXPECT_TRUE(settled(m));
    EXPECT_EQ(m.m_characterTitle->term, "CHARMENU_LOCKED") << "a locked character's name is hidden";
}

TEST_F(CharacterMenuTest, EquipWritesTheChoiceAndOnlyAnUnlockedCharacterOffersIt) {
    seed(0, {"Cat"});
    auto g = open();
    CharacterMenu& m = menu(*g);
    ASSERT_TRUE(g->press("Next"));  // Panda: locked, for sale
    g->step(30);
    // inMenu() also returns switched-off objects, so activeSelf() is what tells whether the button
    // is offered.
    EXPECT_FALSE(g->inMenu("Equip")->activeSelf());
    EXPECT_TRUE(g->inMenu("Buy")->activeSelf());
    ASSERT_TRUE(g->press("Next"));  // Cat: owned
    g->step(30);
    EXPECT_EQ(m.m_characterTitle->term, "CHARACTER_CAT");
    ASSERT_TRUE(g->inMenu("Equip")->activeSelf());
    EXPECT_FALSE(g->inMenu("Buy")->activeSelf());
    ASSERT_TRUE(g->press("Equip"));
    // Read before any further explicit steps: the choice has to reach the saved store with the
    // press itself, not when the menu closes.
    EXPECT_EQ(stored("CHARACTER_EQUIPPED_ID", 0), CharacterManager::NameHash("Cat"));
    EXPECT_EQ(sounds->count("CharacterSelect"), 1);
    // The press writes the store first; the buttons are given two frames to follow.
    g->step(2);
    EXPECT_FALSE(g->inMenu("Equip")->activeSelf()) << "equipped: the badge shows instead";
    EXPECT_TRUE(g->inMenu("Equipped")->activeSelf());
}

TEST_F(CharacterMenuTest, BuyingSpendsExactlyThePriceAndUnlocksAndTooFewCoinsChangeNothing) {
    const int price = 250;  // Panda, the second character
    struct Case {
        int coins;
        bool bought;
    };
    // The cases lie on both sides of the price: 1000 leaves 750, exactly 250 leaves 0, and 249 is
    // one coin short and stays 249.
    for (const Case c :
         {Case{1000, true}, Case{price, true}, Case{price - 1, false}, Case{0, false}}) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins");
        // Clears the purchase of the case before, which would otherwise leave Panda owned and the
        // Buy button hidden.
        std::filesystem::remove_all(dataDir());
        seed(c.coins);
        auto g = open();
        CharacterMenu& m = menu(*g);
        ASSERT_TRUE(g->press("Next"));
        g->step(30);
        GameObject* buy = g->inMenu("Buy");
        ASSERT_TRUE(buy && buy->activeSelf());
        EXPECT_EQ(g->inMenu("Cost")->GetComponent<UiLabel>()->text, "250");
        ASSERT_TRUE(g->press("Buy"));
        // Half a second of frames, so the delayed unlock and its sound fall inside the wait.
        g->step(30);  // the unlock is presented a quarter of a second later
        EXPECT_EQ(stored("CURRENCY"), c.bought ? c.coins - price : c.coins);
        EXPECT_EQ(stored("Panda", 0), c.bought ? 1 : 0);
        // A purchase also equips the character. When it is refused the key is never written, so
        // the default of 0 comes back.
        EXPECT_EQ(stored("CHARACTER_EQUIPPED_ID", 0),
                  c.bought ? CharacterManager::NameHash("Panda") : 0);
        EXPECT_EQ(sounds->count("Purchase"), c.bought ? 1 : 0);
        EXPECT_EQ(sounds->count("ButtonNegative"), c.bought ? 0 : 1);
        EXPECT_EQ(sounds->count("unlock"), c.bought ? 1 : 0);
        EXPECT_EQ(m.isUnlocked, c.bought);
        EXPECT_EQ(buy->activeSelf(), !c.bought);
    }
}

TEST_F(CharacterMenuTest, AWheelPrizeRollsTheShortWayToTheCharacterAndClearsTheFlag) {
    // The only locked character is the prize; the carousel takes the shorter way round.
    struct Case {
        std::string equipped;  // the focus when the menu opens
        std::string prize;
        int steps;  // signed: towards the next character
    };
    // The characters from index 1 on, in carousel order, which the step counts below rely on.
    // Bubblegum at index 0 is left out because the default needs no stored flag to be owned.
    const std::vector<std::string> all = {"Panda",   "Cat",   "Frog",      "Chick", "Melon",
                                          "Robot",   "Ninja", "Astronaut", "Bee",   "Ladybug",
                                          "Penguin", "Owl",   "Alien",     "Donut", "Snowball"};
    // With 16 places, Bubblegum (0) to Snowball (15) is 15 forwards or 1 back, and Panda (1) to
    // Ladybug (10) is 9 forwards or 7 back. Panda to Bee (9) is 8 either way, the longest roll
    // there is.
    const Case cases[] = {
        {"Bubblegum", "Snowball", -1}, {"Panda", "Ladybug", -7}, {"Panda", "Bee", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equipped + " to " + c.prize);
        std::filesystem::remove_all(dataDir());
        std::vector<std::string> owned;
        // Owning all but one leaves a single candidate, so the random draw has a known result.
        for (const std::string& name : all)
            if (name != c.prize) owned.push_back(name);
        seed(0, owned, c.equipped);
        // The prize is marked as owed before the menu opens, as if it had been won elsewhere; the
        // roll begins without a press.
        auto g = open(true);
        CharacterMenu& m = menu(*g);
        const CharacterManager& cm = *CharacterManager::InstanceIn(g->w);
        // Bounded at 300 frames, 5 seconds, so an unlock that never ends fails on the next line
        // instead of hanging the test.
        for (int i = 0; i < 300 && m.Unlocking(); ++i) g->step();
        ASSERT_FALSE(m.Unlocking());
        EXPECT_FALSE(cm.ToUnlockCharacter) << "the flag is cleared";
        EXPECT_EQ(cm.Characters[static_cast<size_t>(m.characterIdx)].m_name, c.prize);
        // The tick count shows which way was taken: the long way to Ladybug would give 9 ticks,
        // not 7.
        EXPECT_EQ(sounds->count("GachaTick"), std::abs(c.steps)) << "one tick per character passed";
        EXPECT_EQ(sounds->count("unlock"), 1);
        EXPECT_EQ(stored(c.prize, 0), 1);
        // A prize is put on as well as unlocked, like a purchase.
        EXPECT_EQ(stored("CHARACTER_EQUIPPED_ID", 0), CharacterManager::NameHash(c.prize));
        EXPECT_EQ(m.m_characterTitle->term, cm.GetCharacter(c.prize)->m_stringEntry);
    }
    // Nothing left to win: the flag is cleared at once and nothing rolls.
    std::filesystem::remove_all(dataDir());
    seed(0, all);
    auto g = open(true);
    g->step(5);
    EXPECT_FALSE(CharacterManager::InstanceIn(g->w)->ToUnlockCharacter);
    EXPECT_EQ(menu(*g).characterIdx, 0);
    EXPECT_EQ(sounds->count("unlock"), 0);
}

// From the title menu: open the character menu, drag three characters on, equip, play.
std::string SessionScript() {
    const float y = kStageY;
    std::string s = inputScriptHeader() + "\n";
    auto line = [&](int f, const char* e, float x, float yy) {
        s += "{\"f\": " + std::to_string(f) + ", \"e\": \"" + e +
             "\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(yy) + "}\n";
    };
    line(200, "pointer_down", 270, 217);  // the title's Characters button
    line(202, "pointer_up", 270, 217);
    int f = 240;
    line(f, "pointer_down", 510, y);
    // Moves of 8 points from 510 down to 70, then one more to the exact end at 64.5, three slots
    // or 445.5 points away. The + 1 keeps the loop from sending a point almost on top of that last
    // one.
    for (float x = 510; x > 510 - 3 * kSlotPoints + 1; x -= 8) line(++f, "pointer_move", x, y);
    line(++f, "pointer_move", 510 - 3 * kSlotPoints, y);
    line(++f, "pointer_up", 510 - 3 * kSlotPoints, y);
    // Lets the carousel settle before Equip is pressed. With the 56 moves above, the release is at
    // frame 298, Equip at 358 and Play at 388, which leaves about 310 of the 700 frames for the
    // run to start.
    f += 60;
    line(f, "pointer_down", 270, 330);  // Equip
    line(f + 2, "pointer_up", 270, 330);
    line(f + 30, "pointer_down", 270, 200);  // Play
    line(f + 32, "pointer_up", 270, 200);
    return s;
}

TEST_F(CharacterMenuTest, AScriptedSessionFromTheTitleEquipsTheThirdCharacterAndTheRunWearsIt) {
    // Frog is at index 3, where the drag of three slots from Bubblegum ends. It must be owned, or
    // there would be no Equip button to press.
    seed(0, {"Frog"});
    {
        // The inner block closes the stream, so the file is complete on disk before it is loaded.
        std::ofstream out(path("session.txt"));
        out << SessionScript();
    }
    const std::vector<InputEvent> script = loadInputScript(path("session.txt"));
    TitleGame g(dataDir());
    size_t next = 0;
    for (int frame = 0; frame < 700; ++frame) {
        // Applies the events that are due before stepping the frame; several events may share one
        // frame. The index moves on only when an event is used, so none is sent twice.
        while (next < script.size() && script[next].frame <= frame)
            g.w.input().apply(script[next++]);
        g.step();
    }
    EXPECT_EQ(stored("CHARACTER_EQUIPPED_ID", 0), CharacterManager::NameHash("Frog"));
    const CharacterBall* ball = CharacterBall::InstanceIn(g.w);
    ASSERT_NE(ball, nullptr) << "the run has started";
    ASSERT_TRUE(ball->m_visual);
    EXPECT_EQ(ball->m_visual->name(), "Frog");

    // The program plays the same file: the run it starts wears the same character.
    std::filesystem::remove_all(dataDir());
    // The first session has already stored Frog as equipped, so without a fresh store the check
    // below would pass even if the program ignored the script. The script itself lies outside the
    // data directory and survives.
    seed(0, {"Frog"});
    const testing_support::RunResult r =
        run({"--headless", "--data-dir", dataDir(), "--input", path("session.txt"), "--frames",
             "700", "--screenshot", path("run.png")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(stored("CHARACTER_EQUIPPED_ID", 0), CharacterManager::NameHash("Frog"));
    EXPECT_TRUE(std::filesystem::exists(path("run.png")));
}

TEST_F(CharacterMenuTest, OnAFreshInstallTheTutorialOpensAboveItAndTheBuiltInPlayerGetsToARun) {
    // Nothing stored: the tutorial has never been seen, and the title offers it.
    auto g = open(false, M::TUTORIAL);
    // Two menus are open: the character menu in the title's place and the tutorial above it.
    ASSERT_EQ(g->menus().GetActiveMenuCount(), 2);
    MenuPilot pilot(g->w);
    // Stops as soon as a ball exists, or after 900 frames, 15 seconds; the EXPECT after the loop
    // tells the two apart.
    for (int i = 0; i < 900 && !CharacterBall::InstanceIn(g->w); ++i) {
        if (pilot.Drives())
            for (const InputEvent& e : pilot.NextEvents()) g->w.input().apply(e);
        g->step();
    }
    EXPECT_NE(CharacterBall::InstanceIn(g->w), nullptr) << "play was pressed and a run began";
    EXPECT_EQ(g->menus().GetActiveMenuCount(), 0);
    EXPECT_EQ(stored("TUTORIAL_LEVEL_SEEN", 0), 1);
}

TEST_F(CharacterMenuTest, FromTheTitleMenuItOpensOverTheWorldsViewAndBackRestoresBoth) {
    seed(0);
    // Built without open(), so the menu choice is not applied and MAIN is the usual title menu.
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    // The reference is taken while the title shows and kept, so the same object can be checked
    // both when the menu switches it off and after Back.
    GameObject& rig = FollowBall::InstanceIn(g.w)->gameObject();
    ASSERT_TRUE(g.press("Characters"));
    ASSERT_TRUE(g.waitFor(M::CHARACTERS));
    EXPECT_FALSE(rig.activeSelf()) << "the stage's camera shows the menu, not the play field";
    EXPECT_TRUE(g.inMenu("Back")->activeSelf());
    EXPECT_FALSE(g.inMenu("Title Buttons")->activeSelf())
        << "shop and upgrades belong to the title";
    ASSERT_TRUE(g.press("Back"));
    ASSERT_TRUE(g.waitFor(M::MAIN));
    EXPECT_EQ(g.menus().GetActiveMenuCount(), 1);
    EXPECT_TRUE(rig.activeSelf());
    EXPECT_TRUE(g.menus().GetActiveMenu()->gameObject().activeInHierarchy());
}

TEST_F(CharacterMenuTest, TheSwitchesStoreTheirStateShowTheirIconsAndSetTheMix) {
    seed(0);
    auto g = open();
    struct Case {
        const char* button;
        int music, sfx;
        const char* snapshot;
    };
    // The presses build on each other, and both flags are checked after each one: music off, sound
    // off too, music back on, sound back on. A stored 1 means disabled, so the mix with only music
    // disabled is the SFXOnly one.
    const Case cases[] = {{"Music", 1, 0, "PauseMenuSFXOnly"},
                          {"Sound", 1, 1, "Ads"},
                          {"Music", 0, 1, "PauseMenuMusicOnly"},
                          {"Sound", 0, 0, "PauseMenu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(g->press(c.button));
        EXPECT_EQ(stored("DISABLED_MUSIC", 0), c.music);
        EXPECT_EQ(stored("DISABLED_SFX", 0), c.sfx);
        EXPECT_EQ(sounds->snapshot, c.snapshot);
        // The icons sit under each switch by name, and they must agree with the flags just stored:
        // Music shows On at 0, Sound shows Off at 1.
        EXPECT_EQ(g->inMenu("Music")->find("On")->activeSelf(), c.music == 0);
        EXPECT_EQ(g->inMenu("Sound")->find("Off")->activeSelf(), c.sfx == 1);
    }
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

TEST_F(CharacterMenuTest, TheFlatListComesToRestOnOneCharacterAndOffersOnlyUnlockedOnes) {
    seed(0, {"Cat"});
    TitleGame g(dataDir());
    g.step();
    // Five entries 120 points apart in a panel; the list rests with one entry on the centre.
    GameObject& canvas = g.w.CreateObject("List Canvas");
    canvas.AddComponent<UiCanvas>();
    GameObject& mid = g.w.CreateObject("Center", &canvas);
    mid.AddComponent<UiRect>().setFixed({0.5f, 0.5f}, {10, 10});
    GameObject& panelObj = g.w.CreateObject("Panel", &canvas);
    UiRect& panel = panelObj.AddComponent<UiRect>();
    panel.setFixed({0.5f, 0.5f}, {10, 10});
    const char* names[] = {"Bubblegum", "Panda", "Cat", "Frog", "Chick"};
    std::vector<CharacterButton*> entries;
    for (int i = 0; i < 5; ++i) {
        GameObject& o = g.w.CreateObject(names[i], &panelObj);
        // Entry i sits 120 * i points right of the panel's centre, so it is in the middle when the
        // panel is at -120 * i: entry 3 at -360, entry 4 at -480.
        o.AddComponent<UiRect>().setFixed({0.5f, 0.5f}, {100, 100}, {120.f * i, 0});
        UiSprite& icon = o.AddComponent<UiSprite>();
        o.AddComponent<UiButton>();
        CharacterButton& b = o.AddComponent<CharacterButton>();
        // The list is built by hand here, so the icon is connected before the name is set. The
        // button is not assigned: the component gets m_button without help from the test.
        b.m_icon = &icon;
        b.SetCharacterName(names[i], nullptr);
        entries.push_back(&b);
    }
    ScrollRectSnap& snap = canvas.AddComponent<ScrollRectSnap>();
    snap.panel = &panel;
    snap.center = mid.GetComponent<UiRect>();
    snap.UpdateButtons(3);
    g.step();
    EXPECT_FLOAT_EQ(panel.anchoredPosition.x, -360) << "jumps straight to the entry asked for";
    // -1 means that no entry is waiting to be snapped to, so the jump has left no scroll running.
    EXPECT_EQ(snap.snapToIdx, -1);
    // From entry 3 the first call goes to 4, the last one, and the second has nowhere to go, so
    // the panel rests at -480.
    snap.ScrollToNext();
    snap.ScrollToNext();  // kept within the list
    g.step(60);
    EXPECT_NEAR(panel.anchoredPosition.x, -480, 0.5f);
    // Two steps back from 4 end on entry 2, at -240, though the second call comes before the first
    // scroll is over.
    snap.ScrollToPrevious();
    snap.ScrollToPrevious();
    g.step(60);
    EXPECT_NEAR(panel.anchoredPosition.x, -240, 0.5f);
    // Let go half-way between two entries: the later one wins the tie.
    snap.StartDrag();
    // -300 is 60 points from both entry 2 (-240) and entry 3 (-360). While the drag lasts, the
    // five frames must not pull it to either.
    panel.anchoredPosition.x = -300;
    g.step(5);
    EXPECT_FLOAT_EQ(panel.anchoredPosition.x, -300) << "a dragged list is left alone";
    snap.EndDrag();
    g.step(60);
    EXPECT_NEAR(panel.anchoredPosition.x, -360, 0.5f);
    EXPECT_EQ(snap.GetLockedItem(), 3);
    // Entries show their character and take presses only when it is unlocked.
    EXPECT_EQ(entries[2]->m_icon->sprite, "ball_cat");
    // Bubblegum is usable as the default and Cat through its stored flag; the other three are
    // locked.
    const bool usable[] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entries[i]->m_button->interactable, usable[i]) << names[i];
}

}  // namespace
}  // namespace cc
