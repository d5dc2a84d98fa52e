// The games service of this device: sign-in states, the posting rule, achievements held until
// signed in, the leaderboard load, and the list's rows (positions, tints, scores, own row).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "online/LocalGamesService.h"
#include "online/PlatformManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "ui/LeaderboardEntry.h"

namespace cc {
namespace {

using testing_support::TempDirTest;

// Drives one service from a test and turns its delayed answers into plain calls. The log is
// declared before the service, so it is destroyed after it and outlives anything that writes to
// it.
struct Service {
    std::vector<std::string> log;
    std::unique_ptr<LocalGamesService> s;
    // Two instances given the same folder act as two starts on one device. Passing true as the
    // last argument makes sign-in fail.
    explicit Service(const std::string& dir, const std::string& profile = "Ana",
                     bool fail = false) {
        s = std::make_unique<LocalGamesService>(
            LocalGamesService::Settings{dir, "endless", profile, fail});
        // The callback captures this, so a Service must stay where it was built; a moved one would
        // still write to the old object's log.
        s->log = [this](const std::string& l) { log.push_back(l); };
    }
    // Authenticate only starts the request; the result shows after DeliverAnswers. It does not
    // check for success, so the failure test can use it too.
    void signIn() {
        s->Authenticate();
        s->DeliverAnswers();
    }
    // Compares whole lines, so a test must give the exact text, punctuation included.
    bool logged(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }
    // The answer has to arrive during DeliverAnswers, because the callback writes to a local by
    // reference. If it never runs, the result stays empty, just as for a board without rows.
    std::vector<LeaderboardScore> load() {
        std::vector<LeaderboardScore> got;
        s->LoadLeaderboard(false, [&](const auto& scores, const auto&) { got = scores; });
        s->DeliverAnswers();
        return got;
    }
};

class GamesService : public TempDirTest {};

TEST_F(GamesService, SignInIsAnsweredLaterAndARepeatOnlyWarns) {
    Service a(dir.string());
    EXPECT_FALSE(a.s->Authenticated());
    a.s->Authenticate();
    EXPECT_TRUE(a.s->Authenticating());
    EXPECT_FALSE(a.s->Authenticated()) << "the answer comes on a later frame";
    // This second call comes while the first still waits for its answer, which is the state that
    // draws the warning.
    a.s->Authenticate();
    EXPECT_TRUE(a.logged("Ignoring repeated call to Authenticate()."));
    a.s->DeliverAnswers();
    EXPECT_FALSE(a.s->Authenticating());
    EXPECT_TRUE(a.s->Authenticated());
    EXPECT_TRUE(a.logged("login success"));
    EXPECT_EQ(a.s->UserName(), "Ana");
    EXPECT_EQ(a.s->UserID().size(), 16u);

    a.s->SignOut();
    EXPECT_FALSE(a.s->Authenticated());
    EXPECT_EQ(a.s->UserID(), "");
    EXPECT_TRUE(a.load().empty()) << "signed out: no answer";
    a.log.clear();
    a.s->PostToLeaderboard(500);
    // The line prints the score and the best posted so far in a fixed form. Being signed out is
    // what blocks this post, as 500 is above 0.
    EXPECT_TRUE(a.logged("Not reporting score, auth = False 500 <= 0"));
}

TEST_F(GamesService, AFailedSignInLeavesThePlayerSignedOut) {
    Service a(dir.string(), "Ana", true);
    a.signIn();
    EXPECT_FALSE(a.s->Authenticated());
    EXPECT_FALSE(a.s->Authenticating());
    EXPECT_TRUE(a.logged("login fail"));
}

TEST_F(GamesService, TheProfileIdIsMadeOnceAndTheDeviceRemembersWhoSignedIn) {
    std::string id;
    {
        // The inner scope destroys the first service before the next is made, so the id and name
        // checked below must come from the folder.
        Service a(dir.string(), "");
        a.signIn();
        id = a.s->UserID();
        EXPECT_EQ(a.s->UserName(), "Player " + id.substr(0, 4)) << "a name it accepts";
        ASSERT_TRUE(a.s->SetUserName("Cleo"));
        std::string why;
        // The refused name must also leave the accepted one in place, which the next start
        // confirms by reading Cleo.
        EXPECT_FALSE(a.s->SetUserName(std::string(200, 'x'), &why));
        EXPECT_FALSE(why.empty());
    }
    Service again(dir.string(), "");
    again.signIn();
    EXPECT_EQ(again.s->UserID(), id);
    EXPECT_EQ(again.s->UserName(), "Cleo");
    Service byName(dir.string(), "Cleo");
    byName.signIn();
    EXPECT_EQ(byName.s->UserID(), id) << "the profile is found by its name";
}

// Runs scoring 12.5, 10 and 15 after one start post 1250, nothing, 1500; a score equal to
// the best posted is not posted.
TEST_F(GamesService, PostsOnlyAboveTheBestPostedSinceStart) {
    Service a(dir.string());
    a.signIn();
    struct Case {
        int score;
        bool posted;
        int best;
    };
    // The order matters, as each case builds on the best left by the one before: 1250 beats 0,
    // 1000 is below it, 1250 only equals it, and 1500 beats it.
    for (const Case& c : {Case{1250, true, 1250}, Case{1000, false, 1250}, Case{1250, false, 1250},
                          Case{1500, true, 1500}}) {
        a.log.clear();
        a.s->PostToLeaderboard(c.score);
        EXPECT_EQ(a.s->highestPostedScore(), c.best) << c.score;
        // A refused post logs its reason and an accepted one logs nothing, so an empty log means
        // posted.
        EXPECT_EQ(a.log.empty(), c.posted) << c.score;
        // Repeated posts by one player must keep a single row. The assertion also guards the index
        // below.
        ASSERT_EQ(a.load().size(), 1u);
        EXPECT_EQ(a.load()[0].value, c.best) << c.score;
    }
    a.s->PostToLeaderboard(1400);
    EXPECT_TRUE(a.logged("Not reporting score, auth = True 1400 <= 1500"));
    // A new start posts its first score again; the board keeps the better one.
    Service b(dir.string());
    b.signIn();
    // The best since start begins at 0 again, so 700 is posted although the stored 1500 is higher.
    b.s->PostToLeaderboard(700);
    EXPECT_EQ(b.s->highestPostedScore(), 700);
    EXPECT_EQ(b.load()[0].value, 1500) << "posting a lower score changes nothing";
}

TEST_F(GamesService, AchievementsWaitForSignInAndUnlockOnce) {
    Service a(dir.string());
    a.s->IncrementAchievement("climber", 2);
    a.s->UnlockAchievement("first");
    // Flushing while signed out must neither report nor drop what is held.
    a.s->FlushAchievements();
    EXPECT_TRUE(a.s->reportedAchievements().empty()) << "signed out: everything waits";
    EXPECT_EQ(a.s->pendingIncrements().at("climber"), 2);
    a.signIn();
    a.s->IncrementAchievement("climber", 3);
    a.s->ReportAllProgress();
    // The 2 steps held from before sign-in and the 3 added after it are reported together as 5.
    EXPECT_EQ(a.s->reportedAchievements().at("climber"), 5);
    EXPECT_TRUE(a.s->pendingIncrements().empty());
    a.s->UnlockAchievement("first");
    a.s->UnlockAchievement("first");
    EXPECT_EQ(a.s->reportedAchievements().at("first"), 100);
    // It was unlocked once before sign-in and twice after, yet counts once.
    EXPECT_EQ(a.s->unlockedAchievements().size(), 1u);
}

TEST_F(GamesService, CloudOperationsKeepNothingAndTheScreenIsCapturedAtScreenSize) {
    Service a(dir.string());
    a.s->LoadFromCloud();
    a.s->ProcessCloudData(nullptr);
    a.s->SaveToCloud("save");
    EXPECT_TRUE(a.logged("Loading game progress from the cloud."));
    EXPECT_TRUE(a.logged("No data saved to the cloud yet..."));
    a.s->CaptureScreenshot(540, 960);
    // Four bytes for each pixel: 540 x 960 x 4 = 2,073,600.
    EXPECT_EQ(a.s->screenshot().rgba.size(), 540u * 960u * 4u);
    EXPECT_TRUE(a.logged("Captured screen: 540x960"));
}

TEST(LeaderboardEntryText, OrdinalsAndScores) {
    struct Ord {
        int n;
        const char* suffix;
    };
    // The last digit picks the suffix, except that endings 11 to 13 take "th": 21 gives "st", but
    // 11 and 112 give "th".
    for (const Ord& o :
         {Ord{1, "st"}, Ord{2, "nd"}, Ord{3, "rd"}, Ord{4, "th"}, Ord{11, "th"}, Ord{12, "th"},
          Ord{13, "th"}, Ord{21, "st"}, Ord{22, "nd"}, Ord{112, "th"}, Ord{101, "st"}})
        EXPECT_STREQ(LeaderboardEntry::OrdinalSuffix(o.n), o.suffix) << o.n;

    World w(1);
    w.makeCurrent();
    GameObject& row = w.CreateObject("Row");
    auto& box = row.AddComponent<UiSprite>();
    auto& pos = row.AddComponent<UiLabel>();
    GameObject& scoreObj = w.CreateObject("Score");
    auto& score = scoreObj.AddComponent<UiLabel>();
    auto& e = row.AddComponent<LeaderboardEntry>();
    e.userPositionBox = &box;
    e.userPositionText = &pos;
    e.userScoreText = &score;
    const Color plain{0.5f, 0.5f, 0.5f, 1.f};
    struct Tint {
        int position;
        Color expected;
    };
    for (const Tint& t :
         {Tint{1, e.golden}, Tint{2, e.silver}, Tint{3, e.bronze}, Tint{4, plain}}) {
        // Resetting the tint keeps the cases apart; without it, fourth place could still show the
        // bronze of the case before.
        box.color = plain;
        e.SetUserPosition(t.position);
        EXPECT_EQ(box.color, t.expected) << t.position;
    }
    e.SetUserPosition(22);
    EXPECT_EQ(pos.shownText(), "22nd");
    struct Score {
        std::int64_t v;
        const char* text;
    };
    // Scores are whole hundredths of a metre: 705 reads 7.05, 3 is padded to 0.03, and large
    // values get thousands separators.
    for (const Score& s : {Score{705, "7.05m"}, Score{1250, "12.50m"}, Score{3, "0.03m"},
                           Score{123456789, "1,234,567.89m"}}) {
        e.SetUserScore(s.v);
        EXPECT_EQ(score.shownText(), s.text) << s.v;
    }
}

}  // namespace
}  // namespace cc
