// The experience curve at level boundaries and the experience bar's grant: stored at once,
// counted up across level boundaries with the level label stepping up.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "ui/XPBar.h"

namespace cc {
namespace {

TEST(XPCurve, LevelBoundaries) {
    World w;
    w.makeCurrent();
    GameManager& gm = w.CreateObject("GM").AddComponent<GameManager>();
    gm.AutoRestart = false;
    // The default curve: a good run (score 2,000) gains a level, not the whole curve.
    EXPECT_EQ(gm.GetLevelFromXP(static_cast<int>(2000 * gm.XPPerScore)), 2);
    EXPECT_EQ(gm.GetLevelFromXP(0), 1);
    // 100 to pass level 1, 50 more for each level after it, 30 levels.
    gm.XPGraph = Curve::Linear(1, 100, 30, 1550);
    EXPECT_EQ(gm.GetXPForLevel(1), 100);
    EXPECT_EQ(gm.GetXPForLevel(2), 150);
    EXPECT_EQ(gm.GetTotalXPForLevel(0), 0);
    EXPECT_EQ(gm.GetTotalXPForLevel(2), 250);
    struct Case {
        int xp, level;
    } cases[] = {{-5, 1},  {0, 1},   {100, 1},    {101, 2},
                 {250, 2}, {251, 3}, {24750, 30}, {1000000, 30}};
    for (const Case& c : cases) EXPECT_EQ(gm.GetLevelFromXP(c.xp), c.level) << c.xp;
}

struct Bar {
    World w;
    GameManager* gm;
    InventoryManager* inv;
    XPBar* bar;
    Bar(int stored) {
        w.makeCurrent();
        GameObject& m = w.CreateObject("Managers");
        gm = &m.AddComponent<GameManager>();
        gm->AutoRestart = false;
        gm->XPGraph = Curve::Linear(1, 100, 30, 1550);  // 100, 150, 200, ... to pass
        inv = &m.AddComponent<InventoryManager>();
        inv->SetQty(InventoryManager::XP, stored);
        bar = &w.CreateObject("Bar").AddComponent<XPBar>();
        w.Step();
    }
};

TEST(XPBarGrant, CountsUpAcrossLevelsWithTheGrantStoredFirst) {
    Bar b(90);  // level 1, 90 of 100
    EXPECT_EQ(b.bar->m_currentLvl, 1);
    EXPECT_FLOAT_EQ(b.bar->m_currentPercent, 0.9f);
    b.bar->GiveXP(300);  // to 390: level 3 (251..550), two levels up
    EXPECT_EQ(b.inv->GetQty(InventoryManager::XP), 390) << "stored before any counting";
    EXPECT_TRUE(b.bar->IsAnimating());
    EXPECT_FLOAT_EQ(b.bar->m_desiredPercent, 3.f) << "the target runs ahead: full bar";
    int lastLevel = 1, frames = 0;
    while (b.bar->IsAnimating() && frames < 2000) {
        b.w.Step();
        EXPECT_GE(b.bar->m_currentLvl, lastLevel);
        EXPECT_LE(b.bar->m_currentLvl, lastLevel + 1) << "levels are shown one by one";
        lastLevel = b.bar->m_currentLvl;
        ++frames;
    }
    EXPECT_GT(frames, 10) << "visibly counted";
    EXPECT_EQ(b.bar->m_currentXP, 390);
    EXPECT_EQ(b.bar->m_currentLvl, 3);
    EXPECT_EQ(b.bar->m_levelUps, 2);
    EXPECT_NEAR(b.bar->m_currentPercent, (390.f - 250.f) / 200.f, 1e-5);
    EXPECT_EQ(b.inv->GetQty(InventoryManager::XP), 390);
}

TEST(XPBarGrant, AZeroGrantEndsOnTheFirstFrameAndStoresNothing) {
    Bar b(40);
    b.bar->GiveXP(0);
    b.w.Step();
    EXPECT_FALSE(b.bar->IsAnimating());
    EXPECT_EQ(b.inv->GetQty(InventoryManager::XP), 40);
    EXPECT_EQ(b.bar->m_levelUps, 0);
}

}  // namespace
}  // namespace cc
