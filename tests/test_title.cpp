// The title flow in the real game scene: the title opens at start-up, the tutorial on first
// use, play starts a run once the game is prepared, the switches and the privacy page, the
// return to the title after a run, and the built-in player pressing through it all.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "gameplay/CharacterBall.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui/UiLabel.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "ui/MainMenu.h"
#include "ui/TutorialPopup.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;

class Title : public testing_support::ProgramTest {
  protected:
    std::string dataDir() {
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
    int stored(const std::string& key, int def = -1) {
        return PrefStore(dataDir()).GetInt(key, def);
    }
};

TEST_F(Title, TheTutorialOpensOnFirstUsePagesThroughAndIsNotShownAgain) {
    {
        TitleGame g(dataDir());
        ASSERT_TRUE(g.waitFor(M::TUTORIAL)) << "the tutorial opens over the title";
        ASSERT_EQ(g.menus().GetActiveMenuCount(), 2);
        auto* tut = g.menus().GetActiveMenu()->gameObject().GetComponent<TutorialPopup>();
        ASSERT_NE(tut, nullptr);
        const UiLabel* text = tut->m_text.get();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->term, "TUTORIAL_PAGE_1");
        // Three pages: two page changes, then the close; a tap anywhere turns the page.
        g.pressAt({40, 40});
        g.step(8);
        EXPECT_EQ(text->term, "TUTORIAL_PAGE_2");
        EXPECT_EQ(stored("TUTORIAL_LEVEL_SEEN"), -1) << "not seen before the last page is passed";
        g.pressAt({500, 900});
        g.step(8);
        EXPECT_EQ(text->term, "TUTORIAL_PAGE_3");
        g.pressAt({270, 480});
        g.step(30);
        EXPECT_EQ(g.active(), M::MAIN);
        EXPECT_EQ(g.menus().GetActiveMenuCount(), 1);
        EXPECT_EQ(stored("TUTORIAL_LEVEL_SEEN"), 1) << "written to the store at once";
    }
    TitleGame again(dataDir());
    ASSERT_TRUE(again.waitFor(M::MAIN));
    again.step(30);
    EXPECT_EQ(again.active(), M::MAIN) << "no tutorial once seen";
}

TEST_F(Title, PlayStartsAnEndlessRunOnceTheGameIsPreparedAndTheTitleSetsUpTheRun) {
    {
        PrefStore p(dataDir());
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        ASSERT_TRUE(p.Save());
    }
    TitleGame g(dataDir());
    g.step();
    ASSERT_EQ(g.active(), M::MAIN) << "the first frame already has the title";
    auto* title = g.menus().GetActiveMenu()->gameObject().GetComponent<MainMenu>();
    ASSERT_NE(title, nullptr);
    const int levels = LevelManager::InstanceIn(g.w)->PlayableCount();
    EXPECT_EQ(title->LevelCompleteText->text, "0/" + std::to_string(levels))
        << "fresh install: no level completed";
    const GameManager& gm = *GameManager::InstanceIn(g.w);
    EXPECT_TRUE(gm.IsEndlessMode());
    EXPECT_FALSE(gm.IsPrepared()) << "the copies are made over the first frames";
    // Before the game is prepared the play button takes no press.
    g.press("Play");
    EXPECT_EQ(CharacterBall::InstanceIn(g.w), nullptr);
    ASSERT_TRUE(g.waitFor(M::MAIN));
    for (int i = 0; i < 600 && !gm.IsPrepared(); ++i) g.step();
    g.step(2);
    ASSERT_TRUE(g.press("Play"));
    // A fade to black, then the run replaces the title.
    for (int i = 0; i < 60 && g.menus().GetActiveMenu(); ++i) g.step();
    EXPECT_EQ(g.menus().GetActiveMenu(), nullptr) << "the run replaces the title";
    EXPECT_NE(CharacterBall::InstanceIn(g.w), nullptr);
    EXPECT_NE(g.menus().GetHud(), nullptr);
    EXPECT_EQ(PrefStore(dataDir()).GetInt("GAME_COUNT", 0), 1);

    // The run ends on its results screen, whose home button goes back to the title.
    CharacterBall::InstanceIn(g.w)->Die(CharacterBall::DEATH_TYPE::FALL);
    for (int i = 0; i < 900 && g.active() != M::POST_GAME_ENDLESS; ++i) {
        if (g.active() == M::REVIVE) g.press("Decline");
        g.step();
    }
    ASSERT_EQ(g.active(), M::POST_GAME_ENDLESS);
    // Presses finish the count-ups first; once the buttons show, home is taken.
    for (int i = 0; i < 20 && g.active() != M::MAIN; ++i) {
        g.press("Home");
        for (int f = 0; f < 60 && g.active() != M::MAIN; ++f) g.step();
    }
    EXPECT_EQ(g.active(), M::MAIN);
    EXPECT_EQ(CharacterBall::InstanceIn(g.w), nullptr) << "the title clears the run";
}

TEST_F(Title, TheSwitchesWriteTheStatisticsAndThePrivacyPageOpensAndCloses) {
    {
        PrefStore p(dataDir());
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        ASSERT_TRUE(p.Save());
    }
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    auto* title = g.menus().GetActiveMenu()->gameObject().GetComponent<MainMenu>();
    EXPECT_TRUE(title->m_musicOn->activeSelf());
    EXPECT_FALSE(title->m_musicOff->activeSelf());
    ASSERT_TRUE(g.press("Music"));
    EXPECT_EQ(stored("DISABLED_MUSIC"), 1);
    EXPECT_FALSE(title->m_musicOn->activeSelf());
    EXPECT_TRUE(title->m_musicOff->activeSelf());
    ASSERT_TRUE(g.press("Sound"));
    EXPECT_EQ(stored("DISABLED_SFX"), 1);
    EXPECT_TRUE(title->m_sfxOff->activeSelf());
    ASSERT_TRUE(g.press("Music"));
    EXPECT_EQ(stored("DISABLED_MUSIC"), 0);
    EXPECT_TRUE(title->m_musicOn->activeSelf());

    ASSERT_TRUE(g.press("Privacy"));
    EXPECT_TRUE(title->m_privacyPage->activeSelf());
    // The page covers the title: a press on play's place reaches no button below it.
    ASSERT_TRUE(g.press("Close"));
    EXPECT_FALSE(title->m_privacyPage->activeSelf());
}

TEST_F(Title, TheBuiltInPlayerPlaysFromTheTitleAndComesBackForTheNextRun) {
    const std::string stage = std::string(CC_RESOURCE_DIR) + "/Levels/TestStage.json";
    const auto r = runReport({"--autoplay", "--stage", stage, "--frames", "3600"});
    EXPECT_GE(r["runs"].get<int>(), 2) << "back at the title after each run, play again";
    EXPECT_GE(r["finishes"].get<int>(), 2);
    EXPECT_GT(r["catches"].get<int>(), 10);
    EXPECT_EQ(PrefStore(path("data")).GetInt("TUTORIAL_LEVEL_SEEN", 0), 1)
        << "it paged through the tutorial like a newcomer";
}

TEST_F(Title, ARecordingOfTheBuiltInPlayerThroughTheMenusReplaysExactly) {
    const std::string stage = std::string(CC_RESOURCE_DIR) + "/Levels/TestStage.json";
    const auto played = runReport(
        {"--autoplay", "--stage", stage, "--frames", "2400", "--record-input", path("rec.jsonl")});
    const auto replayed =
        runReport({"--stage", stage, "--frames", "2400", "--input", path("rec.jsonl")}, "data2");
    EXPECT_GE(played["runs"].get<int>(), 2);
    EXPECT_EQ(replayed["runs"], played["runs"]);
    EXPECT_EQ(replayed["state_hash"], played["state_hash"]);
}

TEST_F(Title, ANewcomersFirstMinuteFromAnInputFile) {
    // Tutorial: three taps anywhere; then play at the screen's centre and a tap to fire.
    std::ofstream in(path("first.jsonl"));
    in << R"({"format": "cannonclimb-input", "version": 1})"
       << "\n";
    int f = 90;
    auto tap = [&](int x, int y) {
        in << "{\"f\": " << f << ", \"e\": \"pointer_down\", \"x\": " << x << ", \"y\": " << y
           << "}\n{\"f\": " << f + 3 << ", \"e\": \"pointer_up\", \"x\": " << x << ", \"y\": " << y
           << "}\n";
        f += 40;
    };
    tap(270, 100);
    tap(270, 100);
    tap(270, 100);
    f += 60;
    tap(270, 480);  // play
    f += 120;
    tap(270, 240);  // fire
    in.close();
    const auto r = runReport({"--input", path("first.jsonl"), "--frames", "3600"});
    EXPECT_EQ(r["runs"], 1);
    EXPECT_GE(r["fires"].get<int>(), 1);
    EXPECT_EQ(PrefStore(path("data")).GetInt("TUTORIAL_LEVEL_SEEN", 0), 1);
    EXPECT_EQ(PrefStore(path("data")).GetInt("GAME_COUNT", 0), 1);
}

TEST_F(Title, KeysPressThePrimaryButtonAndGoBack) {
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::TUTORIAL));
    // Space pages the tutorial (three presses close it), as taps do.
    for (int i = 0; i < 3; ++i) {
        g.key(Key::Space);
        g.step(10);
    }
    ASSERT_TRUE(g.waitFor(M::MAIN));
    EXPECT_EQ(stored("TUTORIAL_LEVEL_SEEN"), 1);
    // Escape on the lone title does nothing; it closes the privacy page and the shop.
    g.key(Key::Escape);
    EXPECT_EQ(g.active(), M::MAIN);
    auto* title = g.menus().GetActiveMenu()->gameObject().GetComponent<MainMenu>();
    ASSERT_TRUE(g.press("Privacy"));
    ASSERT_TRUE(title->m_privacyPage->activeSelf());
    g.key(Key::Escape);
    EXPECT_FALSE(title->m_privacyPage->activeSelf());
    ASSERT_TRUE(g.press("Shop"));
    ASSERT_TRUE(g.waitFor(M::SHOP));
    g.key(Key::Escape);
    EXPECT_TRUE(g.waitFor(M::MAIN)) << "back from the shop";
    EXPECT_EQ(g.menus().GetActiveMenuCount(), 1);
    // Space on the title, once prepared, plays.
    const GameManager& gm = *GameManager::InstanceIn(g.w);
    for (int i = 0; i < 600 && !gm.IsPrepared(); ++i) g.step();
    g.step(2);
    g.key(Key::Space);
    for (int i = 0; i < 60 && g.menus().GetActiveMenu(); ++i) g.step();
    EXPECT_EQ(g.menus().GetActiveMenu(), nullptr);
    EXPECT_NE(CharacterBall::InstanceIn(g.w), nullptr);
    // Escape during the run pauses it; Escape again resumes.
    g.step(60);
    g.key(Key::Escape);
    EXPECT_TRUE(g.waitFor(M::PAUSE));
    EXPECT_EQ(g.w.time().timeScale, 0.f);
    for (int i = 0; i < 120 && g.w.time().timeScale == 0.f; ++i) {
        if (i % 30 == 0) g.key(Key::Escape);
        g.step();
    }
    EXPECT_EQ(g.w.time().timeScale, 1.f);
}

TEST_F(Title, ScriptedKeyEventsDriveTheMenusInTheProgram) {
    // Enter arrives as the tap key from the window; a script gives the key itself.
    std::ofstream in(path("keys.jsonl"));
    in << R"({"format": "cannonclimb-input", "version": 1})"
       << "\n";
    int f = 60;
    for (int i = 0; i < 4; ++i, f += 40)  // three tutorial pages, then play
        in << "{\"f\": " << f << ", \"e\": \"key_down\", \"key\": \"space\"}\n{\"f\": " << f + 2
           << ", \"e\": \"key_up\", \"key\": \"space\"}\n";
    in.close();
    const auto r = runReport({"--input", path("keys.jsonl"), "--frames", "600"});
    EXPECT_EQ(r["runs"], 1) << "the fourth Space started the run";
    EXPECT_EQ(PrefStore(path("data")).GetInt("TUTORIAL_LEVEL_SEEN", 0), 1);
}

TEST_F(Title, TwoQuickTapsOnTheTutorialTurnTwoPages) {
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::TUTORIAL));
    auto* tut = g.menus().GetActiveMenu()->gameObject().GetComponent<TutorialPopup>();
    g.pressAt({100, 100});
    g.pressAt({100, 100});  // four frames after the first: within the 0.1 s page change
    g.step(10);
    EXPECT_EQ(tut->m_text->term, "TUTORIAL_PAGE_3");
    EXPECT_EQ(tut->m_currentString, 3);
    EXPECT_EQ(g.active(), M::TUTORIAL) << "the close needs one more tap";
    g.pressAt({100, 100});
    g.step(30);
    EXPECT_EQ(g.active(), M::MAIN);
}

TEST(TitleKeys, EnterAndTheGamepadsAAreTheTapAndItsBAndBackAreEscape) {
    Key k = Key::Alpha0;
    for (SDL_Keycode code : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
        ASSERT_TRUE(SdlInput::keyFromSdl(code, k));
        EXPECT_EQ(k, Key::Space);
    }
    struct Case {
        SDL_GameControllerButton button;
        bool mapped;
        Key key;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, true, Key::Space},
                          Case{SDL_CONTROLLER_BUTTON_B, true, Key::Escape},
                          Case{SDL_CONTROLLER_BUTTON_BACK, true, Key::Escape},
                          Case{SDL_CONTROLLER_BUTTON_X, false, Key::Space}}) {
        SdlInput in(540, 960);
        std::vector<InputEvent> out;
        SDL_Event ev{};
        ev.type = SDL_CONTROLLERBUTTONDOWN;
        ev.cbutton.button = static_cast<Uint8>(c.button);
        in.translate(ev, out);
        ev.type = SDL_CONTROLLERBUTTONUP;
        in.translate(ev, out);
        if (!c.mapped) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].type, InputEvent::Type::KeyDown);
        EXPECT_EQ(out[0].key, c.key);
        EXPECT_EQ(out[1].type, InputEvent::Type::KeyUp);
    }
}

}  // namespace
}  // namespace cc
