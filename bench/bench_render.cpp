// One software-rendered 540 x 960 frame of a busy scene: 300 sprites, 20 lines
// and trails, 500 particles and 30 text labels (one of them changing every frame).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ProfileWindow.h"
#include "platform/World.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/render/TrailRenderer.h"

using namespace cc;

namespace {

namespace fs = std::filesystem;

// The game's art when it is there, else a few generated shapes.
ArtManifest benchArt() {
    ArtManifest real = ArtManifest::load(RenderSystem::defaultArtDir());
    if (real.size() >= 8) return real;
    // The process id keeps two runs at the same time from writing into one directory.
    fs::path dir = fs::temp_directory_path() / ("cc_bench_art_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ArtManifest m(dir.string());
    const char* colours[] = {"#e84a5f", "#2a9d8f", "#f4a261", "#264653", "#e9c46a", "#8ab17d"};
    for (int i = 0; i < 6; ++i) {
        std::string name = "shape" + std::to_string(i);
        // The unnamed stream closes at the end of this statement, so each file is complete before
        // its entry is added.
        std::ofstream(dir / (name + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
            << R"(<circle cx="50" cy="50" r="44" fill=")" << colours[i]
            << R"(" stroke="#222" stroke-width="6"/><rect x="30" y="20" width="40" height="30" )"
            << R"(fill="#fff" opacity="0.5"/></svg>)";
        m.add(name, {name + ".svg", {1, 1}, {0.5f, 0.5f}});
    }
    return m;
}

// Parts of the scene, to see where a frame's time goes.
enum Part : unsigned { kSprites = 1, kRibbons = 2, kParticles = 4, kText = 8, kAll = 15 };

// Builds the same world for every variant: the world's seed is fixed and all parts are made and
// stepped, so the random draws fall in the same order whichever parts are then switched off.
// `counter` points at the one label whose text the frame loop rewrites.
struct Scene {
    World world{11};
    std::vector<std::string> sprites;
    TextRenderer* counter = nullptr;

    Scene(const ArtManifest& art, unsigned parts) {
        for (auto& [name, s] : art.sprites())
            if (name.rfind("bg_", 0) != 0) sprites.push_back(name);
        // Sprites are picked by index below, so sorting ties each index to the same name whatever
        // order the manifest lists them in.
        std::sort(sprites.begin(), sprites.end());
        GameObject& cam = world.CreateObject("Main Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 0, -10});
        // Half the view's height: 17.78 units over 960 pixels is 54 pixels a unit, which makes the
        // 540 pixel width 10 units.
        cam.AddComponent<Camera>().orthographicSize = 8.888889f;

        Random& rnd = world.random();
        for (int i = 0; i < 300; ++i) {
            GameObject& o = world.CreateObject("Sprite");
            // Braces evaluate left to right, so x is drawn before y; plain call arguments would
            // leave that order open.
            o.setPosition({rnd.range(-5.f, 5.f), rnd.range(-8.8f, 8.8f), 0});
            if (i % 3 == 1) o.setRotation(rnd.range(0.f, 360.f));
            float s = rnd.range(0.6f, 1.6f);
            // Of each three sprites one is plain, one rotated and one mirrored by a negative x
            // scale: 100 of each.
            o.setLocalScale({i % 3 == 2 ? -s : s, s, 1});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.sprite = sprites[static_cast<size_t>(i) % sprites.size()];
            r.sortingOrder = i % 4;
        }
        for (int i = 0; i < 10; ++i) {
            GameObject& o = world.CreateObject("Line");
            auto& l = o.AddComponent<LineRenderer>();
            for (int k = 0; k < 16; ++k)
                l.positions.push_back(
                    {-4.f + k * 0.5f, -7.f + i * 1.5f + 0.8f * std::sin(k * 0.7f), 0});
            l.startWidth = 0.15f;
            l.endWidth = 0.05f;
            l.dashed = i % 2 == 0;
            l.startColor = {1, 1, 1, 0.9f};
            l.endColor = {1, 1, 1, 0.2f};
        }
        std::vector<GameObject*> movers;
        for (int i = 0; i < 10; ++i) {
            GameObject& o = world.CreateObject("Trail");
            auto& t = o.AddComponent<TrailRenderer>();
            t.time = 1.0f;
            t.minVertexDistance = 0.05f;
            movers.push_back(&o);
        }
        for (int i = 0; i < 5; ++i) {
            GameObject& o = world.CreateObject("Fx");
            o.setPosition({-3.f + i * 1.5f, 2, 0});
            auto& ps = o.AddComponent<ParticleSystem>();
            ps.emissionRate = 0;
            // One burst fills the system to maxParticles, with no emission after it; five systems
            // make the 500, and the lifetime far outlasts the 60 steps below, so none expire
            // before the timed frames.
            ps.bursts = {{0, 100}};
            ps.startLifetime = 1000;
            ps.startSpeed = FloatRange(0.5f, 3);
            ps.startSize = FloatRange(0.1f, 0.4f);
            ps.shape = ParticleShape::Circle;
            ps.maxParticles = 100;
            if (i % 2 == 1 && !sprites.empty())
                ps.sprite = sprites[static_cast<size_t>(i) % sprites.size()];
        }
        for (int i = 0; i < 30; ++i) {
            GameObject& o = world.CreateObject("Label");
            o.setPosition({rnd.range(-4.f, 4.f), rnd.range(-8.f, 8.f), 0});
            auto& t = o.AddComponent<TextRenderer>();
            t.text = "+" + std::to_string((i + 1) * 25);
            t.screenSpace = i % 2 == 0;
            t.anchoredPosition = {rnd.range(-200.f, 200.f), rnd.range(-400.f, 400.f)};
            t.fontSize = 28 + i;
            if (i == 0) counter = &t;
        }
        // A second of flight for the trails and particles.
        for (int f = 0; f < 60; ++f) {
            // Once placed, a trail moves 0.12 in x each step, more than its minVertexDistance of
            // 0.05, so no step falls under that threshold.
            for (size_t i = 0; i < movers.size(); ++i)
                movers[i]->setPosition(
                    {-4.f + f * 0.12f, -6.f + static_cast<float>(i) * 1.3f + std::sin(f * 0.2f + i),
                     0});
            world.Step();
        }
        // Same scene whatever is drawn: the other parts are only switched off.
        for (GameObject* o : world.roots()) {
            // Parts are matched by object name, so a new kind of object needs its name here. The
            // camera falls through to kAll, which shares a bit with each part: with kText, 15 & 8
            // = 8 keeps it, while a sprite's 1 & 8 = 0 switches it off.
            const std::string& n = o->name();
            unsigned part = n == "Sprite"                 ? kSprites
                            : n == "Line" || n == "Trail" ? kRibbons
                            : n == "Fx"                   ? kParticles
                            : n == "Label"                ? kText
                                                          : kAll;
            if (!(parts & part)) o->SetActive(false);
        }
    }
};

// Draws one warm-up frame, then times renders of a world that is no longer stepped: only the
// counter's text changes between frames, so simulation cost stays out of the result.
void renderFrames(benchmark::State& state, unsigned parts, int threads) {
    RenderSystem rs(benchArt());
    rs.setSoftwareThreads(threads);
    Scene scene(rs.art(), parts);
    HeadlessCanvas canvas(540, 960);
    if (!canvas.ok()) {
        state.SkipWithError(canvas.error().c_str());
        return;
    }
    rs.Render(scene.world, canvas.renderer());  // first frame rasterises the art
    SDL_RenderFlush(canvas.renderer());
    int rasterised = rs.textures().rasterisations();
    int frame = 0;
    CC_PROFILE_BEGIN();
    for (auto _ : state) {
        // A new number each time means this text can't be reused from the frame before; it keeps
        // four digits for the first 9000 frames. With labels switched off the pointer still holds,
        // since the object is inactive, not destroyed.
        scene.counter->text = std::to_string(1000 + frame++);
        rs.Render(scene.world, canvas.renderer());
        // SDL can queue draw calls, so without the flush the timing could miss drawing work.
        SDL_RenderFlush(canvas.renderer());
    }
    CC_PROFILE_END("BM_RenderFrame");
    // CC_BENCH_SHOT=DIR keeps a picture of each variant's frame (to compare renderers).
    if (const char* dir = std::getenv("CC_BENCH_SHOT"))
        canvas.savePng(std::string(dir) + "/render_parts" + std::to_string(parts) +
                       (threads > 0 ? "_threads" + std::to_string(threads) : std::string()) +
                       ".png");
    // Taken from the last frame alone, not summed over the run.
    state.counters["drawn"] = rs.lastFrame().drawn;
    state.counters["culled"] = rs.lastFrame().culled;
    state.counters["svgFirstFrame"] = rasterised;
    // Art made after the warm-up frame; zero when the timed frames needed no new rasterising.
    state.counters["svgDuringRun"] = rs.textures().rasterisations() - rasterised;
}

// Passes 0 threads, which also leaves the thread suffix off the name of a kept picture.
void BM_RenderFrame(benchmark::State& state) {
    renderFrames(state, static_cast<unsigned>(state.range(0)), 0);
}
// The whole frame, then each part alone.
BENCHMARK(BM_RenderFrame)
    ->Arg(kAll)
    ->Arg(kSprites)
    ->Arg(kRibbons)
    ->Arg(kParticles)
    ->Arg(kText)
    ->ArgName("parts")
    ->Unit(benchmark::kMillisecond);

// The whole frame with its bands made by that many threads (the default picks by the machine).
void BM_RenderFrameThreads(benchmark::State& state) {
    renderFrames(state, kAll, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RenderFrameThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond);

}  // namespace
