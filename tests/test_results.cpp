// The results screens in the real program and the real scene: an endless run played from an
// input file ends on its results, is paid exactly once whenever the program stops, and the
// retry button starts the next run; the settlement's arithmetic; a presentation interrupted and
// shown again carries on without paying twice.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "ProgramRun.h"
#include "audio/AudioPlayer.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "tests/SceneGame.h"
#include "ui/MenuManager.h"
#include "ui/ResultsMenu.h"

namespace cc {
namespace {

using testing_support::readFile;

class ResultsProgram : public testing_support::ProgramTest {
  protected:
    // The run of tests/data/results/endless_retry.jsonl on seed 6: taps that end the run early
    // (the revive offer runs out), then a press on the retry button (frame 1900).
    nlohmann::json play(int frames, const std::string& dir) {
        return runReport({"--skip-title", "--input",
                          std::string(CC_TEST_DATA_DIR) + "/results/endless_retry.jsonl", "--seed",
                          "6", "--frames", std::to_string(frames)},
                         dir);
    }
    // The stored ints of the store file in `dir` (key -> value).
    std::map<std::string, int> store(const std::string& dir) {
        const auto j = nlohmann::json::parse(readFile(path(dir) + "/prefs.json"), nullptr, false);
        std::map<std::string, int> ints;
        if (j.is_object() && j.contains("values"))
            for (auto& [k, v] : j["values"].items())
                if (v.contains("int")) ints[k] = v["int"];
        return ints;
    }
};

TEST_F(ResultsProgram, TheRunIsPaidOnceWheneverTheProgramStopsAndRetryStartsTheNextRun) {
    // Stopped during the count-up, after it, and after the retry: the same store.
    const nlohmann::json mid = play(1200, "mid");
    const nlohmann::json done = play(1800, "done");
    const nlohmann::json retried = play(2100, "retried");
    ASSERT_EQ(mid["deaths"], 1);
    EXPECT_EQ(mid["runs"], 1);
    EXPECT_EQ(retried["runs"], 2) << "the retry button started the next run";

    const int coins = mid["coins_credited"];
    const float score = mid["score"];
    const int bonus = ResultsMenu::BonusCoins(score, 0.35f, {5, 300});
    const int xp = static_cast<int>(score * 33);
    for (const char* dir : {"mid", "done", "retried"}) {
        auto s = store(dir);
        EXPECT_EQ(s["CURRENCY"], (coins + bonus) * 2) << dir;
        EXPECT_EQ(s["XP"], xp) << dir;
    }
}

TEST_F(ResultsProgram, EachLevelResultsButtonLeadsToTheNextRun) {
    // The test stage climbed by taps (until frame 900) ends completed; the buttons show by
    // frame 1500 (540 x 960): next level in the middle, home and endless below it. Next level and
    // endless start the next run; home goes to the title.
    struct Case {
        const char* name;
        int x, y;
        int runs;
    } cases[] = {{"next", 270, 340, 2}, {"home", 164, 250, 1}, {"endless", 376, 250, 2}};
    const std::string taps = readFile(std::string(CC_TEST_DATA_DIR) + "/results/taps.jsonl");
    for (const Case& c : cases) {
        const std::string file = path(std::string(c.name) + ".jsonl");
        std::ofstream(file) << taps << "{\"f\": 1500, \"e\": \"pointer_down\", \"x\": " << c.x
                            << ", \"y\": " << c.y
                            << "}\n{\"f\": 1503, \"e\": \"pointer_up\", \"x\": " << c.x
                            << ", \"y\": " << c.y << "}\n";
        const nlohmann::json r = runReport(
            {"--skip-title", "--stage", std::string(CC_RESOURCE_DIR) + "/Levels/TestStage.json",
             "--input", file, "--frames", "1700"},
            c.name);
        EXPECT_EQ(r["finishes"], 1) << c.name;
        EXPECT_EQ(r["runs"], c.runs) << c.name;
    }
    // Without a press the screen waits.
    const nlohmann::json idle = runReport(
        {"--skip-title", "--stage", std::string(CC_RESOURCE_DIR) + "/Levels/TestStage.json",
         "--input", std::string(CC_TEST_DATA_DIR) + "/results/taps.jsonl", "--frames", "1700"},
        "idle");
    EXPECT_EQ(idle["runs"], 1);
}

TEST(ResultsRules, BonusCoinsAndCountUpSteps) {
    struct Case {
        float score;
        int bonus;
    } bonus[] = {{0, 5}, {10, 5}, {100, 35}, {857.9f, 300}, {1000, 300}};
    for (const Case& c : bonus)
        EXPECT_EQ(ResultsMenu::BonusCoins(c.score, 0.35f, {5, 300}), c.bonus) << c.score;
    // 19 counts in steps of 1, 100 in steps of 5, 101 in steps of 5 (the last one of 1).
    EXPECT_EQ(ResultsMenu::CountStep(19), 1);
    EXPECT_EQ(ResultsMenu::CountStep(100), 5);
    EXPECT_EQ(ResultsMenu::CountStep(101), 5);
    EXPECT_EQ(ResultsMenu::CountStep(0), 1);
}

struct Game : testing_support::SceneGame {
    Game() { gm->AutoRestart = false; }
    int wallet() const {
        return InventoryManager::InstanceIn(w)->GetQty(InventoryManager::CURRENCY);
    }
};

TEST(ResultsScreen, APresentationShownAgainCarriesOnAndPaysOnce) {
    Game g;
    g.step(5);
    g.gm->Coins = 25;
    g.gm->SetCurrentScore(100);
    g.gm->m_runBanked = false;
    const int before = g.wallet();
    auto* menu = dynamic_cast<ResultsMenu*>(g.mm->ShowMenu(GAME_MENU::POST_GAME_ENDLESS, false));
    ASSERT_TRUE(menu);
    g.step(20);  // into the score count-up
    const int paid = (25 + 35) * 2;
    EXPECT_EQ(g.wallet(), before + paid);
    EXPECT_EQ(menu->m_stage, ResultsMenu::SCORE);
    const int shown = menu->m_shownScore;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100);

    // Hidden under another screen and shown again: the count carries on from where it was.
    menu->gameObject().SetActive(false);
    g.step(10);
    menu->gameObject().SetActive(true);
    g.step(2);
    EXPECT_GE(menu->m_shownScore, shown);
    g.step(600);
    EXPECT_EQ(menu->m_stage, ResultsMenu::DONE);
    EXPECT_EQ(menu->m_shownScore, 100);
    EXPECT_EQ(menu->m_shownCoins, paid);
    EXPECT_EQ(g.wallet(), before + paid);

    // A second results screen for the same run pays nothing more.
    ASSERT_TRUE(g.mm->ShowMenu(GAME_MENU::POST_GAME_ENDLESS, false));
    g.step(30);
    EXPECT_EQ(g.wallet(), before + paid);
}

TEST(ResultsScreen, OpensWithTheSoundOfItsResultThroughItsPlayer) {
    const struct {
        GAME_MENU menu;
        bool levelComplete;
        const char* sound;
    } cases[] = {{GAME_MENU::POST_GAME_ENDLESS, false, "WinSting"},
                 {GAME_MENU::POST_GAME_LEVELS, true, "LevelComplete"},
                 {GAME_MENU::POST_GAME_LEVELS, false, "LoseSting"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        Game g;
        g.step(5);
        g.gm->m_isLevelComplete = c.levelComplete;
        auto* menu = dynamic_cast<ResultsMenu*>(g.mm->ShowMenu(c.menu, false));
        ASSERT_TRUE(menu);
        const Ref<GameObject>& holder = c.menu == GAME_MENU::POST_GAME_ENDLESS ? menu->completeSFX
                                        : c.levelComplete ? menu->levelCompleteSFX
                                                          : menu->failedSFX;
        ASSERT_TRUE(holder) << "wired in the template";
        auto* player = holder->GetComponent<AudioPlayer>();
        ASSERT_TRUE(player);
        EXPECT_EQ(player->m_sound, c.sound);
        bool played = false;
        for (int i = 0; i < 60 && !played; ++i) {
            g.step();
            played = player->IsPlaying() || player->Source();
        }
        EXPECT_TRUE(played);
    }
}

}  // namespace
}  // namespace cc
