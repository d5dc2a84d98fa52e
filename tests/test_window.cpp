// The window front end without a display: frame captures (headless and from a
// window on SDL's offscreen driver), the scene view drawn letterboxed and at
// the output's pixel density, the debug overlay, the window's own keys and
// screenshot names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Collider2D.h"
#include "platform/InputScript.h"
#include "platform/World.h"
#include "platform/app/FrameCapture.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/render/Camera.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/sdl/SceneView.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

using namespace cc;

namespace {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "cc_window_XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
    const fs::path& path() const { return dir_; }

  private:
    fs::path dir_;
};

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height of a PNG file (0, 0 when it cannot be read).
std::pair<int, int> pngSize(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return {0, 0};
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

// A camera over a solid black background, one block in the middle (one world
// unit: 54 points across) and a score line at the top of the screen.
struct SmallScene {
    World world{5};
    GameObject* block = nullptr;
    SmallScene() {
        GameObject& cam = world.CreateObject("Main Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 0, -10});
        Camera& c = cam.AddComponent<Camera>();
        c.backgroundColor = {0, 0, 0, 1};
        block = &world.CreateObject("Block");
        block->AddComponent<SpriteRenderer>().sprite = "block_solid";
        GameObject& label = world.CreateObject("Score");
        auto& t = label.AddComponent<TextRenderer>();
        t.text = "888";
        t.screenSpace = true;
        t.fontSize = 40;
        t.color = {1, 1, 0, 1};
        t.anchor = {0.5f, 1};
        t.pivot = {0.5f, 1};
        t.anchoredPosition = {0, -20};
    }
};

bool isBlack(Rgba8 p) {
    return p.r < 8 && p.g < 8 && p.b < 8;
}

// Extent in pixels of what is not black along row y, and of lit yellow rows in the top part.
int litSpan(const HeadlessCanvas& c, int y, int x0, int x1) {
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
        if (!isBlack(c.pixel(x, y))) {
            if (first < 0) first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}
int yellowRows(const HeadlessCanvas& c, int x0, int x1, int y1) {
    int rows = 0;
    for (int y = 0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgba8 p = c.pixel(x, y);
            if (p.r > 180 && p.g > 180 && p.b < 80) {
                ++rows;
                break;
            }
        }
    return rows;
}

}  // namespace

// ---------------------------------------------------------------- frame capture

TEST(FrameCapture, HeadlessWritesTheChosenFrameOnceWithoutChangingTheWorld) {
    TempDir dir;
    SmallScene scene;
    World& w = scene.world;
    FrameCapture capture(dir / "shot.png", 2);
    const std::uint64_t before = w.stateHash();
    for (int frame = 0; frame <= 3; ++frame) {
        capture.afterFrame(w, frame, nullptr);
        EXPECT_EQ(capture.done(), frame >= 2) << "frame " << frame;
        if (frame == 1) {
            EXPECT_FALSE(fs::exists(dir / "shot.png"));
        }
    }
    EXPECT_FALSE(capture.failed()) << capture.error();
    EXPECT_EQ(pngSize(dir / "shot.png"), std::make_pair(540, 960));
    EXPECT_EQ(w.stateHash(), before) << "rendering must not touch the simulation";

    // Taken once: a later frame does not overwrite it.
    fs::remove(dir / "shot.png");
    capture.afterFrame(w, 3, nullptr);
    capture.finish(w, nullptr);
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

TEST(FrameCapture, TwoCapturesOfOneWorldAreByteIdentical) {
    TempDir dir;
    SmallScene scene;
    FrameCapture a(dir / "a.png", 0), b(dir / "b.png", 0);
    a.afterFrame(scene.world, 0, nullptr);
    b.afterFrame(scene.world, 0, nullptr);
    std::string pa = slurp(dir / "a.png");
    ASSERT_GT(pa.size(), 1000u);
    EXPECT_EQ(pa, slurp(dir / "b.png"));
    // The picture shows the scene: the block in the middle, black around it.
    SDL_Surface* s = IMG_Load((dir / "a.png").c_str());
    ASSERT_NE(s, nullptr);
    auto rgb = [&](int x, int y) {
        const auto* p =
            static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        return p[0] + p[1] + p[2];
    };
    EXPECT_GT(rgb(270, 480), 60);
    EXPECT_EQ(rgb(270, 700), 0);
    SDL_FreeSurface(s);
}

TEST(FrameCapture, LastFrameWaitsForTheEndAndAnUnreachedFrameIsTakenThere) {
    TempDir dir;
    SmallScene scene;
    FrameCapture last(dir / "last.png", FrameCapture::kLastFrame);
    FrameCapture late(dir / "late.png", 1000);
    for (int frame = 0; frame < 5; ++frame) {
        last.afterFrame(scene.world, frame, nullptr);
        late.afterFrame(scene.world, frame, nullptr);
        scene.world.Step();
    }
    EXPECT_FALSE(last.done());
    EXPECT_FALSE(late.done());
    last.finish(scene.world, nullptr);
    late.finish(scene.world, nullptr);
    EXPECT_TRUE(last.done() && late.done());
    EXPECT_EQ(pngSize(dir / "last.png"), std::make_pair(540, 960));
    EXPECT_EQ(pngSize(dir / "late.png"), std::make_pair(540, 960));
}

TEST(FrameCapture, PathsThatCannotBeWrittenGiveAMessage) {
    TempDir dir;
    fs::create_directories(dir.path() / "sub");
    SmallScene scene;
    struct Case {
        std::string path, mentions;
    };
    const Case cases[] = {{dir / "missing/shot.png", "no directory"},
                          {dir / "sub", "is a directory"},
                          {"", "no file name"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_NE(FrameCapture::checkPath(c.path), "");
        FrameCapture capture(c.path, 0);
        capture.afterFrame(scene.world, 0, nullptr);
        EXPECT_TRUE(capture.done());
        EXPECT_TRUE(capture.failed());
        EXPECT_NE(capture.error().find(c.mentions), std::string::npos) << capture.error();
    }
    EXPECT_EQ(FrameCapture::checkPath(dir / "fine.png"), "");
    EXPECT_EQ(FrameCapture::checkPath("relative.png"), "");
}

TEST(FrameCapture, ScreenshotNamesCarryTheTimeAndNeverOverwrite) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(screenshotFileName(t), "cannonclimb-20240305-070809.png");
    TempDir dir;
    std::string first = freeScreenshotPath(dir.path().string(), t);
    EXPECT_EQ(first, dir / "cannonclimb-20240305-070809.png");
    std::ofstream(first) << "x";
    EXPECT_EQ(freeScreenshotPath(dir.path().string(), t),
              dir / "cannonclimb-20240305-070809-2.png");
    EXPECT_EQ(freeScreenshotPath("", t), "cannonclimb-20240305-070809.png");
}

// ---------------------------------------------------------------- the scene view

TEST(SceneView, LetterboxesTheGameAndDrawsAtTheOutputsPixelDensity) {
    SceneView view;
    SmallScene scene;
    HeadlessCanvas one(540, 960), two(1080, 1920), wide(1000, 960);
    ASSERT_TRUE(one.ok() && two.ok() && wide.ok());

    view.draw(scene.world, one.renderer());
    int block1 = litSpan(one, 480, 0, 540), text1 = yellowRows(one, 0, 540, 200);
    view.draw(scene.world, two.renderer());
    int block2 = litSpan(two, 960, 0, 1080), text2 = yellowRows(two, 0, 1080, 400);
    EXPECT_EQ(scene.world.screenWidth, 540) << "the game keeps its screen in points";
    EXPECT_NEAR(block1, 54, 3);
    EXPECT_NEAR(block2, 2 * block1, 3) << "twice the pixels per point";
    ASSERT_GT(text1, 10) << "the score line is drawn";
    EXPECT_NEAR(text2, 2 * text1, 3) << "text rendered for the pixels it covers";

    // A wide window: the game in the middle, black bars either side.
    view.draw(scene.world, wide.renderer());
    EXPECT_EQ(view.gameRect().x, 230);
    EXPECT_EQ(view.gameRect().w, 540);
    EXPECT_NEAR(litSpan(wide, 480, 0, 1000), 54, 3);
    EXPECT_NEAR(wide.pixel(500, 480).r, one.pixel(270, 480).r, 8) << "block in the centre";
}

TEST(SceneView, DrawsTheWorldsScreenShapeLetterboxedAndLeavesTheWorldAlone) {
    struct Case {
        const char* what;
        int screenW, screenH;  // the world's screen, points
        int outW, outH;        // the renderer's output, pixels
        SDL_Rect game;         // where the game lands
    };
    const Case cases[] = {
        {"9:16", 540, 960, 540, 960, {0, 0, 540, 960}},
        {"narrow window", 540, 1188, 500, 1100, {0, 0, 500, 1100}},
        {"narrow window, twice the pixels", 540, 1188, 1000, 2200, {0, 0, 1000, 2200}},
        {"wide window: the 3:4 screen between bars", 540, 720, 1000, 700, {238, 0, 525, 700}},
        {"a 9:16 screen in a window not yet reshaped", 540, 960, 500, 1100, {0, 106, 500, 889}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneView view;
        SmallScene scene;
        scene.world.screenWidth = c.screenW;
        scene.world.screenHeight = c.screenH;
        const std::uint64_t before = scene.world.stateHash();
        HeadlessCanvas canvas(c.outW, c.outH);
        ASSERT_TRUE(canvas.ok());
        view.draw(scene.world, canvas.renderer());
        SDL_Rect g = view.gameRect();
        EXPECT_EQ(g.x, c.game.x);
        EXPECT_EQ(g.y, c.game.y);
        EXPECT_NEAR(g.w, c.game.w, 1);
        EXPECT_NEAR(g.h, c.game.h, 1);
        EXPECT_EQ(view.area().width, c.screenW);
        EXPECT_EQ(view.area().height, c.screenH);
        EXPECT_EQ(scene.world.screenWidth, c.screenW) << "drawing leaves the screen size alone";
        EXPECT_EQ(scene.world.screenHeight, c.screenH);
        EXPECT_EQ(scene.world.stateHash(), before);
        // The block (one unit at the centre of the camera) sits at the centre of the game.
        EXPECT_FALSE(isBlack(canvas.pixel(g.x + g.w / 2, g.y + g.h / 2)));
        if (g.x > 0) {
            EXPECT_TRUE(isBlack(canvas.pixel(g.x / 2, c.outH / 2))) << "side bar";
        }
        if (g.y > 0) {
            EXPECT_TRUE(isBlack(canvas.pixel(c.outW / 2, g.y / 2))) << "top bar";
        }
    }
}

TEST(SceneView, OverlayShowsTheCollidersOverTheArtUntilToggledOff) {
    SceneView view;
    SmallScene scene;
    GameObject& wall = scene.world.CreateObject("Wall");
    wall.setTag("Wall");
    wall.setPosition({3, 0});
    wall.AddComponent<BoxCollider2D>().size = {1, 4};
    HeadlessCanvas canvas(540, 960);
    ASSERT_TRUE(canvas.ok());
    const Vec2 wallPx{270 + 3 * 54, 480};
    Color wallColor = ShapeRenderer::tagColor("Wall");
    auto showsWall = [&] {
        Rgba8 p = canvas.pixel(static_cast<int>(wallPx.x), static_cast<int>(wallPx.y));
        return std::abs(p.r - static_cast<int>(wallColor.r * 255)) < 4 &&
               std::abs(p.g - static_cast<int>(wallColor.g * 255)) < 4;
    };
    EXPECT_FALSE(view.overlay());
    view.draw(scene.world, canvas.renderer());
    EXPECT_FALSE(showsWall());
    Rgba8 art = canvas.pixel(270, 480);

    view.toggleOverlay();
    view.draw(scene.world, canvas.renderer());
    EXPECT_TRUE(showsWall());
    view.toggleOverlay();
    view.draw(scene.world, canvas.renderer());
    EXPECT_FALSE(showsWall());
    EXPECT_EQ(canvas.pixel(270, 480), art) << "the art is unchanged under the overlay";
}

// ---------------------------------------------------------------- the window

TEST(SdlWindow, KeysOfTheWindowItself) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool down, repeat;
        bool fullscreen;
        WindowCommand want;
    };
    const Case cases[] = {
        {SDLK_F3, 0, true, false, false, WindowCommand::ToggleOverlay},
        {SDLK_F11, 0, true, false, false, WindowCommand::ToggleFullscreen},
        {SDLK_F11, 0, true, false, true, WindowCommand::ToggleFullscreen},
        {SDLK_RETURN, KMOD_LALT, true, false, false, WindowCommand::ToggleFullscreen},
        {SDLK_KP_ENTER, KMOD_RALT, true, false, false, WindowCommand::ToggleFullscreen},
        {SDLK_F12, 0, true, false, false, WindowCommand::Screenshot},
        {SDLK_RETURN, 0, true, false, false, WindowCommand::None},
        {SDLK_F11, 0, true, true, false, WindowCommand::None},    // held down: once
        {SDLK_F11, 0, false, false, false, WindowCommand::None},  // release
        {SDLK_SPACE, 0, true, false, false, WindowCommand::None},
        // Escape leaves fullscreen first; in a window it is the game's back input.
        {SDLK_ESCAPE, 0, true, false, true, WindowCommand::LeaveFullscreen},
        {SDLK_ESCAPE, 0, true, false, false, WindowCommand::None},
        {SDLK_ESCAPE, 0, true, true, true, WindowCommand::None},
        {SDLK_ESCAPE, 0, false, false, true, WindowCommand::None},
    };
    for (const Case& c : cases) {
        SDL_KeyboardEvent k{};
        k.type = c.down ? SDL_KEYDOWN : SDL_KEYUP;
        k.repeat = c.repeat;
        k.keysym.sym = c.key;
        k.keysym.mod = c.mod;
        EXPECT_EQ(windowCommandFor(k, c.fullscreen), c.want)
            << SDL_GetKeyName(c.key) << " mod " << c.mod << " fullscreen " << c.fullscreen;
    }
}

TEST(SdlWindow, EscapeInAWindowReachesTheGameAsItsBackKey) {
    // What the window does not keep for itself goes to the game: Escape (and a device's back
    // key) arrive as Key::Escape, which the pause menu reads.
    SdlInput input(540, 960);
    for (SDL_Keycode code : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SCOPED_TRACE(SDL_GetKeyName(code));
        std::vector<InputEvent> out;
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.type = SDL_KEYDOWN;
        ev.key.keysym.sym = code;
        ASSERT_EQ(windowCommandFor(ev.key, false), WindowCommand::None);
        input.translate(ev, out);
        ev.type = ev.key.type = SDL_KEYUP;
        input.translate(ev, out);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].type, InputEvent::Type::KeyDown);
        EXPECT_EQ(out[0].key, Key::Escape);
        World w;
        w.input().apply(out[0]);
        EXPECT_TRUE(w.input().GetKeyDown(Key::Escape));
    }
}

namespace {
// SDL's offscreen video driver with the software renderer, for as long as it lives.
struct OffscreenVideo {
    OffscreenVideo() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    ~OffscreenVideo() {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
};

// A picture of the game area alone: 9:16 (the window shrinks on a short display).
void expectGameArea(std::pair<int, int> size) {
    EXPECT_GT(size.second, 200);
    EXPECT_NEAR(size.first * 16.0 / 9.0, size.second, 3.0) << size.first << " x " << size.second;
}
}  // namespace

// The real window loop on SDL's offscreen video driver: a few frames, the
// chosen one captured between drawing and presenting, the last at close.
TEST(SdlWindow, CapturesFramesFromTheWindowRenderer) {
#ifdef CC_SANITIZE_BUILD
    // The offscreen video driver loads and unloads the system's GL libraries, whose allocations
    // the leak checker then reports without a module name. The plain build runs this test.
    GTEST_SKIP() << "the offscreen video driver's GL libraries leak under the leak checker";
#endif
    TempDir dir;
    OffscreenVideo video;
    Options o;
    o.frames = 4;
    o.dataDir = dir / "data";
    fs::create_directories(o.dataDir);
    std::ostringstream out, err;
    {
        Session session(o, out, err);
        SdlWindow window;
        if (!window.open(out, err)) GTEST_SKIP() << "no offscreen video driver: " << err.str();
        FrameCapture atTwo(dir / "two.png", 2);
        window.setCapture(&atTwo);
        window.run(session);
        EXPECT_TRUE(atTwo.done());
        EXPECT_FALSE(atTwo.failed()) << atTwo.error();
        EXPECT_EQ(session.loop().framesRun(), 4);
        expectGameArea(pngSize(dir / "two.png"));
    }
    {
        Session session(o, out, err);
        SdlWindow window;
        ASSERT_TRUE(window.open(out, err)) << err.str();
        FrameCapture last(dir / "last.png", FrameCapture::kLastFrame);
        window.setCapture(&last);
        window.run(session);
        EXPECT_TRUE(last.done());
        expectGameArea(pngSize(dir / "last.png"));
    }
}

// A window made narrow and then wide while it runs: the game area takes each shape (within the
// portrait range), the recording holds the shapes, and the run replays headless to the same state.
TEST(SdlWindow, TheGameAreaFollowsTheWindowsShapeAndTheRunReplaysHeadless) {
#ifdef CC_SANITIZE_BUILD
    GTEST_SKIP() << "the offscreen video driver's GL libraries leak under the leak checker";
#endif
    TempDir dir;
    OffscreenVideo video;
    Options o;
    o.frames = 24;
    o.autoplay = true;
    o.recordFile = dir / "rec.jsonl";
    o.dataDir = dir / "window";
    fs::create_directories(o.dataDir);
    std::ostringstream out, err;
    std::uint64_t windowHash = 0;
    int resizedAt = -1;
    {
        Session session(o, out, err);
        SdlWindow window;
        if (!window.open(out, err)) GTEST_SKIP() << "no offscreen video driver: " << err.str();
        SDL_SetWindowSize(window.handle(), 500, 1100);
        // Two pictures from one window: the narrow one at frame 2, the wide one at the close.
        FrameCapture first(dir / "narrow.png", 2), last(dir / "wide.png", FrameCapture::kLastFrame);
        window.setCapture(&first);
        window.setFrameObserver([&](int framesRun) {
            if (framesRun == 2) {
                EXPECT_EQ(session.world().screenHeight, 1188) << "540 x 1188 fills 500 x 1100";
            }
            if (framesRun == 6) {
                SDL_SetWindowSize(window.handle(), 1000, 700);
                resizedAt = framesRun;
            }
            if (first.done()) window.setCapture(&last);
        });
        window.run(session);
        EXPECT_EQ(session.loop().framesRun(), 24);
        EXPECT_EQ(session.world().screenWidth, 540);
        EXPECT_EQ(session.world().screenHeight, 720) << "3:4, the widest shape";
        windowHash = session.world().stateHash();
        EXPECT_EQ(session.finish(), 0) << err.str();
    }
    ASSERT_EQ(resizedAt, 6);
    EXPECT_EQ(pngSize(dir / "narrow.png"), std::make_pair(500, 1100)) << "no bars";
    EXPECT_EQ(pngSize(dir / "wide.png"), std::make_pair(525, 700)) << "the area between bars";

    // The recording starts with the window's screen and holds the change.
    std::vector<InputEvent> screens;
    for (const InputEvent& e : loadInputScript(dir / "rec.jsonl"))
        if (e.type == InputEvent::Type::Screen) screens.push_back(e);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, 0);
    EXPECT_EQ(std::make_pair(screens[0].width, screens[0].height), std::make_pair(540, 1188));
    EXPECT_GE(screens[1].frame, 6);
    EXPECT_LT(screens[1].frame, 12);
    EXPECT_EQ(std::make_pair(screens[1].width, screens[1].height), std::make_pair(540, 720));

    // Headless, without the built-in player: the same state.
    Options replay;
    replay.frames = 24;
    replay.inputFile = dir / "rec.jsonl";
    replay.dataDir = dir / "replay";
    fs::create_directories(replay.dataDir);
    Session headless(replay, out, err);
    for (int i = 0; i < 24; ++i) headless.stepFrame();
    EXPECT_EQ(headless.world().screenHeight, 720);
    EXPECT_EQ(headless.world().stateHash(), windowHash);
}

// Replaying a script in the window: the script's screen stands, whatever the window's shape, and
// the window letterboxes it.
TEST(SdlWindow, AScriptsScreenStandsInAWindowOfAnotherShape) {
#ifdef CC_SANITIZE_BUILD
    GTEST_SKIP() << "the offscreen video driver's GL libraries leak under the leak checker";
#endif
    TempDir dir;
    {
        std::ofstream f(dir / "narrow.jsonl", std::ios::binary);
        f << inputScriptHeader() << "\n"
          << R"({"f": 0, "e": "screen", "w": 540, "h": 1188})"
          << "\n";
    }
    OffscreenVideo video;
    Options o;
    o.frames = 6;
    o.inputFile = dir / "narrow.jsonl";
    o.recordFile = dir / "rec.jsonl";
    o.dataDir = dir / "data";
    fs::create_directories(o.dataDir);
    std::ostringstream out, err;
    {
        Session session(o, out, err);
        SdlWindow window;
        if (!window.open(out, err)) GTEST_SKIP() << "no offscreen video driver: " << err.str();
        SDL_SetWindowSize(window.handle(), 1000, 700);
        FrameCapture last(dir / "last.png", FrameCapture::kLastFrame);
        window.setCapture(&last);
        window.run(session);
        EXPECT_EQ(session.world().screenHeight, 1188);
        EXPECT_EQ(session.finish(), 0) << err.str();
    }
    // 540 x 1188 letterboxed into 1000 x 700: 318 x 700 between wide bars.
    EXPECT_EQ(pngSize(dir / "last.png"), std::make_pair(318, 700));
    std::vector<InputEvent> recorded = loadInputScript(dir / "rec.jsonl");
    ASSERT_EQ(recorded.size(), 1u) << "the window adds no screen of its own";
    EXPECT_EQ(recorded[0].height, 1188);
}
