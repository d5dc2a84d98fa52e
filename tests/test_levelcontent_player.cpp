// What the built-in player knows about the levels' timed machinery: a flame or a timed block
// that is off now is still in its flight field, and is expected back when its own countdown
// says; and on the levels built around flames, blinking blocks and sweeping saws it waits for
// its moment rather than dying.
#include <gtest/gtest.h>

#include <string>

#include "autoplay/FlightField.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Flame.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/LevelsCommand.h"
#include "tests/TestScene.h"

using namespace cc;
using namespace cc::testing_support;

namespace {

struct Scene : TestScene {
    Scene() { gameManager(); }
};

// The flame's jet collider in the field.
const FlightField::Item* JetOf(const FlightField& field) {
    for (const FlightField::Item& it : field.solids)
        if (it.switcher && it.collider->gameObject().compareTag(CharacterBall::kTagHazardFire))
            return &it;
    return nullptr;
}

}  // namespace

TEST(SwitchedSolids, AFlameThatIsOutIsExpectedBackOnItsBeat) {
    Scene s;
    CharacterBall& ball = s.ball({0, -5, 0});
    GameObject& flame = Instantiate(
        s.w, *Resources::shared().LoadPrefab("Templates/Hazards/FlameJet"), {2, 0, 0}, 0, nullptr);
    Flame& f = *flame.GetComponent<Flame>();
    f.m_onDuration = 1;
    f.m_offDuration = 1;
    s.step();
    f.TurnOff();  // out for 1 s from now, then burning for 1 s
    s.step();
    FlightField field(s.w, ball);
    const FlightField::Item* jet = JetOf(field);
    ASSERT_NE(jet, nullptr) << "a flame that is out is still in the field";
    EXPECT_FALSE(jet->active);
    EXPECT_FALSE(field.ActiveAt(*jet, 0));
    EXPECT_FALSE(field.ActiveAt(*jet, 30));
    EXPECT_TRUE(field.ActiveAt(*jet, 75));    // burning again from about frame 59
    EXPECT_FALSE(field.ActiveAt(*jet, 150));  // and out again after frame 119

    s.step(70);  // now burning
    field.Refresh(ball);
    jet = JetOf(field);
    ASSERT_NE(jet, nullptr);
    EXPECT_TRUE(jet->active);
    EXPECT_TRUE(field.ActiveAt(*jet, 0));
    EXPECT_FALSE(field.ActiveAt(*jet, 80));
}

// Flames under the flights, blinking blocks, sliding saws and saws on arms: climbed with no
// death at all, so every shot waited for its opening.
TEST(TimedLevels, ClimbedWithoutADeath) {
    for (const char* level : {"L15_NowYouSeeIt", "L19_FlameGates", "L23_SawSweepers",
                              "L24_BuzzWheels", "L34_Inferno", "L38_Gauntlet"}) {
        const LevelClimb c = ClimbLevel(std::string("Levels/") + level, 4000);
        EXPECT_TRUE(c.finished) << level;
        EXPECT_EQ(c.deaths, 0) << level;
    }
}
