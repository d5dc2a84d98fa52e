// The character box from the shop: the first box gives a character while one is locked (unlocked
// and equipped in the store), later boxes draw by weight, an owned box is used before coins,
// and without a box or the price nothing opens and nothing is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "progression/CharacterManager.h"
#include "progression/InventoryManager.h"
#include "ui/CharacterBoxButton.h"
#include "ui/GachaUnlockPopup.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;
using INV = InventoryManager::INVENTORY;
using PRIZE = GachaUnlockPopup::PRIZE;

class Box : public testing_support::ProgramTest {
  protected:
    std::string dataDir() {
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
    void seed(int coins, int boxes = 0) {
        PrefStore p(dataDir());
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.SetInt("CURRENCY", coins);
        p.SetInt("CHARACTER_BOX", boxes);
        ASSERT_TRUE(p.Save());
    }
    // Opens the box popup from the shop's row; none when the row does not press.
    static GachaUnlockPopup* openFromShop(TitleGame& g) {
        EXPECT_TRUE(g.waitFor(M::MAIN));
        EXPECT_TRUE(g.press("Shop"));
        EXPECT_TRUE(g.waitFor(M::SHOP));
        GameObject* row = g.inMenu("Buy BOX_SHOP_TITLE");
        if (!row) return nullptr;
        g.pressAt(TitleGame::find(*row, "Buy")->GetComponent<UiRect>()->screenBounds().centre());
        if (!g.waitFor(M::CHARACTER_BOX, 120)) return nullptr;
        return g.menus().GetActiveMenu()->gameObject().GetComponent<GachaUnlockPopup>();
    }
};

TEST_F(Box, TheFirstBoxGivesACharacterUnlockedAndEquipped) {
    seed(1000);
    TitleGame g(dataDir());
    GachaUnlockPopup* box = openFromShop(g);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_openButton->activeSelf());
    EXPECT_FALSE(box->m_closeButton->activeSelf());
    ASSERT_TRUE(g.press("Open"));
    EXPECT_EQ(box->m_prize, PRIZE::CHARACTER);
    const std::string& name = box->m_wonCharacter;
    PrefStore stored(dataDir());
    EXPECT_EQ(stored.GetInt(name), 1);
    EXPECT_EQ(stored.GetInt("CHARACTER_EQUIPPED_ID"), CharacterManager::NameHash(name));
    EXPECT_EQ(stored.GetInt("GachaGuarantee"), 1);
    EXPECT_EQ(stored.GetInt("CURRENCY"), 700);  // the box's price, once
    EXPECT_TRUE(box->m_characterDisplay->activeSelf());
    EXPECT_TRUE(box->m_closeButton->activeSelf());
    ASSERT_TRUE(g.press("Close"));
    EXPECT_TRUE(g.waitFor(M::SHOP));
}

TEST_F(Box, LaterBoxesDrawEveryPrizeKindAndOwnedBoxesGoFirst) {
    seed(0, 60);
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    g.prefs.SetInt("GachaGuarantee", 1);
    std::set<PRIZE> kinds;
    std::set<int> powerups;
    for (int i = 0; i < 60; ++i) {
        GameMenu* m = g.menus().ShowMenu(M::CHARACTER_BOX, true);
        ASSERT_NE(m, nullptr);
        g.step(2);
        auto* box = dynamic_cast<GachaUnlockPopup*>(m);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->Open());
        EXPECT_FALSE(box->Open());  // one prize per box
        kinds.insert(box->m_prize);
        if (box->m_prize == PRIZE::REVIVE || box->m_prize == PRIZE::HEADSTART) {
            EXPECT_GE(box->m_amount, 1);
            EXPECT_LE(box->m_amount, 4);
            powerups.insert(box->m_amount);
        }
        if (box->m_prize == PRIZE::CURRENCY) {
            EXPECT_GE(box->m_amount, 25);
            EXPECT_LE(box->m_amount, 400);
        }
        g.menus().RemoveMenu(box);
        g.step();
    }
    EXPECT_EQ(
        kinds.count(PRIZE::CURRENCY) + kinds.count(PRIZE::REVIVE) + kinds.count(PRIZE::HEADSTART),
        3u);
    EXPECT_EQ(powerups.size(), 4u);
    // Sixty owned boxes paid for sixty openings: no coin was taken (only coin prizes added).
    EXPECT_EQ(InventoryManager::InstanceIn(g.w)->GetQty(INV::CHARACTER_BOX), 0);
    EXPECT_GE(InventoryManager::InstanceIn(g.w)->GetQty(INV::CURRENCY), 0);
}

TEST_F(Box, WithoutABoxOrThePriceNothingOpens) {
    seed(299);
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    ASSERT_TRUE(g.press("Shop"));
    ASSERT_TRUE(g.waitFor(M::SHOP));
    GameObject* row = g.inMenu("Buy BOX_SHOP_TITLE");
    ASSERT_NE(row, nullptr);
    auto* button = TitleGame::find(*row, "Buy")->GetComponent<CharacterBoxButton>();
    g.step();
    EXPECT_FALSE(button->m_button->interactable);
    // Even opened by other means, the box refuses and takes nothing.
    GameMenu* m = g.menus().ShowMenu(M::CHARACTER_BOX, true);
    g.step(2);
    auto* box = dynamic_cast<GachaUnlockPopup*>(m);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Open());
    EXPECT_EQ(box->m_prize, PRIZE::NONE);
    EXPECT_EQ(PrefStore(dataDir()).GetInt("CURRENCY"), 299);
    EXPECT_EQ(InventoryManager::InstanceIn(g.w)->GetQty(INV::CURRENCY), 299);
}

}  // namespace
}  // namespace cc
