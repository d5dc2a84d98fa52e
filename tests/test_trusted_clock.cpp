// The trusted clock with injected clocks: moving the system clock within one boot changes
// nothing, a reboot with the clock set back never goes before the last trusted time, and a
// checkpoint in the store carries the count across restarts of the program. The reward timer's
// waits on it, and the clock command's look at them.
#include <gtest/gtest.h>

#include <sstream>

#include "ProgramRun.h"
#include "platform/ClockSources.h"
#include "platform/PrefStore.h"
#include "platform/TrustedClock.h"
#include "platform/app/ClockCommand.h"
#include "progression/RewardTimer.h"

namespace cc {
namespace {

constexpr std::int64_t kMin = 60 * 1000, kHour = 60 * kMin, kDay = 24 * kHour;
constexpr std::int64_t kStart = 1798000000000;  // a December 2026 afternoon

struct FakeClocks : ClockSources {
    std::int64_t system = kStart, boot = 5 * kMin;
    std::string id = "boot-a";
    std::int64_t SystemMs() override { return system; }
    std::int64_t BootMs() override { return boot; }
    std::string BootId() override { return id; }
    void pass(std::int64_t ms) {
        system += ms;
        boot += ms;
    }
    void reboot(std::int64_t offMs) {
        system += offMs;
        boot = 20000;
        id += "'";
    }
};

// A wait of an hour set on the trusted clock, and what is left of it after `change`.
std::int64_t LeftAfter(void (*change)(FakeClocks&), std::int64_t wait = kHour) {
    PrefStore store;
    FakeClocks clocks;
    const std::int64_t deadline = [&] {
        TrustedClock clock(store, clocks);
        return clock.NowMs() + wait;
    }();
    change(clocks);
    TrustedClock clock(store, clocks);  // a later launch reads the checkpoint
    return deadline - clock.NowMs();
}

TEST(TrustedClock, MovingTheSystemClockWithinOneBootChangesNoWait) {
    struct Case {
        const char* what;
        void (*change)(FakeClocks&);
        std::int64_t left;
    } cases[] = {
        {"nothing", [](FakeClocks&) {}, kHour},
        {"a day forward", [](FakeClocks& c) { c.system += kDay; }, kHour},
        {"a day back", [](FakeClocks& c) { c.system -= kDay; }, kHour},
        {"ten minutes pass, then a day forward",
         [](FakeClocks& c) {
             c.pass(10 * kMin);
             c.system += kDay;
         },
         50 * kMin},
        {"ten minutes pass, then a day back",
         [](FakeClocks& c) {
             c.pass(10 * kMin);
             c.system -= kDay;
         },
         50 * kMin},
        {"a suspend of half an hour (the boot clock counts it)",
         [](FakeClocks& c) { c.pass(30 * kMin); }, 30 * kMin},
    };
    for (const Case& c : cases) EXPECT_EQ(LeftAfter(c.change), c.left) << c.what;
}

TEST(TrustedClock, AfterARebootTheClockNeverGoesBeforeWhatItTrusted) {
    // Set back a day while the machine was off: the wait does not end early (the time spent off
    // is not counted either: the clock holds at the last trusted instant).
    EXPECT_EQ(LeftAfter([](FakeClocks& c) { c.reboot(-kDay); }), kHour);
    // Off for two hours, clock right: the wait is over.
    EXPECT_LE(LeftAfter([](FakeClocks& c) { c.reboot(2 * kHour); }), 0);
    // Off for twenty minutes: forty are left.
    EXPECT_EQ(LeftAfter([](FakeClocks& c) { c.reboot(20 * kMin); }), 40 * kMin);
}

TEST(TrustedClock, SourcesAndTheCheckpointInTheStore) {
    PrefStore store;
    FakeClocks clocks;
    {
        TrustedClock clock(store, clocks);
        EXPECT_EQ(clock.NowMs(), kStart);
        EXPECT_EQ(clock.source(), TrustedClock::Source::SystemClock);
    }
    EXPECT_EQ(store.GetString(TrustedClock::kBootKey), "boot-a");
    EXPECT_EQ(TrustedClock::ReadInt64(store, TrustedClock::kAnchorKey, 0), kStart);
    clocks.pass(kMin);
    clocks.system -= 3 * kHour;
    TrustedClock again(store, clocks);
    EXPECT_EQ(again.NowMs(), kStart + kMin);
    EXPECT_EQ(again.source(), TrustedClock::Source::BootClock);
    again.AnchorToServer(kStart + 2 * kMin);
    EXPECT_EQ(again.source(), TrustedClock::Source::TimeServer);
    EXPECT_EQ(again.NowMs(), kStart + 2 * kMin);
    // A damaged checkpoint is a fresh start from the system clock, never a crash.
    store.SetString(TrustedClock::kAnchorKey, "12x");
    TrustedClock fresh(store, clocks);
    EXPECT_EQ(fresh.source(), TrustedClock::Source::SystemClock);
}

TEST(RewardTimerFormat, HoursOfTheDayMinutesAndSeconds) {
    struct Case {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {90 * kMin, "1:30:00"}, {26 * kHour, "2:00:00"}, {kHour + 5 * kMin + 9000, "1:05:09"},
        {1, "0:00:01"},         {0, "0:00:00"},          {-5000, "0:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(RewardTimer::FormatRemaining(c.ms), c.text) << c.ms;
}

class ClockCommand : public testing_support::TempDirTest {};

TEST_F(ClockCommand, ShowsTheTrustedTimeAndEveryStoredWait) {
    {
        PrefStore p(dir.string());
        p.SetString("GiftTimer", std::to_string(kStart + 90 * kMin));
        p.SetString("FreeGiftTimer", std::to_string(kStart - kMin));
        ASSERT_TRUE(p.Save());
    }
    FakeClocks clocks;
    std::ostringstream out, err;
    ASSERT_EQ(runClockCommand(dir.string(), out, err, &clocks), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("trusted time: " + formatUtc(kStart)), std::string::npos) << text;
    EXPECT_NE(text.find("source:       system clock"), std::string::npos) << text;
    EXPECT_NE(text.find("GiftTimer: " + formatUtc(kStart + 90 * kMin) + ", 1:30:00 left"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("FreeGiftTimer: " + formatUtc(kStart - kMin) + ", run out"),
              std::string::npos)
        << text;
    // A look changes nothing.
    PrefStore after(dir.string());
    EXPECT_FALSE(after.HasKey(TrustedClock::kAnchorKey));
}

class ClockProgram : public testing_support::ProgramTest {};

TEST_F(ClockProgram, TheSubcommandReadsTheStoreAndTakesNoRunOptions) {
    auto ok = run({"--data-dir", path("d"), "clock"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("trusted time: "), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("time server:  none set"), std::string::npos) << ok.out;
    EXPECT_EQ(run({"clock", "--frames", "3"}).exitCode, 2);
    EXPECT_EQ(run({"--headless", "clock"}).exitCode, 2);
}

}  // namespace
}  // namespace cc
