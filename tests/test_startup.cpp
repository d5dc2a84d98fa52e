// Start-up: the window shows nothing of the world before its first complete frame (the ball
// placed, both side walls and both backdrop layers covering the view), and what it presents
// before that is the sky's colour, not black.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/sdl/SdlWindow.h"
#include "run/Background.h"
#include "run/CacheDepot.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

// Whether [low, high] is covered by the spans without a gap.
bool covers(std::vector<std::pair<float, float>> spans, float low, float high) {
    std::sort(spans.begin(), spans.end());
    float reached = low;
    for (const auto& [bottom, top] : spans) {
        if (bottom > reached + 1e-3f) break;
        reached = std::max(reached, top);
    }
    return reached >= high - 1e-3f;
}

// What the view still lacks ("" when the world is complete): the ball, a side wall from the
// bottom of the view to its top, a backdrop layer over the whole view.
std::string missing(World& w) {
    if (!CharacterBall::InstanceIn(w)) return "the ball";
    const Camera* cam = Camera::main(w);
    if (!cam) return "the camera";
    Vec2 lo, hi;
    cam->viewBounds(lo, hi);
    for (float side : {-4.5f, 4.5f}) {
        std::vector<std::pair<float, float>> spans;
        for (GameObject* root : w.roots())
            for (BoxCollider2D* box : root->GetComponentsInChildren<BoxCollider2D>())
                if (box->gameObject().compareTag("Wall") &&
                    std::fabs(box->gameObject().position().x - side) < 1e-3f) {
                    const float y = box->gameObject().position().y;
                    const float half = 0.5f * box->size.y * box->gameObject().lossyScale().y;
                    spans.emplace_back(y - half, y + half);
                }
        if (!covers(spans, lo.y, hi.y)) return side < 0 ? "the left wall" : "the right wall";
    }
    for (const char* key : {"Backdrop Far", "Backdrop Near"}) {
        const CacheDepot* depot = CacheDepot::InstanceIn(w);
        const CacheDepot::CachedItems* list = depot ? depot->GetCachedItemList(key) : nullptr;
        if (!list) return key;
        std::vector<std::pair<float, float>> spans;
        for (GameObject* o : list->Instances())
            if (o->activeSelf())
                spans.emplace_back(o->position().y,
                                   o->position().y + o->GetComponent<Background>()->m_height);
        if (!covers(spans, lo.y, hi.y)) return key;
    }
    return "";
}

}  // namespace

TEST(StartupGate, OpensOnTheFirstFrameThatShowsTheWholeWorld) {
    World w(1);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    GameSetup::StartupGate gate;
    int frame = 0;
    bool incompleteSeen = false;
    while (!gate.Update(w) && frame < GameSetup::StartupGate::kMaxFrames) {
        incompleteSeen = incompleteSeen || !missing(w).empty();
        w.Step();
        ++frame;
    }
    ASSERT_TRUE(gate.open());
    EXPECT_LT(frame, 60) << "the start-up takes about a third of a second";
    EXPECT_TRUE(incompleteSeen) << "the frames kept back were half built";
    EXPECT_EQ(missing(w), "") << "at frame " << frame;
    // Before the first shot nothing more comes in: the same world, frame after frame.
    for (int i = 0; i < 60; ++i) {
        w.Step();
        ASSERT_EQ(missing(w), "") << "at frame " << frame + 1 + i;
        ASSERT_TRUE(gate.Update(w));
    }
}

TEST(StartupGate, AWorldWithoutARunIsShownAtOnce) {
    World w;
    GameSetup::StartupGate gate;
    EXPECT_TRUE(gate.Update(w));
}

TEST(StartupWindow, NothingIsPresentedBeforeTheFirstCompleteFrameButTheSky) {
#ifdef CC_SANITIZE_BUILD
    GTEST_SKIP() << "the offscreen video driver's GL libraries leak under the leak checker";
#endif
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const fs::path dir = fs::temp_directory_path() / ("cc_startup_" + std::to_string(getpid()));
    fs::create_directories(dir / "data");
    Options o;
    o.frames = 60;
    o.dataDir = (dir / "data").string();
    o.skipTitle = true;  // a run from the start: its first frame must show the whole world
    std::ostringstream out, err;
    {
        Session session(o, out, err);
        SdlWindow window;
        if (!window.open(out, err)) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
            GTEST_SKIP() << "no offscreen video driver: " << err.str();
        }
        const SDL_Color sky = DrawContext::toSdl(Camera::main(session.world())->backgroundColor);
        int presents = 0, firstShown = -1;
        std::string whatLacked;
        window.setPresentObserver([&](SDL_Renderer* r, int framesRun, bool worldShown) {
            ++presents;
            if (worldShown) {
                if (firstShown < 0) {
                    firstShown = framesRun;
                    whatLacked = missing(session.world());
                }
                return;
            }
            ASSERT_LT(firstShown, 0) << "the world, once shown, stays shown";
            // A plain frame: the game area in the sky's colour, nowhere black.
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(r, &w, &h);
            for (SDL_Point p :
                 {SDL_Point{w / 2, h / 2}, SDL_Point{2, 2}, SDL_Point{w - 3, h - 3}}) {
                Uint32 px = 0;
                SDL_Rect one{p.x, p.y, 1, 1};
                ASSERT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGB888, &px, 4), 0);
                EXPECT_EQ(px & 0xffffff,
                          (Uint32{sky.r} << 16) | (Uint32{sky.g} << 8) | Uint32{sky.b})
                    << "frame " << framesRun << " at " << p.x << "," << p.y;
            }
        });
        window.run(session);
        EXPECT_GT(presents, 1);
        ASSERT_GE(firstShown, 0) << "the world came up within " << o.frames.value() << " frames";
        EXPECT_EQ(whatLacked, "") << "the first frame shown lacked it";
        session.finish();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
