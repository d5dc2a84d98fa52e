// The coin shop and the upgrades: purchases with enough coins, too few and at the top level,
// the price and quantity labels, the highlights, the list layout, and a purchase through the
// real menus that the store holds at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "platform/ui/UiLabel.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "ui/ContentAutoSize.h"
#include "ui/InventoryPurchaseButton.h"
#include "ui/InventoryUpgradeButton.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;
using INV = InventoryManager::INVENTORY;

// Fixture for tests that play the real menus over a save folder of their own. The usual order is
// seed() first, then a TitleGame on the same folder, then presses, and stored() to see what
// reached the disk.
class Shop : public testing_support::ProgramTest {
  protected:
    // Creates the folder on each call, so a test may delete it and the next call brings it back
    // empty.
    std::string dataDir() {
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
    // Runs before the game is built, so the game starts from these values. REVIVE is left unset,
    // which the shop test relies on. A failed save ends only this helper, not the calling test.
    void seed(int coins, int boostLevel = 0) {
        PrefStore p(dataDir());
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.SetInt("CURRENCY", coins);
        p.SetInt("POWERUP_BOOST", boostLevel);
        ASSERT_TRUE(p.Save());
    }
    // Opens a new PrefStore for each read, so the answer comes from the saved data and not from
    // the running game's memory. -1 means the key was never written, which keeps it apart from a
    // stored 0.
    int stored(const std::string& key) { return PrefStore(dataDir()).GetInt(key, -1); }
    // The title, then the upgrade screen through its button.
    InventoryUpgradeButton* openUpgrades(TitleGame& g) {
        // EXPECT and not ASSERT, because a function that returns a value can't use the fatal form.
        // A missing row or button comes back as nullptr for the caller to check.
        EXPECT_TRUE(g.waitFor(M::MAIN));
        EXPECT_TRUE(g.press("Upgrades"));
        EXPECT_TRUE(g.waitFor(M::UPGRADE_SCREEN));
        GameObject* row = g.inMenu("Upgrade UPGRADE_BOOST");
        GameObject* buy = row ? TitleGame::find(*row, "Buy") : nullptr;
        return buy ? buy->GetComponent<InventoryUpgradeButton>() : nullptr;
    }
};

// One purchase attempt: the wallet and boost level before the press, and what the store and the
// button must show after it.
struct UpgradeCase {
    const char* what;
    int coins, level;
    int coinsAfter, levelAfter;
    bool shownAfter;
    const char* description;  // the description's term after the press
};

TEST_F(Shop, AnUpgradeIsBoughtWithEnoughCoinsRefusedWithoutAndHidesAtTheTop) {
    // Boost prices 100, 200, 400, 800, 1600.
    for (const UpgradeCase& c : {
             // The price is the one at the current level. From level 3 it is 800, so 800 coins
             // leave 0; from level 4 it is 1600, so 5000 leave 3400 and level 5 hides the button.
             UpgradeCase{"enough coins", 500, 0, 400, 1, true, "UPGRADE_BOOST_DESC"},
             UpgradeCase{"too few coins", 50, 0, 50, 0, true, "UPGRADE_BOOST_DESC"},
             UpgradeCase{"exactly enough", 800, 3, 0, 4, true, "UPGRADE_BOOST_DESC"},
             UpgradeCase{"the last level", 5000, 4, 3400, 5, false, "UPGRADE_DESCRIPTION_FULL"},
         }) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's save; seed() then makes the folder again through dataDir().
        std::filesystem::remove_all(dataDir());
        seed(c.coins, c.level);
        TitleGame g(dataDir());
        InventoryUpgradeButton* up = openUpgrades(g);
        ASSERT_NE(up, nullptr);
        // Highlight k is lit from level k + 1 on: level 3 lights 0, 1 and 2.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(up->m_highlights[static_cast<size_t>(k)]->activeSelf(), c.level >= k + 1)
                << k;
        const int prices[] = {100, 200, 400, 800, 1600};
        // The level indexes the next price, so a case must start at 0 to 4. Level 5 has no price
        // and gets its own test below.
        EXPECT_EQ(up->m_costText->text, std::to_string(prices[c.level]));
        const UiRect* r = up->gameObject().GetComponent<UiRect>();
        g.pressAt(r->screenBounds().centre());
        // Read while the game is still running, so the press itself must have saved, not the
        // shutdown.
        EXPECT_EQ(stored("CURRENCY"), c.coinsAfter) << "the store holds it at once";
        EXPECT_EQ(stored("POWERUP_BOOST"), c.levelAfter);
        // The button hides by going inactive but is not destroyed, so its fields can still be read
        // below.
        EXPECT_EQ(up->gameObject().activeSelf(), c.shownAfter);
        EXPECT_EQ(up->m_subText->term, c.description);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(up->m_highlights[static_cast<size_t>(k)]->activeSelf(),
                      c.levelAfter >= k + 1);
    }
}

TEST_F(Shop, AnUpgradeAlreadyAtTheTopIsHiddenWhenTheScreenOpens) {
    seed(9999, 5);
    TitleGame g(dataDir());
    EXPECT_TRUE(g.waitFor(M::MAIN));
    ASSERT_TRUE(g.press("Upgrades"));
    ASSERT_TRUE(g.waitFor(M::UPGRADE_SCREEN));
    GameObject* row = g.inMenu("Upgrade UPGRADE_BOOST");
    ASSERT_NE(row, nullptr);
    GameObject* buy = TitleGame::find(*row, "Buy");
    // The lookup has to find the button although it is inactive.
    EXPECT_FALSE(buy->activeSelf());
    EXPECT_EQ(TitleGame::find(*row, "Description")->GetComponent<UiLabel>()->term,
              "UPGRADE_DESCRIPTION_FULL");
    EXPECT_EQ(stored("CURRENCY"), 9999);
}

TEST_F(Shop, CoinPurchasesShowTheirPricesAndTakeExactlyTheCoins) {
    // Exactly the price of one life: too little for the 1,000 of five lives, and enough to reach 0
    // afterwards. The refused press therefore comes first.
    seed(250);
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    ASSERT_TRUE(g.press("Shop"));
    ASSERT_TRUE(g.waitFor(M::SHOP));
    auto buyOf = [&](const std::string& row) {
        GameObject* r = g.inMenu(row);
        return r ? TitleGame::find(*r, "Buy")->GetComponent<InventoryPurchaseButton>() : nullptr;
    };
    InventoryPurchaseButton* life = buyOf("Buy SHOP_LIFE");
    InventoryPurchaseButton* five = buyOf("Buy SHOP_LIVES");
    ASSERT_TRUE(life && five);
    EXPECT_EQ(life->m_costText->text, "250");
    EXPECT_EQ(five->m_costText->text, "1,000") << "a group separator after the first digit";
    EXPECT_EQ(five->m_qtyText->text, "x5");
    // Too few coins for five lives: nothing changes.
    g.pressAt(five->gameObject().GetComponent<UiRect>()->screenBounds().centre());
    EXPECT_EQ(stored("CURRENCY"), 250);
    // Still unset: a refused purchase doesn't write even a count of 0.
    EXPECT_EQ(stored("REVIVE"), -1);
    // A life for exactly the wallet's coins leaves it at 0.
    g.pressAt(life->gameObject().GetComponent<UiRect>()->screenBounds().centre());
    EXPECT_EQ(stored("CURRENCY"), 0);
    EXPECT_EQ(stored("REVIVE"), 1);
    // Closing goes back to the title.
    ASSERT_TRUE(g.press("Close"));
    EXPECT_TRUE(g.waitFor(M::MAIN));
}

TEST(ShopLabels, PricesReadWithAtLeastTwoDigitsAndGroups) {
    World w;
    w.makeCurrent();
    for (auto [cost, shown] : std::vector<std::pair<int, std::string>>{
             {5, "05"}, {100, "100"}, {1000, "1,000"}, {25000, "25,000"}}) {
        GameObject& o = w.CreateObject("Buy");
        GameObject& l = w.CreateObject("Cost");
        auto& label = l.AddComponent<UiLabel>();
        auto& b = o.AddComponent<InventoryPurchaseButton>();
        b.m_currencyCost = cost;
        b.m_costText = &label;
        // The cost and label are set before this step, in which the button writes its text.
        w.Step();
        EXPECT_EQ(label.text, shown) << cost;
    }
}

TEST(ShopLayout, ContentAutoSizeSpansTheChildrenWithTheFirstOnesMarginOnBothSides) {
    struct Case {
        std::vector<float> xs;
        bool sized;
        float width;
    };
    // The width is the span of the positions plus twice the first entry, in list order and not the
    // leftmost: {100, 40, 220} gives (220 - 40) + 2 * 100 = 380. An empty list gives no size.
    for (const Case& c : {Case{{50, 150, 250}, true, 300}, Case{{20}, true, 40},
                          Case{{100, 40, 220}, true, 380}, Case{{}, false, 0}}) {
        float width = -1;
        EXPECT_EQ(ContentAutoSize::WidthFor(c.xs, width), c.sized);
        if (c.sized) {
            EXPECT_FLOAT_EQ(width, c.width);
        }
    }
}

TEST_F(Shop, BuyingAnUpgradeFromAnInputFileShowsInTheStore) {
    // The positions of the title's upgrades button and the boost's buy button (540 x 960).
    seed(0);
    Vec2 upgrades, buy;
    {
        // This game only measures where the buttons are. Its scope ends before the program runs on
        // the same folder.
        TitleGame g(dataDir());
        ASSERT_TRUE(g.waitFor(M::MAIN));
        upgrades = g.inMenu("Upgrades")->GetComponent<UiRect>()->screenBounds().centre();
        ASSERT_TRUE(g.press("Upgrades"));
        ASSERT_TRUE(g.waitFor(M::UPGRADE_SCREEN));
        GameObject* row = g.inMenu("Upgrade UPGRADE_BOOST");
        buy = TitleGame::find(*row, "Buy")->GetComponent<UiRect>()->screenBounds().centre();
    }
    std::ofstream in(path("buy.jsonl"));
    in << R"({"format": "cannonclimb-input", "version": 1})"
       << "\n";
    // A press at frame f and its release two frames later, one JSON object per line.
    auto tap = [&](int f, Vec2 p) {
        in << "{\"f\": " << f << ", \"e\": \"pointer_down\", \"x\": " << p.x << ", \"y\": " << p.y
           << "}\n{\"f\": " << f + 2 << ", \"e\": \"pointer_up\", \"x\": " << p.x
           << ", \"y\": " << p.y << "}\n";
    };
    tap(120, upgrades);
    // 80 frames after the first tap, which gives the upgrade screen time to open, and well within
    // the 300 frames of the run.
    tap(200, buy);
    // Closed here so that the whole file is on disk before the program reads it.
    in.close();
    for (auto [coins, after, level] :
         std::vector<std::tuple<int, int, int>>{{500, 400, 1}, {50, 50, 0}}) {
        ASSERT_EQ(run({"--data-dir", dataDir(), "prefs", "set", "CURRENCY", std::to_string(coins)})
                      .exitCode,
                  0);
        // The first pass leaves the boost at 1, so the level is reset for both passes to face the
        // price of 100.
        ASSERT_EQ(run({"--data-dir", dataDir(), "prefs", "set", "POWERUP_BOOST", "0"}).exitCode, 0);
        runReport({"--input", path("buy.jsonl"), "--frames", "300"});
        EXPECT_EQ(stored("CURRENCY"), after) << coins;
        EXPECT_EQ(stored("POWERUP_BOOST"), level) << coins;
    }
}

}  // namespace
}  // namespace cc
