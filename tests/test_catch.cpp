// How a catch looks and where it happens, with the shipped templates: a barrel's catch zone is
// its bore, inside its side walls, so a ball that touches a side wall from outside passes by and
// one that comes in at the mouth (or up the bore) is caught; while it holds the ball the barrel
// is drawn over it, its trail and the aiming line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "tests/ProgramRun.h"

using namespace cc;
using cc::testing_support::ProgramTest;

namespace {

using CatchZoneTest = ProgramTest;

std::vector<nlohmann::json> readLines(const std::string& p) {
    std::vector<nlohmann::json> out;
    std::ifstream f(p);
    for (std::string line; std::getline(f, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace

TEST_F(CatchZoneTest, ABallAtABarrelsSideIsNotCaughtOnlyOneComingInThroughTheMouth) {
    // The start barrel (0, 4) fires straight up once tapped; the ball tops out near 9.7 and falls
    // back into it. The probe barrel stands on its path at 7.5 (the stage sits at 8).
    struct Case {
        const char* what;
        float x, rotation;
        bool caught;
    };
    const Case cases[] = {
        {"its side wall brushes the ball's flight", 0.6f, 0, false},
        {"its other side wall touches the ball", -0.59f, 0, false},
        {"the ball crosses it from below", 0, 0, true},
        {"its mouth faces the rising ball", 0, 180, true},
        {"its mouth faces the ball side on", -0.5f, -90, true},
    };
    {
        std::ofstream in(path("tap.jsonl"));
        in << R"({"format": "cannonclimb-input", "version": 1})"
           << "\n"
           << R"({"f": 200, "e": "pointer_down", "x": 270, "y": 480})"
           << "\n"
           << R"({"f": 204, "e": "pointer_up", "x": 270, "y": 480})"
           << "\n";
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stage = path("stage" + std::to_string(++n) + ".json");
        std::ofstream(stage) << nlohmann::json{
            {"name", "Probe Stage"},
            {"components", {{{"type", "Challenge"}, {"m_height", 4}}}},
            {"children",
             {{{"template", "Templates/Barrels/Barrel"},
               {"name", "Probe Barrel"},
               {"position", {c.x, -0.5}},
               {"rotation", c.rotation}}}}};
        const std::string trace = path("trace" + std::to_string(n) + ".jsonl");
        runReport({"--skip-title", "--stage", stage, "--input", path("tap.jsonl"), "--frames",
                   "420", "--trace", trace},
                  "data" + std::to_string(n));
        const auto lines = readLines(trace);
        ASSERT_EQ(lines.size(), 420u);
        ASSERT_EQ(lines[198]["barrel"], "Start Barrel") << "held when the tap comes";
        bool probe = false, backHome = false;
        for (size_t i = 205; i < lines.size(); ++i) {
            if (lines[i]["barrel"] == "Probe Barrel") probe = true;
            if (lines[i]["barrel"] == "Start Barrel") backHome = true;
        }
        EXPECT_EQ(probe, c.caught);
        if (!c.caught) {
            EXPECT_TRUE(backHome) << "the ball passed and fell back home";
        }
    }
}

// ---------------------------------------------------------------- drawing a catch

namespace {

template <class T>
int indexOf(const std::vector<Renderer*>& order, const T* r) {
    auto it = std::find(order.begin(), order.end(), static_cast<const Renderer*>(r));
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

}  // namespace

TEST(CatchDrawing, TheHeldBallItsTrailAndTheAimLineDrawUnderTheBarrelsAndPlatforms) {
    World w(1);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    CharacterBall* ball = nullptr;
    Barrel* holder = nullptr;
    for (int i = 0; i < 400 && !holder; ++i) {
        w.Step();
        ball = CharacterBall::InstanceIn(w);
        holder = ball ? ball->CaughtBarrel() : nullptr;
    }
    ASSERT_TRUE(holder) << "the ball is caught in the start barrel";
    ASSERT_EQ(holder->gameObject().name(), "Start Barrel");

    // Still gliding in, and then held.
    for (const bool gliding : {true, false}) {
        SCOPED_TRACE(gliding ? "gliding in" : "held");
        ASSERT_EQ(holder->m_lerping, gliding);
        RenderSystem rs;
        const std::vector<Renderer*> order = rs.worldDrawOrder(w);
        // Everything that is the barrels' and platforms' body, and the ball's looks.
        std::vector<const Renderer*> bodies, ballParts;
        for (GameObject* root : w.roots()) {
            for (SpriteRenderer* s : root->GetComponentsInChildren<SpriteRenderer>()) {
                const std::string& art = s->sprite;
                if (art.rfind("barrel_", 0) == 0 || art.rfind("pad", 0) == 0) bodies.push_back(s);
            }
        }
        for (Renderer* r : ball->gameObject().GetComponentsInChildren<Renderer>(true))
            if (r->gameObject().name() != "Magnet") ballParts.push_back(r);
        const LineRenderer* aim = holder->PredictionVisual
                                      ? holder->PredictionVisual->GetComponent<LineRenderer>()
                                      : nullptr;
        ASSERT_TRUE(aim && aim->gameObject().activeInHierarchy()) << "the aim line shows";
        ASSERT_GE(bodies.size(), 4u) << "the start barrel, the pad barrel, the pads";
        ASSERT_GE(ballParts.size(), 4u) << "look, trail, boost fire, shield";

        // Compare draw keys rather than positions in the list: inactive parts (the boost fire,
        // the shield) are not listed now but draw in the same place when shown.
        const int layerDefault = rs.sortingLayerIndex("Default");
        auto before = [&](const Renderer* a, const Renderer* b) {
            const int la = rs.sortingLayerIndex(a->sortingLayerName);
            const int lb = rs.sortingLayerIndex(b->sortingLayerName);
            return la != lb ? la < lb : a->sortingOrder < b->sortingOrder;
        };
        for (const Renderer* body : bodies) {
            EXPECT_EQ(rs.sortingLayerIndex(body->sortingLayerName), layerDefault);
            for (const Renderer* part : ballParts)
                EXPECT_TRUE(before(part, body)) << part->gameObject().name() << " of the ball over "
                                                << body->gameObject().path();
            EXPECT_TRUE(before(aim, body)) << "the aim line over " << body->gameObject().path();
        }
        // And in this frame's list, the ball is drawn before the barrel that holds it.
        const Renderer* look = ball->gameObject().find("Visual/Look")->GetComponent<Renderer>();
        const Renderer* barrelLook = holder->m_visualChild->GetComponent<Renderer>();
        EXPECT_LT(indexOf(order, look), indexOf(order, barrelLook));

        for (int i = 0; i < 20 && gliding; ++i) w.Step();  // the glide is over
        if (gliding) continue;
        // On screen, the held ball does not show through the barrel.
        HeadlessCanvas canvas(w.screenWidth, w.screenHeight);
        ASSERT_TRUE(canvas.ok());
        const Camera* cam = Camera::main(w);
        const Vec2 at = cam->WorldToScreenPoint(ball->gameObject().position());
        auto centre = [&] {
            rs.Render(w, canvas.renderer());
            std::vector<Rgba8> px;
            for (int dy = -6; dy <= 6; dy += 3)
                for (int dx = -6; dx <= 6; dx += 3)
                    px.push_back(canvas.screenPixel(static_cast<int>(at.x) + dx,
                                                    static_cast<int>(at.y) + dy));
            return px;
        };
        const std::vector<Rgba8> shown = centre();
        GameObject* visual = ball->gameObject().find("Visual");
        visual->SetActive(false);
        const std::vector<Rgba8> hidden = centre();
        visual->SetActive(true);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), hidden.begin(), [](Rgba8 a, Rgba8 b) {
            return a.r == b.r && a.g == b.g && a.b == b.b;
        })) << "the ball shows in front of the barrel that holds it";
        for (int i = 0; i < 20; ++i) w.Step();  // the glide is over
    }
}
