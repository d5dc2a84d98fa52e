// The title's gift on the trusted clock, in the game scene with injected clocks: the successive
// waits of the delay list, the wheel's factor, the stored index, a deadline that survives a
// restart, and a system clock moved a day either way that changes no wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "platform/ClockSources.h"
#include "platform/ui/UiLabel.h"
#include "progression/RewardTimer.h"
#include "progression/TrustedTime.h"
#include "ui/GiftButton.h"
#include "ui/SpinWheelPopup.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;
constexpr std::int64_t kMin = 60 * 1000;

struct FakeClocks : ClockSources {
    std::int64_t system = 1798000000000, boot = 100000;
    std::int64_t SystemMs() override { return system; }
    std::int64_t BootMs() override { return boot; }
    std::string BootId() override { return "boot"; }
};

class Gift : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(path("data"));
        PrefStore p(path("data"));
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        ASSERT_TRUE(p.Save());
    }
    // A launch of the game on the shared clocks.
    std::unique_ptr<TitleGame> launch() {
        auto g = std::make_unique<TitleGame>(path("data"));
        TrustedTime::InstanceIn(g->w)->SetSources(clocks);
        EXPECT_TRUE(g->waitFor(M::MAIN));
        return g;
    }
    static GiftButton& button(TitleGame& g) {
        return *g.inMenu("Gift")->GetComponent<GiftButton>();
    }
    std::shared_ptr<FakeClocks> clocks = std::make_shared<FakeClocks>();
};

TEST_F(Gift, EachClaimWaitsTheNextDelayAndTheLastRepeats) {
    auto g = launch();
    GiftButton& gift = button(*g);
    ASSERT_EQ(gift.m_minuteDelays.size(), 4u);  // 10, 30, 60, 120 minutes
    EXPECT_TRUE(gift.IsReady());                // a timer that never ran has run out
    const int waits[] = {10, 30, 60, 120, 120, 120};
    for (int claim = 0; claim < 6; ++claim) {
        const std::size_t entry = std::min<std::size_t>(claim, 3);
        gift.RewardedVideoSuccess(1);
        g->step();
        auto* wheel = g->menus().GetActiveMenu()->gameObject().GetComponent<SpinWheelPopup>();
        ASSERT_NE(wheel, nullptr);
        EXPECT_FLOAT_EQ(wheel->m_rewardModifier, gift.m_minuteDelays[entry].rewardModifier);
        EXPECT_FALSE(wheel->m_mustPay);
        EXPECT_EQ(gift.m_timer->RemainingMs(), waits[claim] * kMin) << "claim " << claim;
        EXPECT_EQ(g->prefs.GetInt("GiftTimeridx"), std::min(claim + 1, 3));
        EXPECT_FALSE(gift.IsReady());
        g->menus().RemoveMenu(wheel);
        clocks->boot += waits[claim] * kMin;  // the wait passes
        EXPECT_TRUE(gift.IsReady());
    }
}

TEST_F(Gift, AWaitSurvivesARestartAndTheDeviceClockCannotMoveIt) {
    {
        auto g = launch();
        GiftButton& gift = button(*g);
        gift.RewardedVideoSuccess(1);
        g->step();
        EXPECT_EQ(gift.m_timer->GetTimeRemainingString(), "0:10:00");
    }  // the program ends; the store was saved at the claim
    struct Case {
        std::int64_t systemShift, boot;
        const char* label;
        bool ready;
    } cases[] = {
        {24 * 60 * kMin, 0, "0:10:00", false},   // a day forward: no shorter
        {-24 * 60 * kMin, 0, "0:10:00", false},  // a day back: no longer
        {0, 4 * kMin, "0:06:00", false},         // four minutes pass
        {24 * 60 * kMin, 6 * kMin, "0:00:00", true},
    };
    for (const Case& c : cases) {
        const std::int64_t sys = clocks->system;
        clocks->system += c.systemShift;
        clocks->boot += c.boot;
        auto g = launch();
        GiftButton& gift = button(*g);
        EXPECT_EQ(gift.m_timer->GetTimeRemainingString(), c.label) << c.systemShift;
        EXPECT_EQ(gift.IsReady(), c.ready);
        // Waiting: the time shows and the video badge hides.
        EXPECT_EQ(gift.m_adBacking->activeSelf(), c.ready);
        EXPECT_EQ(gift.m_timerText->gameObject().activeSelf(), !c.ready);
        if (!c.ready) {
            EXPECT_EQ(gift.m_timerText->text, c.label);
            EXPECT_FALSE(gift.m_button->interactable);
        }
        clocks->system = sys;  // the time that passed stays passed
    }
}

}  // namespace
}  // namespace cc
