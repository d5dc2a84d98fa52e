// The free gift in the game scene: the five-day cycle across restarts (each opening is a day,
// a missed day changes nothing), the coins paid on closing, the tripling video, and the wheel
// day that pays no coins and opens the wheel with factor 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "progression/InventoryManager.h"
#include "ui/FreeGiftButton.h"
#include "ui/FreeGiftPopup.h"
#include "ui/SpinWheelPopup.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;

class FreeGift : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(path("data"));
        PrefStore p(path("data"));
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        ASSERT_TRUE(p.Save());
    }
    static FreeGiftPopup* popup(TitleGame& g) {
        GameMenu* m = g.menus().GetActiveMenu();
        return m ? m->gameObject().GetComponent<FreeGiftPopup>() : nullptr;
    }
    // Opens the popup through the title's daily button (its wait is cleared first, as if the
    // day had passed) and returns the wallet after `finish`.
    int openAndFinish(int expectDay,
                      const std::function<void(TitleGame&, FreeGiftPopup&)>& finish) {
        {
            PrefStore p(path("data"));
            p.DeleteKey("FreeGiftTimer");
            EXPECT_TRUE(p.Save());
        }
        TitleGame g(path("data"));
        EXPECT_TRUE(g.waitFor(M::MAIN));
        EXPECT_TRUE(g.press("Daily Gift"));
        EXPECT_TRUE(g.waitFor(M::FREE_GIFT_REWARD));
        FreeGiftPopup* p = popup(g);
        if (!p) return -1;
        EXPECT_EQ(p->m_day, expectDay);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p->m_highlights[i]->activeSelf(), i <= expectDay);
        EXPECT_EQ(p->m_CurrencyPrize->activeSelf(), expectDay < 4);
        EXPECT_EQ(p->m_WheelPrize->activeSelf(), expectDay == 4);
        EXPECT_EQ(p->m_collectButton->activeSelf(), expectDay < 4);
        EXPECT_EQ(p->m_spinWheelButton->activeSelf(), expectDay == 4);
        finish(g, *p);
        g.step(60);
        return InventoryManager::InstanceIn(g.w)->GetQty(InventoryManager::CURRENCY);
    }
};

TEST_F(FreeGift, FiveDaysOfCoinsAndASpinAcrossRestarts) {
    const int coins[] = {50, 75, 100, 150};
    int wallet = 0;
    for (int day = 0; day < 4; ++day) {
        wallet = openAndFinish(
            day, [](TitleGame& g, FreeGiftPopup&) { EXPECT_TRUE(g.press("Collect")); });
        EXPECT_EQ(wallet, 50 + (day > 0 ? 75 : 0) + (day > 1 ? 100 : 0) + (day > 2 ? 150 : 0))
            << day;
        (void)coins;
    }
    // Day 5: no coins; the spin opens the wheel, free, with factor 1.
    const int after = openAndFinish(4, [](TitleGame& g, FreeGiftPopup&) {
        EXPECT_TRUE(g.press("Spin"));
        EXPECT_TRUE(g.waitFor(M::SPIN_WHEEL));
        auto* w = g.menus().GetActiveMenu()->gameObject().GetComponent<SpinWheelPopup>();
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->m_rewardModifier, 1);
        EXPECT_FALSE(w->m_mustPay);
    });
    EXPECT_EQ(after, wallet);
    // Then day 1 again; the stored count of openings goes on.
    openAndFinish(0, [](TitleGame& g, FreeGiftPopup&) { EXPECT_TRUE(g.press("Collect")); });
    EXPECT_EQ(PrefStore(path("data")).GetInt("RewardDay"), 6);
}

TEST_F(FreeGift, OpeningsWithoutClaimsAdvanceAndAMissedDayChangesNothing) {
    // A tap on the backing closes a coin day (and pays it); the wheel day ignores the backing.
    for (int day = 0; day < 4; ++day)
        openAndFinish(day, [](TitleGame& g, FreeGiftPopup&) { g.pressAt({20, 20}); });
    const int wallet = openAndFinish(4, [](TitleGame& g, FreeGiftPopup& p) {
        g.pressAt({20, 20});  // the backing, beside the card
        g.step(30);
        EXPECT_EQ(g.active(), M::FREE_GIFT_REWARD);
        p.CloseMenu();  // closing on the wheel day pays nothing
    });
    EXPECT_EQ(wallet, 50 + 75 + 100 + 150);
    // Days missed between openings are not counted: the next opening is day 1.
    openAndFinish(0, [](TitleGame& g, FreeGiftPopup&) { EXPECT_TRUE(g.press("Collect")); });
}

TEST_F(FreeGift, TheVideoTriplesTheGiftOnce) {
    const int wallet = openAndFinish(0, [](TitleGame& g, FreeGiftPopup& p) {
        EXPECT_TRUE(p.m_adButton->activeSelf());  // a video is ready
        p.RewardedVideoSuccess(1);
        p.RewardedVideoSuccess(1);  // a second reward does not triple again
        g.step();
        EXPECT_EQ(p.m_reward, 150);
        EXPECT_FALSE(p.m_adButton->activeSelf());
        EXPECT_TRUE(g.press("Collect"));
        p.CloseMenu();  // a second close pays nothing more
    });
    EXPECT_EQ(wallet, 150);
}

}  // namespace
}  // namespace cc
