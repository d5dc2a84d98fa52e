// Rewarded videos: the ad manager's handling of the service's events in every order, the
// session count across the background, and the house video service's own rules (availability,
// the flaky mode, a reward only for a video watched to its end and closed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/AdManager.h"
#include "online/LocalVideoService.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "progression/StatisticManager.h"
#include "ui/MenuAudio.h"

namespace cc {
namespace {

// A mixer that remembers its snapshots.
class AdsTestMixer : public Component, public MenuAudio {
  public:
    static void Fields(FieldList<AdsTestMixer>&) {}
    std::string snapshot = "Game";
    std::vector<std::string> transitions;
    // AdsWorld never hands the mixer to the ad manager; registering it here is how the manager's
    // snapshot changes reach it.
    void Awake() override { MenuAudio::Register(*this); }
    std::string CurrentSnapshot() const override { return snapshot; }
    // The duration is ignored and the change takes effect at once, so a test can check the
    // snapshot right after an event without stepping.
    void TransitionToSnapshot(const std::string& name, float) override {
        snapshot = name;
        transitions.push_back(name);
    }
    void PlaySound(const std::string&, Vec3) override {}
};
CC_COMPONENT(AdsTestMixer)

// A service that only records requests: the test delivers its events by hand.
class ScriptedService : public RewardedVideoService {
  public:
    bool available = true;
    std::vector<std::string> shows;
    std::vector<bool> pauses;
    // The listener is dropped because the tests call the ad manager's OnVideo handlers directly.
    void SetListener(RewardedVideoListener*) override {}
    void EnableClientSideCallbacks(bool) override {}
    void SetUserId(const std::string&) override {}
    bool Init(const std::string&) override { return true; }
    bool IsRewardedVideoAvailable() const override { return available; }
    void ShowRewardedVideo(const std::string& p) override { shows.push_back(p); }
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void Tick() override {}
    bool IsPlaying() const override { return false; }
};

// One object carrying the mixer, the statistics and the ad manager, in a world of its own. The
// pointers are borrowed: the components belong to that object. `scripted` stays null when the
// house service is in use.
struct AdsWorld {
    World w{1};
    AdManager* ads = nullptr;
    AdsTestMixer* mixer = nullptr;
    StatisticManager* stats = nullptr;
    ScriptedService* scripted = nullptr;
    // In seconds: the background test adds minutes times 60.
    double now = 1'000'000;

    explicit AdsWorld(bool scriptedService = true, const std::string& mode = "always") {
        w.makeCurrent();
        GameObject& o = w.CreateObject("Ads");
        mixer = &o.AddComponent<AdsTestMixer>();
        stats = &o.AddComponent<StatisticManager>();
        ads = &o.AddComponent<AdManager>();
        ads->appKey = "c1a5b0de";
        ads->m_videos = mode;
        // Short counts keep the tests to a few steps, and the step counts below depend on them: 20
        // steps outlast the 10-frame video, and 4 steps fall one short of the 5-frame cool-down.
        ads->m_loadFrames = 2;
        ads->m_videoFrames = 10;
        ads->m_cooldownFrames = 5;
        // The clock reads `now` through `this`, so a test can move time by changing the field, and
        // an AdsWorld must stay where it was made.
        ads->clock = [this] { return now; };
        if (scriptedService) {
            auto s = std::make_unique<ScriptedService>();
            // Taken before the move, which leaves `s` empty; the manager owns the service from
            // then on.
            scripted = s.get();
            ads->SetService(std::move(s));
        }
        w.Step();
    }
    float timeScale() { return w.time().timeScale; }
    void step(int n) {
        for (int i = 0; i < n; ++i) w.Step();
    }
};

// ------------------------------------------------------------------ event orders

struct Order {
    const char* name;
    std::vector<std::string> events;  // "open", "start", "reward", "close", "fail"
    int callbacks;                    // reward callbacks the requester gets
    bool frozenAfter;                 // time scale 0 and m_showing once the events are in
};

TEST(AdManagerEvents, TheRewardArrivesOnceAtTheLaterOfRewardedAndClosed) {
    const std::vector<Order> orders = {
        {"rewarded then closed", {"open", "start", "reward", "close"}, 1, false},
        {"closed then rewarded", {"open", "start", "close", "reward"}, 1, false},
        {"closed without reward", {"open", "start", "close"}, 0, false},
        {"rewarded, not yet closed", {"open", "start", "reward"}, 0, true},
        {"failed show", {"fail"}, 0, false},
        {"failed after opening", {"open", "start", "fail"}, 0, false},
    };
    // Each order gets a fresh world, so no time scale, snapshot or pending callback carries over
    // from the one before.
    for (const Order& o : orders) {
        AdsWorld a;
        std::vector<int> got;
        a.ads->ShowRewardedVideoButtonClicked(AdManager::PLACEMENT_REVIVE,
                                              [&](int q) { got.push_back(q); });
        ASSERT_EQ(a.scripted->shows, std::vector<std::string>{"PLACEMENT_REVIVE"});
        // The world isn't stepped between events, so the freeze, the mix and the callback must all
        // come about inside the handlers themselves.
        for (const std::string& e : o.events) {
            if (e == "open") a.ads->OnVideoOpened();
            if (e == "start") {
                a.ads->OnVideoStarted();
                EXPECT_EQ(a.mixer->snapshot, "Ads") << o.name;
                EXPECT_EQ(a.timeScale(), 0) << o.name;
            }
            // The amount is 7 rather than 1 so that the check on got[0] shows the event's own
            // amount being passed on.
            if (e == "reward") a.ads->OnVideoRewarded("PLACEMENT_REVIVE", 7);
            if (e == "close") a.ads->OnVideoClosed();
            if (e == "fail") a.ads->OnVideoShowFailed("no fill");
        }
        EXPECT_EQ(static_cast<int>(got.size()), o.callbacks) << o.name;
        if (!got.empty()) {
            EXPECT_EQ(got[0], 7) << o.name;
        }
        EXPECT_EQ(a.ads->IsShowing(), o.frozenAfter) << o.name;
        EXPECT_EQ(a.timeScale(), o.frozenAfter ? 0.f : 1.f) << o.name;
        // The mix in force before the video is back (or still "Ads" while it shows).
        EXPECT_EQ(a.mixer->snapshot, o.frozenAfter ? "Ads" : "Game") << o.name;
        // Late events never call a second time.
        a.ads->OnVideoRewarded("PLACEMENT_REVIVE", 7);
        a.ads->OnVideoClosed();
        // At most one, not `o.callbacks`: in the orders that lacked a reward or a close, these
        // late events may complete the pair and bring the first callback.
        EXPECT_LE(static_cast<int>(got.size()), 1) << o.name;
    }
}

TEST(AdManagerEvents, OfTwoRequestsInARowOnlyTheSecondIsRewarded) {
    AdsWorld a;
    int first = 0, second = 0;
    // Both requests come before any video event, so the second callback has to replace the first
    // rather than queue behind it.
    a.ads->ShowRewardedVideoButtonClicked(AdManager::PLACEMENT_DOUBLE_GIFT, [&](int) { ++first; });
    a.ads->ShowRewardedVideoButtonClicked(AdManager::PLACEMENT_SPIN_AGAIN, [&](int) { ++second; });
    a.ads->OnVideoOpened();
    a.ads->OnVideoStarted();
    a.ads->OnVideoRewarded("PLACEMENT_SPIN_AGAIN", 1);
    a.ads->OnVideoClosed();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(AdManagerEvents, WithNoVideoReadyARequestDoesNothing) {
    AdsWorld a;
    a.scripted->available = false;
    int calls = 0;
    a.ads->ShowRewardedVideoButtonClicked(AdManager::PLACEMENT_REVIVE, [&](int) { ++calls; });
    EXPECT_TRUE(a.scripted->shows.empty());
    a.ads->OnVideoRewarded("PLACEMENT_REVIVE", 1);  // a stray event finds no callback
    a.ads->OnVideoClosed();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(a.timeScale(), 1);
}

// ------------------------------------------------------------------ the background

TEST(AdManagerBackground, ASessionCountsAfterThirtyMinutesAway) {
    struct Case {
        double minutesAway;
        bool pauseMenuOpen;
        int sessions;
    };
    // The third case is away as long as the second, so it shows that time alone isn't enough for a
    // session to count.
    for (const Case c : {Case{29, false, 0}, Case{31, false, 1}, Case{31, true, 0}}) {
        AdsWorld a;
        if (c.pauseMenuOpen) {
            // The state this case takes for an open pause menu, set up before the application is
            // paused: time already frozen, and SetBackgroundStuff(false) called.
            a.w.time().timeScale = 0;
            a.ads->SetBackgroundStuff(false);
        }
        a.w.SetApplicationPaused(true);
        EXPECT_EQ(a.timeScale(), 0);
        // 29 minutes add 1740 seconds and 31 add 1860, either side of the 1800 that make half an
        // hour. No step follows, so the session is counted in the resume call itself.
        a.now += c.minutesAway * 60;
        a.w.SetApplicationPaused(false);
        EXPECT_EQ(a.stats->GetInt(StatisticManager::SESSION_COUNT, 0), c.sessions)
            << c.minutesAway << " minutes, pause menu " << c.pauseMenuOpen;
        // The pause menu keeps the game frozen; otherwise it runs again.
        EXPECT_EQ(a.timeScale(), c.pauseMenuOpen ? 0.f : 1.f);
        // The service hears of both changes, in order, in all three cases. The extra parentheses
        // keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(a.scripted->pauses, (std::vector<bool>{true, false}));
    }
}

// ------------------------------------------------------------------ the house video

struct Watched {
    std::vector<int> rewards;
    void request(AdsWorld& a) {
        // The callback holds `this`, so a Watched must stay alive and in place until its video is
        // over.
        a.ads->ShowRewardedVideoButtonClicked(AdManager::PLACEMENT_REVIVE,
                                              [this](int q) { rewards.push_back(q); });
    }
};

TEST(LocalVideo, AVideoRewardsOnlyOnceWatchedToItsEndAndClosed) {
    AdsWorld a(false);
    // The cast is unchecked; it holds because AdsWorld(false) sets no scripted service.
    auto* video = static_cast<LocalVideoService*>(a.ads->service());
    ASSERT_NE(video, nullptr);
    a.step(2);
    ASSERT_TRUE(a.ads->RewardedVideoReady);
    Watched watch;
    watch.request(a);
    EXPECT_TRUE(a.ads->IsShowing());
    EXPECT_FALSE(a.ads->RewardedVideoReady) << "the video is used up while it plays";
    // The game stands still while the video plays on game frames.
    a.step(20);
    // Twenty steps, but the count stops at the video's 10 frames. The finished video then stays
    // open, and the game frozen, until Close.
    EXPECT_EQ(video->framesPlayed(), 10);
    EXPECT_EQ(a.timeScale(), 0);
    EXPECT_TRUE(watch.rewards.empty()) << "rewarded, but not closed yet";
    video->Close();
    EXPECT_EQ(watch.rewards, std::vector<int>{1});
    EXPECT_EQ(a.timeScale(), 1);
    EXPECT_EQ(a.w.counters().get(AdManager::kVideosShown), 1);
    EXPECT_EQ(a.w.counters().get(AdManager::kVideosRewarded), 1);
    // The next video is ready after the cool-down.
    a.step(4);
    // The cool-down runs from Close, not from the last frame: ten steps had already passed since
    // then, which would have used up its 5 frames.
    EXPECT_FALSE(a.ads->RewardedVideoReady);
    a.step(1);
    EXPECT_TRUE(a.ads->RewardedVideoReady);
}

TEST(LocalVideo, AVideoClosedBeforeItsEndGivesNothingAndUnfreezesTheGame) {
    AdsWorld a(false);
    // Not the default "Game", so the final check proves that the earlier mix is restored rather
    // than a fixed one.
    a.mixer->snapshot = "PauseMenu";
    a.step(2);
    Watched watch;
    watch.request(a);
    a.step(4);
    EXPECT_EQ(a.mixer->snapshot, "Ads");
    static_cast<LocalVideoService*>(a.ads->service())->Close();
    // Enough for the 6 frames left of the video and the cool-down, so a late reward would show up.
    a.step(30);
    EXPECT_TRUE(watch.rewards.empty());
    EXPECT_FALSE(a.ads->IsShowing());
    EXPECT_EQ(a.timeScale(), 1);
    EXPECT_EQ(a.mixer->snapshot, "PauseMenu");
}

TEST(LocalVideo, TheVideoModesAreDeterministic) {
    {
        AdsWorld never(false, "never");
        never.step(200);
        EXPECT_FALSE(never.ads->RewardedVideoReady);
    }
    {
        AdsWorld badKey(false);
        badKey.ads->appKey = "not-a-key";
        badKey.ads->SetService(nullptr);
        badKey.step(60);
        EXPECT_FALSE(badKey.ads->RewardedVideoReady) << "a refused key never has a video";
        EXPECT_FALSE(IsValidAppKey("not-a-key"));
        // One character short of the fixture's key is refused, while the same key in capitals
        // passes.
        EXPECT_FALSE(IsValidAppKey("c1a5b0d"));
        EXPECT_TRUE(IsValidAppKey("C1A5B0DE"));
    }
    // Flaky: every third show fails, every fourth video that plays ends halfway unrewarded.
    AdsWorld a(false, "flaky");
    a.step(2);
    std::vector<std::string> outcomes;
    for (int i = 0; i < 8; ++i) {
        a.step(6);  // past the cool-down
        ASSERT_TRUE(a.ads->RewardedVideoReady) << i;
        Watched watch;
        watch.request(a);
        // Read before stepping, since a video that ends halfway may no longer be showing after the
        // 12 steps.
        const bool opened = a.ads->IsShowing();
        a.step(12);
        // A reward waits for the close, so a video watched to its end has to be closed here; a
        // failed show has nothing to close.
        if (auto* v = static_cast<LocalVideoService*>(a.ads->service()); v->IsPlaying()) v->Close();
        // A failed show has no rewards either, so `opened` must be tested first to tell it from a
        // skipped video.
        outcomes.push_back(!opened ? "failed" : watch.rewards.empty() ? "skipped" : "rewarded");
        EXPECT_EQ(a.timeScale(), 1) << "never frozen after " << outcomes.back();
        EXPECT_FALSE(a.ads->IsShowing());
    }
    // Shows 3 and 6 fail. The videos that play are shows 1, 2, 4, 5, 7 and 8, so the fourth to
    // play is show 5, the skipped one; failed shows don't count towards the four.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"rewarded", "rewarded", "failed", "rewarded",
                                                  "skipped", "failed", "rewarded", "rewarded"}));
}

}  // namespace
}  // namespace cc
