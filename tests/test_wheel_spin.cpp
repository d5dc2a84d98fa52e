// The prize wheel in the game scene: a paid spin from the shop row, a refused paid spin, a flick
// from scripted input, the prize table's amounts and windows, and a spin that is the same from
// the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "platform/ui/UiLabel.h"
#include "progression/CharacterManager.h"
#include "progression/InventoryManager.h"
#include "ui/SpinWheelPopup.h"

namespace cc {
namespace {

using testing_support::TitleGame;
using M = GAME_MENU;
using INV = InventoryManager::INVENTORY;

class Wheel : public testing_support::ProgramTest {
  protected:
    std::string dataDir() {
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
    void seed(int coins, bool allCharacters = false) {
        PrefStore p(dataDir());
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.SetInt("CURRENCY", coins);
        ASSERT_TRUE(p.Save());
        if (allCharacters) {
            TitleGame g(dataDir());
            for (const auto& c : CharacterManager::InstanceIn(g.w)->Characters)
                g.prefs.SetInt(c.m_name, 1);
            ASSERT_TRUE(g.prefs.Save());
        }
    }
    static SpinWheelPopup* wheel(TitleGame& g) {
        GameMenu* m = g.menus().GetActiveMenu();
        return m ? m->gameObject().GetComponent<SpinWheelPopup>() : nullptr;
    }
    // Steps until the wheel stands still again (or `limit` frames).
    static void untilStill(TitleGame& g, SpinWheelPopup& w, int limit = 900) {
        g.step(30);  // past the button's delay
        for (int i = 0; i < limit && w.m_spinning; ++i) g.step();
    }
    int qty(TitleGame& g, INV item) { return InventoryManager::InstanceIn(g.w)->GetQty(item); }
};

TEST(WheelRules, AmountsWindowsAndTheSegmentUnderThePointer) {
    // Factor 1.5 on 35 coins: 52.5 -> 52 -> 10.4 fives -> 50; lives are not rounded to fives.
    EXPECT_EQ(SpinWheelPopup::AmountFor(INV::CURRENCY, 35, 1.5f), 50);
    EXPECT_EQ(SpinWheelPopup::AmountFor(INV::REVIVE, 1, 2.5f), 2);
    EXPECT_EQ(SpinWheelPopup::AmountFor(INV::HEADSTART, 3, 1.0f), 3);
    EXPECT_EQ(SpinWheelPopup::AmountFor(INV::CURRENCY, 250, 1.0f), 250);

    std::vector<SpinWheelPopup::SpinReward> segs(3);
    segs[0].m_winAngle = {100, 200};
    segs[1].m_winAngle = {350, 10};  // wraps through 0
    segs[2].m_winAngle = {10, 30};
    struct Case {
        float wheel;
        int want;
    } cases[] = {
        {180 + 350, 1}, {180 + 355, 1}, {180 + 0, 1},   {180 + 10, 1},  // both ends of the wrap
        {180 + 20, 2},  {180 + 150, 0}, {180 + 300, 0},                 // none: segment 0
        {10, 0},        {-170, 1},                                      // negative angles
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpinWheelPopup::IndexForAngle(segs, c.wheel), c.want) << c.wheel;
}

TEST_F(Wheel, PaidSpinFromTheShopChargesOnceAndPaysThePrize) {
    seed(1000, true);  // every character owned: the character segment pays coins
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    ASSERT_TRUE(g.press("Shop"));
    ASSERT_TRUE(g.waitFor(M::SHOP));
    GameObject* row = g.inMenu("Buy WHEEL_SHOP_SPIN");
    ASSERT_NE(row, nullptr);
    const UiRect* buy = TitleGame::find(*row, "Buy")->GetComponent<UiRect>();
    g.pressAt(buy->screenBounds().centre());
    ASSERT_TRUE(g.waitFor(M::SPIN_WHEEL));
    SpinWheelPopup* w = wheel(g);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_mustPay);
    EXPECT_FALSE(w->m_spinButton->gameObject().activeSelf());
    // The character segment became coins, with the coin picture.
    for (const auto& s : w->m_currencyRewards) EXPECT_NE(s.m_type, INV::CHARACTER_BOX);
    EXPECT_EQ(qty(g, INV::CURRENCY), 1000);  // opening charges nothing
    ASSERT_TRUE(g.press("Pay Spin"));
    EXPECT_EQ(qty(g, INV::CURRENCY), 850);
    untilStill(g, *w);
    ASSERT_TRUE(w->m_rewardsShown);
    const SpinWheelPopup::SpinReward won = w->m_currencyRewards[w->m_sReward];
    EXPECT_EQ(w->m_sReward, w->GetIndexUnderPointer());
    const int before = qty(g, won.m_type);
    ASSERT_TRUE(g.press("Collect"));
    EXPECT_EQ(qty(g, won.m_type), before + won.m_currentQty);
    EXPECT_TRUE(g.waitFor(M::SHOP));
}

TEST_F(Wheel, PaidSpinWithoutEnoughCoinsChangesNothing) {
    seed(149);
    TitleGame g(dataDir());
    ASSERT_TRUE(g.waitFor(M::MAIN));
    SpinWheelPopup* w = SpinWheelPopup::Open(g.w, 1, true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(g.waitFor(M::SPIN_WHEEL));
    ASSERT_TRUE(g.press("Pay Spin"));
    g.step(120);
    EXPECT_EQ(qty(g, INV::CURRENCY), 149);
    EXPECT_FALSE(w->m_spinning);
    EXPECT_EQ(w->m_spinCount, 0);
    EXPECT_TRUE(w->m_paySpinButton->gameObject().activeInHierarchy());
}

// A flick: a drag across the wheel and a release. The wheel follows the finger, then turns by
// itself; the prize is the segment under the pointer, and the same seed gives the same outcome.
struct FlickOutcome {
    int segment = -1;
    int coins = 0, lives = 0, headStarts = 0;
    bool operator==(const FlickOutcome&) const = default;
};

FlickOutcome Flick(const std::string& dir, std::uint64_t seed, float sweep) {
    FlickOutcome out;
    TitleGame g(dir);
    g.w.random().reseed(seed);
    EXPECT_TRUE(g.waitFor(M::MAIN));
    SpinWheelPopup* w = SpinWheelPopup::Open(g.w, 1, false);
    EXPECT_TRUE(g.waitFor(M::SPIN_WHEEL));
    const Vec2 c = w->m_spinWheel->GetComponent<UiRect>()->screenBounds().centre();
    InputEvent e;
    for (int i = 0; i <= 6; ++i) {
        const float a = -0.6f + sweep * static_cast<float>(i) / 6;
        e.type = i == 0 ? InputEvent::Type::PointerDown : InputEvent::Type::PointerMove;
        e.pos = {c.x + 150 * std::cos(a), c.y + 150 * std::sin(a)};
        g.w.input().apply(e);
        g.step();
    }
    e.type = InputEvent::Type::PointerUp;
    g.w.input().apply(e);
    g.step();
    EXPECT_TRUE(w->m_spinning || sweep < 0.2f);
    for (int i = 0; i < 900 && w->m_spinning; ++i) g.step();
    if (!w->m_rewardsShown) return out;
    out.segment = w->m_sReward;
    EXPECT_EQ(out.segment, w->GetIndexUnderPointer());
    EXPECT_TRUE(g.press("Collect"));
    g.step(30);
    auto* inv = InventoryManager::InstanceIn(g.w);
    out.coins = inv->GetQty(INV::CURRENCY);
    out.lives = inv->GetQty(INV::REVIVE);
    out.headStarts = inv->GetQty(INV::HEADSTART);
    return out;
}

TEST_F(Wheel, AFlickSpinsItAndPaysTheSegmentUnderThePointer) {
    FlickOutcome outcomes[2];
    for (int run = 0; run < 2; ++run) {
        const std::string dir = path("data" + std::to_string(run));
        std::filesystem::create_directories(dir);
        {
            PrefStore p(dir);
            p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
            ASSERT_TRUE(p.Save());
        }
        outcomes[run] = Flick(dir, 7, 1.2f);
        // What was paid is in the store file, not only in memory.
        PrefStore after(dir);
        EXPECT_EQ(after.GetInt("CURRENCY") + after.GetInt("REVIVE") + after.GetInt("HEADSTART"),
                  outcomes[run].coins + outcomes[run].lives + outcomes[run].headStarts);
    }
    EXPECT_GE(outcomes[0].segment, 0);
    EXPECT_EQ(outcomes[0], outcomes[1]);
}

TEST_F(Wheel, ASmallDragOnlyTurnsTheWheel) {
    seed(0);
    const FlickOutcome o = Flick(dataDir(), 3, 0.1f);  // about 6 degrees: no spin
    EXPECT_EQ(o.segment, -1);
    EXPECT_EQ(o.coins + o.lives + o.headStarts, 0);
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

// The character segment: the wheel owes a character to the character menu (kept in the store,
// so closing the game first loses nothing) and closes to the title.
TEST_F(Wheel, TheCharacterSegmentIsOwedToTheCharacterMenuAndKeptInTheStore) {
    seed(0);
    {
        TitleGame g(dataDir());
        ASSERT_TRUE(g.waitFor(M::MAIN));
        SpinWheelPopup* w = SpinWheelPopup::Open(g.w, 1, false);
        ASSERT_TRUE(g.waitFor(M::SPIN_WHEEL));
        int character = -1;
        for (std::size_t i = 0; i < w->m_currencyRewards.size(); ++i)
            if (w->m_currencyRewards[i].m_type == INV::CHARACTER_BOX)
                character = static_cast<int>(i);
        ASSERT_GE(character, 0);
        EXPECT_EQ(w->m_currencyRewards[character].m_currentQty, 1);
        // Stop the wheel on the character segment: its window's middle under the pointer.
        const Vec2 win = w->m_currencyRewards[character].m_winAngle;
        const float mid = win.x > win.y ? (win.x + win.y + 360) / 2 : (win.x + win.y) / 2;
        ASSERT_TRUE(g.press("Spin"));
        g.step(30);
        ASSERT_TRUE(w->m_spinning);
        w->m_maxSpeedTimer = 0;
        w->m_speed = 10.5f;  // the next frame stops it
        w->m_spinWheel->setLocalRotation(mid + 180);
        g.step();
        EXPECT_TRUE(CharacterManager::InstanceIn(g.w)->ToUnlockCharacter);
        EXPECT_TRUE(g.waitFor(M::MAIN));
        EXPECT_EQ(g.menus().GetActiveMenuCount(), 1);
        g.step();
    }
    PrefStore stored(dataDir());
    EXPECT_EQ(stored.GetInt(CharacterManager::kOwedKey), 1);
    TitleGame again(dataDir());
    again.step(2);
    CharacterManager* cm = CharacterManager::InstanceIn(again.w);
    EXPECT_TRUE(cm->ToUnlockCharacter);
    cm->ToUnlockCharacter = false;  // the character menu presented it
    again.step();
    EXPECT_FALSE(PrefStore(dataDir()).HasKey(CharacterManager::kOwedKey));
}

}  // namespace
}  // namespace cc
