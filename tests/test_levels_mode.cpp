// Levels mode without the map: the level list file, the mode's answers, progress and its
// guards, and the program's --level N with its report fields.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "tests/ProgramRun.h"

using namespace cc;

namespace {

// Puts a list text on disk for each test, because ReadLevelList takes a path and its errors carry
// that path back.
class LevelListFile : public testing_support::ProgramTest {
  protected:
    // Each call overwrites the same list.json, so only the last text written can be read. The
    // temporary stream closes at the end of its statement, which means the file is complete before
    // its path is returned.
    std::string write(const std::string& text) {
        const std::string file = path("list.json");
        std::ofstream(file) << text;
        return file;
    }
};

}  // namespace

TEST_F(LevelListFile, ReadsLevelsAndGiftsInMapOrder) {
    const auto list = LevelManager::ReadLevelList(write(R"({"levels": [
        {"filename": "L01_FirstShots", "rewardModifier": 0, "name": "LEVEL_NAME_L01"},
        {"filename": "", "rewardModifier": 1.5, "name": "LEVEL_GIFT"},
        {"filename": "L02_Two", "name": "LEVEL_NAME_L02"}]})"));
    // Stops the test here on a wrong count, since the lines below index up to list[2].
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].filename, "L01_FirstShots");
    EXPECT_FALSE(list[0].IsGift());
    EXPECT_TRUE(list[1].IsGift());
    EXPECT_FLOAT_EQ(list[1].rewardModifier, 1.5f);
    EXPECT_EQ(list[2].name, "LEVEL_NAME_L02");
}

// The place is a JSON pointer with indices from 0, so "/levels/1/filename" is the filename of the
// second entry. An unknown key is reported at the key itself, and a filename given together with a
// reward is reported at the filename.
TEST_F(LevelListFile, ABrokenListNamesTheFileAndThePlace) {
    const struct {
        const char* text;
        const char* place;
    } cases[] = {
        {"{", ""},
        {R"({"level": []})", ""},
        {R"({"levels": [7]})", "/levels/0"},
        {R"({"levels": [{"filename": "A"}, {"filename": 3}]})", "/levels/1/filename"},
        {R"({"levels": [{"filename": "A", "reward": 1}]})", "/levels/0/reward"},
        {R"({"levels": [{"filename": "", "rewardModifier": 0}]})", "/levels/0/filename"},
        {R"({"levels": [{"filename": "A", "rewardModifier": 2}]})", "/levels/0/filename"},
        {R"({"levels": [{"filename": "../x"}]})", "/levels/0/filename"},
        {R"({"levels": [{"filename": "A", "rewardModifier": "1"}]})", "/levels/0/rewardModifier"},
    };
    for (const auto& c : cases) {
        const std::string file = write(c.text);
        try {
            // Only the exception matters, so the result is dropped. Reaching the next line means
            // the text was accepted; that is recorded without leaving the loop, and the remaining
            // cases still run.
            LevelManager::ReadLevelList(file);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), file) << c.text;
            EXPECT_EQ(e.pointer(), c.place) << c.text << ": " << e.what();
        }
    }
    EXPECT_THROW(LevelManager::ReadLevelList(path("missing.json")), DataError);
}

// One world and one LevelManager serve the whole test, and the steps build on each other: the
// progress checks at the end depend on the order of the PlayLevel, LevelCompleted and GiftOpened
// calls.
TEST(LevelModeAnswers, HeightFinalLevelNumbersAndProgress) {
    World w(1);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    LevelManager& lm = *LevelManager::InstanceIn(w);
    EXPECT_TRUE(lm.IsEndlessMode()) << "endless before any level is chosen";
    EXPECT_EQ(lm.LevelHeight(), 0.f);
    // Ten made-up entries with one gift at index 2 replace the loaded list, so the numbers below
    // do not depend on the shipped data.
    lm.LevelPrefabNames.clear();
    for (float r : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f}) {
        LevelManager::ChallengeInfo e;
        e.rewardModifier = r;
        e.filename = r == 0 ? "TestStage" : "";
        lm.LevelPrefabNames.push_back(e);
    }
    // Entries count from 0 and level numbers from 1, with gifts left out: entry 1 is level 2, the
    // gift at entry 2 adds nothing, and entry 3 is therefore level 3, not 4.
    EXPECT_EQ(lm.LevelNumberOf(1), 2);
    EXPECT_EQ(lm.LevelNumberOf(2), 2) << "a gift keeps the number of the level before it";
    EXPECT_EQ(lm.LevelNumberOf(3), 3);
    lm.PlayLevel(8, 8);
    EXPECT_FALSE(lm.IsFinalLevel());
    lm.PlayLevel(9, 9);
    EXPECT_TRUE(lm.IsFinalLevel());

    // A level placed at 12 with m_height 150 reaches 162.
    lm.BuildLevel(0);
    ASSERT_TRUE(lm.m_level);
    lm.m_level->gameObject().setPosition({0, 12, 0});
    lm.m_level->m_height = 150;
    EXPECT_FLOAT_EQ(lm.LevelHeight(), 162.f);
    EXPECT_FLOAT_EQ(GameManager::InstanceIn(w)->MaxLevelHeight(), 162.f);
    // A rebuild replaces the instance; an index outside the list or a gift builds nothing.
    // (Told apart by creation id: the new one may take the old one's freed memory.)
    const std::uint64_t old = lm.m_level->gameObject().creationId();
    lm.BuildLevel(0);
    ASSERT_TRUE(lm.m_level);
    EXPECT_NE(lm.m_level->gameObject().creationId(), old);
    // A level is standing when the gift is asked for, so an empty m_level afterwards shows that
    // the old one was let go as well as that nothing new was built.
    lm.BuildLevel(2);
    EXPECT_FALSE(lm.m_level);
    lm.BuildLevel(99);
    EXPECT_FALSE(lm.m_level);
    EXPECT_TRUE(lm.gameObject().children().empty());

    // Progress only rises; a gift adds one.
    EXPECT_EQ(lm.GetHighestLevelIdxCompleted(), -1);
    // Finishing entry 3 stores 3, and finishing entry 1 afterwards leaves it there. The gift then
    // counts from the stored 3, not from the entry last played, giving 4.
    lm.PlayLevel(3, 3);
    lm.LevelCompleted();
    lm.PlayLevel(1, 2);
    lm.LevelCompleted();
    EXPECT_EQ(lm.GetHighestLevelIdxCompleted(), 3);
    lm.GiftOpened();
    EXPECT_EQ(lm.GetHighestLevelIdxCompleted(), 4);
    // A level from a file never changes the stored progress.
    lm.PlayTemplate(TemplateRef(Resources::shared().LoadPrefab("Levels/TestStage")));
    lm.PlayLevel(0, 1);
    lm.LevelCompleted();
    EXPECT_EQ(lm.GetHighestLevelIdxCompleted(), 4);
}

// --- The program.

using LevelProgram = testing_support::ProgramTest;

TEST_F(LevelProgram, PlaysAnEntryOfTheListAndReportsItsCompletion) {
    const nlohmann::json r = runReport({"--level", "0", "--autoplay", "--frames", "2400"});
    EXPECT_EQ(r["level_index"], 0);
    EXPECT_EQ(r["level_complete"], true);
    // The lower bound also rejects -1, the value reported when no level was completed.
    const int frame = r["level_complete_frame"].get<int>();
    EXPECT_GT(frame, 100);
    EXPECT_LT(frame, 2400);
    EXPECT_EQ(r["snapbacks"], 0);
    EXPECT_EQ(r["chunks_placed"], 0);

    // The contrast case: an endless run under its own data directory shows what the level fields
    // hold when no level is played.
    const nlohmann::json endless = runReport({"--skip-title", "--frames", "60"}, "endless");
    EXPECT_EQ(endless["level_index"], -1);
    EXPECT_EQ(endless["level_complete"], false);
    EXPECT_EQ(endless["level_complete_frame"], -1);
}

// Covers an index past the end, a gift (entry 5 of the shipped list), a negative index and text
// that is not a number. Each must end with exit code 2 and an error that names the option.
TEST_F(LevelProgram, RefusesAnEntryOutsideTheListOrAGift) {
    for (const char* bad : {"99", "5", "-1", "x"}) {
        const auto r =
            run({"--headless", "--data-dir", path("d"), "--level", bad, "--frames", "5"});
        EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.err;
        EXPECT_NE(r.err.find("--level"), std::string::npos) << r.err;
    }
    // Level 0 is accepted by itself in the test above; here it is combined with --stage, and a run
    // takes only one of the two.
    const auto both = run({"--headless", "--level", "0", "--stage", "x.json"});
    EXPECT_EQ(both.exitCode, 2);
}
