// The revive offer in the real game scene: a life or a video brings the ball back into its
// last barrel, declining or letting the countdown run out ends the run, the buttons show only
// what the player can use, exactly one button carries the built-in player's tag, and the close
// attempt rules hold while a video is asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "online/AdManager.h"
#include "online/LocalVideoService.h"
#include "progression/InventoryManager.h"
#include "test_revive_game.h"
#include "ui/HUD.h"
#include "ui/ReviveMenu.h"
#include "ui/TimerUI.h"

namespace cc {
namespace {

using testing_support::MenuGame;

struct Offer : MenuGame {
    ReviveMenu* revive = nullptr;
    Barrel* lastBarrel = nullptr;

    explicit Offer(int lives, const std::string& videos = "always") {
        InventoryManager::InstanceIn(w)->SetQty(InventoryManager::REVIVE, lives);
        AdManager* ads = AdManager::InstanceIn(w);
        ads->m_videos = videos;
        ads->SetService(nullptr);  // made again from the fields when first active
        dieInFlight();
        lastBarrel = ball()->m_lastBarrel.get();
        GameMenu* m = openMenu(GAME_MENU::REVIVE);
        revive = m ? m->gameObject().GetComponent<ReviveMenu>() : nullptr;
    }
    int lives() const { return InventoryManager::InstanceIn(w)->GetQty(InventoryManager::REVIVE); }
    // The menu's active, interactable buttons tagged for the built-in player.
    std::vector<std::string> tagged() const {
        std::vector<std::string> names;
        for (UiButton* b : revive->gameObject().GetComponentsInChildren<UiButton>(false))
            if (b->interactable && b->gameObject().compareTag(ReviveMenu::kAutoPlayTag))
                names.push_back(b->gameObject().name());
        return names;
    }
    bool revivedInto(const Barrel* barrel) {
        stepUntil([&] { return ball() && ball()->CaughtBarrel() == barrel; }, 120);
        return ball() && !ball()->IsDead() && ball()->CaughtBarrel() == barrel;
    }
    bool runEnded() {
        stepUntil([&] { return !gm->IsPlaying(); }, 400);
        return !gm->IsPlaying();
    }
    UiButton* button(const std::string& name) const {
        GameObject* o = find(revive->gameObject(), name);
        return o ? o->GetComponent<UiButton>() : nullptr;
    }
};

TEST(ReviveOffer, ALifeBringsTheBallBackIntoItsLastBarrel) {
    Offer o(2);
    ASSERT_TRUE(o.revive);
    ASSERT_TRUE(o.lastBarrel);
    EXPECT_EQ(o.tagged(), std::vector<std::string>{"Life"});
    o.press(*o.button("Life"));
    EXPECT_EQ(o.lives(), 1) << "one life spent";
    EXPECT_TRUE(o.revivedInto(o.lastBarrel));
    EXPECT_TRUE(o.mm->GetHud()) << "the HUD is back";
    o.step(30);
    EXPECT_EQ(o.mm->GetActiveMenuCount(), 0) << "the offer closed";
    EXPECT_TRUE(o.gm->IsPlaying()) << "the run goes on";
    EXPECT_EQ(o.w.counters().get(ReviveMenu::kRevivesByLife), 1);
    // A second death in the run is not offered a revive.
    o.step(60);
    o.tap({270, 300});
    o.ball()->Die(CharacterBall::DEATH_TYPE::SHARP);
    EXPECT_TRUE(o.runEnded());
    EXPECT_EQ(o.lives(), 1);
}

TEST(ReviveOffer, DecliningOrLettingTheCountdownRunOutEndsTheRun) {
    for (bool decline : {true, false}) {
        SCOPED_TRACE(decline ? "declined" : "ran out");
        Offer o(0);
        ASSERT_TRUE(o.revive);
        EXPECT_FALSE(o.button("Life")->gameObject().activeSelf()) << "no life to spend";
        EXPECT_EQ(o.tagged(), std::vector<std::string>{"Decline"});
        if (decline) o.press(*o.button("Decline"));
        EXPECT_TRUE(o.runEnded());
        EXPECT_TRUE(o.ball()->IsDead());
        EXPECT_EQ(o.mm->GetActiveMenuCount(), 0);
        EXPECT_EQ(o.w.counters().get(GameManager::kRevivesOffered), 1);
    }
}

TEST(ReviveOffer, WatchingTheVideoRevivesWithoutSpendingALife) {
    Offer o(1);
    ASSERT_TRUE(o.revive);
    UiButton* video = o.button("Video");
    ASSERT_TRUE(video && video->gameObject().activeSelf()) << "a video is ready";
    o.press(*video);
    AdManager* ads = AdManager::InstanceIn(o.w);
    ASSERT_TRUE(ads->IsShowing());
    EXPECT_EQ(o.w.time().timeScale, 0) << "the game stands still under the video";
    // The countdown stands too; the card plays on game frames.
    o.stepUntil(
        [&] {
            return o.find(*o.mm->m_canvas.get(), "Close") &&
                   o.find(*o.mm->m_canvas.get(), "Close")->activeInHierarchy();
        },
        ads->m_videoFrames + 10);
    EXPECT_EQ(o.activeKind(), GAME_MENU::REVIVE) << "no close while the video plays";
    GameObject* card = o.find(*o.mm->m_canvas.get(), "VideoOverlay");
    ASSERT_TRUE(card);
    o.press(*card, "Close");
    EXPECT_TRUE(o.revivedInto(o.lastBarrel));
    EXPECT_EQ(o.lives(), 1) << "no life spent";
    EXPECT_EQ(o.w.time().timeScale, 1);
    EXPECT_EQ(o.w.counters().get(ReviveMenu::kRevivesByVideo), 1);
    EXPECT_TRUE(o.revive == nullptr || !o.revive->m_reviveClosed);
}

TEST(ReviveOffer, OnceAVideoWasAskedForOnlyTheDeclineButtonEndsTheOffer) {
    // No video will ever be ready: the request does nothing, yet the offer counts as reviving.
    Offer o(0, "never");
    ASSERT_TRUE(o.revive);
    EXPECT_FALSE(o.button("Video")->gameObject().activeSelf()) << "no video ready: no button";
    o.revive->ReviveAd();
    EXPECT_TRUE(o.revive->m_reviving);
    o.step(o.revive->m_timer->m_countDownDuration * 60 + 30);
    EXPECT_TRUE(o.revive->m_closingAttempt) << "the countdown ran out";
    EXPECT_EQ(o.activeKind(), GAME_MENU::REVIVE) << "and the offer stays";
    EXPECT_TRUE(o.gm->IsPlaying());
    o.press(*o.button("Decline"));
    EXPECT_TRUE(o.runEnded());
}

TEST(ReviveOffer, ALifeButtonPressedWithNoLifeLeftSpendsNothingAndEndsWithTheCountdown) {
    Offer o(0);
    ASSERT_TRUE(o.revive);
    o.revive->ReviveLives();
    EXPECT_TRUE(o.revive->m_reviveClosed);
    EXPECT_EQ(o.lives(), 0);
    o.step(10);
    EXPECT_EQ(o.activeKind(), GAME_MENU::REVIVE) << "the menu waits for the countdown";
    EXPECT_TRUE(o.runEnded());
}

TEST(ReviveOffer, WithFlakyVideosEveryFailureEndsInAPlayableGame) {
    MenuGame g;
    AdManager* ads = AdManager::InstanceIn(g.w);
    ads->m_videos = "flaky";
    ads->SetService(nullptr);
    std::vector<std::string> outcomes;
    for (int offer = 0; offer < 6; ++offer) {
        SCOPED_TRACE(offer);
        g.dieInFlight();
        GameMenu* m = g.openMenu(GAME_MENU::REVIVE);
        ASSERT_TRUE(m);
        auto* revive = m->gameObject().GetComponent<ReviveMenu>();
        ASSERT_TRUE(ads->RewardedVideoReady);
        const int games = g.gm->GameCount();
        g.press(*g.find(revive->gameObject(), "Video")->GetComponent<UiButton>());
        std::string outcome = "failed";
        if (ads->IsShowing()) {
            GameObject* card = g.find(*g.mm->m_canvas.get(), "VideoOverlay");
            ASSERT_TRUE(card);
            GameObject* close = g.find(*card, "Close");
            g.stepUntil([&] { return !ads->IsShowing() || close->activeInHierarchy(); }, 400);
            if (ads->IsShowing()) {
                g.press(*close->GetComponent<UiButton>());
                outcome = "rewarded";
            } else {
                outcome = "skipped";
            }
        }
        outcomes.push_back(outcome);
        EXPECT_FALSE(ads->IsShowing());
        EXPECT_EQ(g.w.time().timeScale, 1) << "never frozen after a " << outcome << " video";
        if (outcome == "rewarded") {
            ASSERT_TRUE(g.ball() && !g.ball()->IsDead()) << "revived";
            g.step(40);       // the offer slides away
            g.dieInFlight();  // the second death of the run ends it
        } else {
            EXPECT_EQ(g.activeKind(), GAME_MENU::REVIVE) << "the offer stays open";
            g.press(*g.find(revive->gameObject(), "Decline")->GetComponent<UiButton>());
        }
        // The run ends on its results screen; its retry starts the next run.
        auto results = [&] {
            return g.activeKind() == GAME_MENU::POST_GAME_ENDLESS ||
                   g.activeKind() == GAME_MENU::POST_GAME_LEVELS;
        };
        g.stepUntil([&] { return g.gm->GameCount() > games || results(); }, 600);
        if (results()) g.gm->RestartGame();
        g.stepUntil([&] { return g.gm->GameCount() > games; }, 600);
        ASSERT_EQ(g.gm->GameCount(), games + 1) << "a new run started";
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{"rewarded", "rewarded", "failed", "rewarded",
                                                  "skipped", "failed"}));
}

}  // namespace
}  // namespace cc

// ------------------------------------------------------------------ from input files

namespace cc {
namespace {

using testing_support::ProgramTest;
using testing_support::RunResult;
namespace fs = std::filesystem;

// The built-in player dies on the mine above the start barrel; the offer opens about 2 s
// later and the input file presses its buttons (540 x 960 screen, points from the bottom).
class ReviveFromInput : public ProgramTest {
  protected:
    struct Press {
        int frame;
        float x, y;
    };
    nlohmann::json play(const std::vector<Press>& presses, int lives, int frames,
                        std::vector<std::string> extra = {}) {
        const std::string data = path("data");
        if (lives > 0) {
            EXPECT_EQ(
                run({"--data-dir", data, "prefs", "set", "REVIVE", std::to_string(lives)}).exitCode,
                0);
        }
        std::ofstream in(path("in.jsonl"));
        in << "{\"format\": \"cannonclimb-input\", \"version\": 1}\n"
           << "{\"f\": 0, \"e\": \"screen\", \"w\": 540, \"h\": 960}\n";
        for (const Press& p : presses)
            in << "{\"f\": " << p.frame << ", \"e\": \"pointer_down\", \"x\": " << p.x
               << ", \"y\": " << p.y << "}\n"
               << "{\"f\": " << p.frame + 3 << ", \"e\": \"pointer_up\", \"x\": " << p.x
               << ", \"y\": " << p.y << "}\n";
        in.close();
        std::vector<std::string> args = {
            "--skip-title", "--autoplay",     "--stage",  kHazard,
            "--input",      path("in.jsonl"), "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        return runReport(args);
    }
    int storedLives() {
        RunResult r = run({"--data-dir", path("data"), "prefs", "get", "REVIVE"});
        return r.exitCode == 0 && !r.out.empty() ? std::stoi(r.out) : 0;
    }
    static constexpr Press kLifeWithVideo{560, 270, 467};
    static constexpr Press kVideoWithLife{560, 270, 363};
    static constexpr Press kVideoAlone{560, 270, 415};
    static constexpr Press kDecline{560, 270, 240};
    static constexpr Press kCloseVideo{880, 270, 80};
    const std::string kHazard = std::string(CC_TEST_DATA_DIR) + "/e2e/HazardStage.json";
};

TEST_F(ReviveFromInput, EveryWayThroughTheOfferEndsInAPlayableGame) {
    struct Case {
        const char* name;
        std::vector<Press> presses;
        int lives;
        std::vector<std::string> extra;
        int byLife, byVideo, livesAfter;
    };
    const std::vector<Case> cases = {
        {"a life", {kLifeWithVideo}, 1, {}, 1, 0, 0},
        {"declined", {kDecline}, 0, {}, 0, 0, 0},
        {"ran out", {}, 0, {}, 0, 0, 0},
        {"a video", {kVideoWithLife, kCloseVideo}, 1, {}, 0, 1, 1},
        {"never a video", {kVideoAlone}, 0, {"--videos", "never"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path("data"));
        nlohmann::json r = play(c.presses, c.lives, 1400, c.extra);
        // Every run's first death is offered a revive; a revived ball's second death is not.
        const int revived = c.byLife + c.byVideo;
        EXPECT_EQ(r["revives_offered"].get<int>(), r["deaths"].get<int>() - revived);
        EXPECT_EQ(r["revives_by_life"], c.byLife);
        EXPECT_EQ(r["revives_by_video"], c.byVideo);
        EXPECT_EQ(r["videos_rewarded"], c.byVideo);
        EXPECT_EQ(storedLives(), c.livesAfter);
        // Revived or not, the run ends: the revived ball dies on the mine again (no second
        // offer), and the results screen waits for its retry.
        EXPECT_GE(r["deaths"].get<int>(), 1 + revived);
    }
}

}  // namespace
}  // namespace cc
