// Every playable level of the level list is climbed by the built-in player, plain (a fresh
// store: nothing bought, no head start), from the start platform to its finish line within a
// bounded number of frames. Each level is its own test case, so ctest runs them side by side; a
// level the player cannot finish fails the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/Barrel.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/LevelsCommand.h"
#include "platform/ui/Localization.h"
#include "run/Challenge.h"
#include "tests/ProgramRun.h"

using namespace cc;
using namespace cc::testing_support;

namespace {

// A level takes the player 400 to 1,200 frames today; the bound leaves room for a retry or two
// after a death (each costs the death, the results and a new launch, about 500 frames).
constexpr int kMaxClimbFrames = 4000;

std::vector<std::string> PlayableLevels() {
    std::vector<std::string> out;
    try {
        for (const LevelEntry& e : ReadLevelList())
            if (!e.gift()) out.push_back(e.filename);
    } catch (const std::exception&) {
        out.push_back("(the level list does not load)");  // fails below, with the reason
    }
    return out;
}

class LevelClimbTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(LevelClimbTest, TheBuiltInPlayerFinishesIt) {
    const LevelClimb c = ClimbLevel("Levels/" + GetParam(), kMaxClimbFrames);
    EXPECT_TRUE(c.finished) << GetParam() << ": not finished in " << kMaxClimbFrames << " frames ("
                            << c.deaths << " deaths)";
    EXPECT_GE(c.barrels, 5) << GetParam();
    RecordProperty("frames", c.frames);
    RecordProperty("deaths", c.deaths);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelClimbTest, ::testing::ValuesIn(PlayableLevels()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n;
                             for (char ch : i.param) n += std::isalnum(ch) ? ch : '_';
                             return n;
                         });

// The list's shape: at least 40 levels and 8 gift nodes, a gift after every five levels (so a
// gift never follows a gift and the list ends on one), every name a term in both languages.
TEST(LevelList, FortyLevelsWithAGiftAfterEveryFive) {
    const std::vector<LevelEntry> list = ReadLevelList();
    Localization en, es;
    en.setLanguage("en");
    es.setLanguage("es");
    int levels = 0, gifts = 0, run = 0;
    std::set<std::string> files;
    for (const LevelEntry& e : list) {
        EXPECT_NE(en.table().find(e.name), nullptr) << e.name;
        EXPECT_NE(es.table().find(e.name), nullptr) << e.name;
        if (e.gift()) {
            ++gifts;
            EXPECT_EQ(run, 5) << "gift node after " << run << " levels";
            EXPECT_GT(e.rewardModifier, 0);
            run = 0;
        } else {
            ++levels;
            ++run;
            EXPECT_TRUE(files.insert(e.filename).second) << e.filename << " listed twice";
        }
    }
    EXPECT_GE(levels, 40);
    EXPECT_GE(gifts, 8);
    EXPECT_GE(list.size(), 48u);
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(list.back().gift());
}

// Every level says what it is about, ends in a finish line above all its barrels near its top,
// and keeps its barrels inside the walls; and across the list every kind of barrel, mover,
// hazard, field object and pickup shows up somewhere.
TEST(LevelList, EveryLevelIsWholeAndEveryKindIsUsed) {
    const std::set<std::string> wanted = {"Barrel",
                                          "MovingBarrel",
                                          "PivotingBarrel",
                                          "AutoAimBarrel",
                                          "MovementModifier",
                                          "RotationModifier",
                                          "RotateIntervalModifier",
                                          "Flame",
                                          "Saw",
                                          "Wind",
                                          "TimedToggle",
                                          "TriggerToggle",
                                          "SpawnParticleOnCol",
                                          "Balloon",
                                          "Collectible_Coin",
                                          "Collectible_TreasureChest",
                                          "Collectible_Life",
                                          "Powerup_Boost",
                                          "Powerup_Freeze",
                                          "Powerup_Magnet",
                                          "Powerup_Shield"};
    const std::set<std::string> tags = {"Hazard", "HazardFire", "HazardSharp", "Bumper", "Wall"};
    std::set<std::string> seenTypes, seenTags;
    bool autoFire = false, autoOnly = false, drops = false, explodes = false, guided = false;
    for (const LevelEntry& e : ReadLevelList()) {
        if (e.gift()) continue;
        auto prefab = Resources::shared().LoadPrefab("Levels/" + e.filename);
        World w(1);
        w.makeCurrent();
        GameObject& root = Instantiate(w, *prefab);
        const Challenge* level = root.GetComponent<Challenge>();
        ASSERT_NE(level, nullptr) << e.filename;
        float finishY = -1, topBarrel = -1;
        for (Component* c : root.GetComponentsInChildren<Component>(true)) {
            seenTypes.insert(c->typeName());
            seenTags.insert(c->gameObject().tag());
            if (c->gameObject().compareTag("Finish")) finishY = c->gameObject().position().y;
            if (auto* b = dynamic_cast<Barrel*>(c)) {
                seenTypes.insert("Barrel");
                topBarrel = std::max(topBarrel, b->gameObject().position().y);
                EXPECT_LE(std::abs(b->gameObject().position().x), 3.5f) << e.filename;
                autoFire |= b->m_autoFire && !b->m_autoFireOnly;
                autoOnly |= b->m_autoFireOnly;
                drops |= b->m_dropsPlayer;
                explodes |= b->m_explodesOnFire;
                guided |= static_cast<bool>(b->m_barrelTarget);
            }
        }
        EXPECT_GT(finishY, topBarrel) << e.filename << ": the finish line is not above the barrels";
        EXPECT_GE(finishY, level->m_height - 3)
            << e.filename << ": the finish line is not at the top";
    }
    for (const std::string& t : wanted) EXPECT_TRUE(seenTypes.count(t)) << "no level uses " << t;
    for (const std::string& t : tags) EXPECT_TRUE(seenTags.count(t)) << "no level has a " << t;
    EXPECT_TRUE(autoFire && autoOnly && drops && explodes && guided);
}

// The generated level files are what the builder makes of their descriptions.
TEST(LevelList, TheLevelFilesAreUpToDate) {
    if (std::system("python3 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string tool =
        Resources::shared().root().parent_path().string() + "/tools/levels/build_levels.py";
    EXPECT_EQ(std::system(("python3 " + quoted(tool) + " --check").c_str()), 0);
}

// The designers' table: one row per entry, gifts as gift rows, every level finished.
class LevelsCommandRun : public ProgramTest {};

TEST_F(LevelsCommandRun, ListsEveryEntryWithItsFramesToFinish) {
    const RunResult r = run({"levels"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int rows = 0, gifts = 0;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("frames"), std::string::npos) << line;
    while (std::getline(in, line)) {
        if (line.find("entries:") != std::string::npos) break;
        ++rows;
        if (line.find("Gift") != std::string::npos) ++gifts;
        EXPECT_EQ(line.find("not done"), std::string::npos) << line;
    }
    EXPECT_GE(rows, 48);
    EXPECT_GE(gifts, 8);
    EXPECT_NE(r.out.find("First Shots"), std::string::npos);
    EXPECT_EQ(run({"levels", "--bogus"}).exitCode, 2);
}
