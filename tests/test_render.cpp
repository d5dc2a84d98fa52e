// The renderer: camera conversions, draw order, headless determinism and what
// lands on screen (pixels read back from a software canvas).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/UiImage.h"

using namespace cc;

namespace {

namespace fs = std::filesystem;

// A throwaway art folder: solid squares in a few colours and one broken entry.
struct TestArt {
    fs::path dir;
    TestArt() {
        dir = fs::temp_directory_path() / ("cc_render_art_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        square("red", "#ff0000");
        square("green", "#00ff00");
        square("blue", "#0000ff");
        // Left half red, right half green, a blue band along the top: shows turns and mirrors.
        std::ofstream(dir / "arrow.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">)"
            << R"(<rect x="0" y="0" width="32" height="64" fill="#ff0000"/>)"
            << R"(<rect x="32" y="0" width="32" height="64" fill="#00ff00"/>)"
            << R"(<rect x="0" y="0" width="64" height="16" fill="#0000ff"/></svg>)";
        std::ofstream(dir / "art.json") << R"({"sprites": {
            "red": {"file": "red.svg", "size": [1, 1]},
            "green": {"file": "green.svg", "size": [1, 1]},
            "blue": {"file": "blue.svg", "size": [2, 1], "pivot": [0, 0]},
            "arrow": {"file": "arrow.svg", "size": [1, 1]},
            "gone": {"file": "no_such_file.svg", "size": [1, 1]}}})";
    }
    ~TestArt() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void square(const std::string& name, const std::string& fill) {
        std::ofstream(dir / (name + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">)"
            << R"(<rect x="0" y="0" width="64" height="64" fill=")" << fill << R"("/></svg>)";
    }
};

const TestArt& art() {
    static TestArt a;
    return a;
}

Camera& addCamera(World& w, Vec3 pos = {0, 0, -10}, float size = 8.888889f) {
    GameObject& o = w.CreateObject("Main Camera");
    o.setTag("MainCamera");
    o.setPosition(pos);
    Camera& c = o.AddComponent<Camera>();
    c.orthographicSize = size;
    c.backgroundColor = {0, 0, 0, 1};
    return c;
}

SpriteRenderer& addSprite(World& w, const std::string& sprite, Vec3 pos,
                          GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(sprite, parent);
    o.setPosition(pos);
    SpriteRenderer& s = o.AddComponent<SpriteRenderer>();
    s.sprite = sprite;
    return s;
}

bool near(Rgba8 p, int r, int g, int b, int tol = 8) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

std::string hex(Rgba8 p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", p.r, p.g, p.b);
    return buf;
}

class RenderFixture : public ::testing::Test {
  protected:
    RenderSystem rs{art().dir.string()};
    HeadlessCanvas canvas{540, 960};
    World w;
    void SetUp() override { ASSERT_TRUE(canvas.ok()) << canvas.error(); }
    void render() { rs.Render(w, canvas.renderer()); }
    // Pixel at a screen point (origin bottom-left).
    Rgba8 at(Vec2 screen) {
        return canvas.screenPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
};

}  // namespace

// ---------------------------------------------------------------- camera

TEST(RenderCamera, WorldToScreenAndBack) {
    struct Case {
        Vec3 cam;
        float size;
        int sw, sh;
        Vec3 world;
        Vec2 screen;
    };
    // 540 x 960 at size 8.888889: 54 pixels per unit.
    const Case cases[] = {
        {{0, 0, -10}, 8.888889f, 540, 960, {0, 0}, {270, 480}},
        {{0, 0, -10}, 8.888889f, 540, 960, {5, 8.888889f}, {540, 960}},
        {{0, 0, -10}, 8.888889f, 540, 960, {-5, -8.888889f}, {0, 0}},
        {{3, 10, -10}, 8.888889f, 540, 960, {3, 10}, {270, 480}},
        {{3, 10, -10}, 8.888889f, 540, 960, {4, 9}, {324, 426}},
        {{3, 10, -10}, 4.f, 540, 960, {4, 9}, {390, 360}},        // 120 px per unit
        {{0, 0, -10}, 4.f, 300, 400, {1, 2}, {200, 300}},         // 50 px per unit
        {{-2, 1, 0}, 2.5f, 540, 960, {-2.5f, 0.5f}, {174, 384}},  // 192 px per unit
    };
    for (const Case& c : cases) {
        World w;
        w.screenWidth = c.sw;
        w.screenHeight = c.sh;
        Camera& cam = addCamera(w, c.cam, c.size);
        Vec2 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << "camera at " << c.cam.x << "," << c.cam.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << "camera at " << c.cam.x << "," << c.cam.y;
        Vec3 back = cam.ScreenToWorldPoint(Vec3{s.x, s.y, 10});
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
        EXPECT_NEAR(back.z, c.cam.z + 10, 1e-5f);
        Ray ray = cam.ScreenPointToRay(s);
        EXPECT_NEAR(ray.origin.x, c.world.x, 1e-4f);
        EXPECT_NEAR(ray.origin.y, c.world.y, 1e-4f);
        EXPECT_EQ(ray.direction, (Vec3{0, 0, 1}));
        EXPECT_NEAR(cam.aspect(), static_cast<float>(c.sw) / c.sh, 1e-6f);
    }
}

TEST(RenderCamera, RotatedCameraTurnsTheView) {
    World w;
    Camera& cam = addCamera(w, {0, 0, -10}, 8.888889f);
    cam.gameObject().setRotation(90);  // the camera's up now points to world -x
    Vec2 s = cam.WorldToScreenPoint(Vec3{-1, 0, 0});
    EXPECT_NEAR(s.x, 270, 1e-3f);
    EXPECT_NEAR(s.y, 480 + 54, 1e-3f);
    Vec3 back = cam.ScreenToWorldPoint(Vec3{s.x, s.y, 0});
    EXPECT_NEAR(back.x, -1, 1e-4f);
    EXPECT_NEAR(back.y, 0, 1e-4f);
}

TEST(RenderCamera, MainIsTheFirstEnabledTaggedCamera) {
    World w;
    EXPECT_EQ(Camera::main(w), nullptr);
    GameObject& other = w.CreateObject("Skybox Camera");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(w), nullptr);
    Camera& a = addCamera(w);
    Camera& b = addCamera(w);
    EXPECT_EQ(Camera::main(w), &a);
    a.setEnabled(false);
    EXPECT_EQ(Camera::main(w), &b);
    b.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(w), nullptr);
    a.setEnabled(true);
    EXPECT_EQ(Camera::main(w), &a);
    w.DestroyImmediate(a.gameObject());
    EXPECT_EQ(Camera::main(w), nullptr);
}

// ---------------------------------------------------------------- draw order

TEST(RenderOrder, SortKeysCompareLayerThenOrderThenFartherThenCreation) {
    struct Case {
        DrawKey a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {{0, 9, 0, 9}, {1, 0, 0, 0}, true},  // a lower layer wins over everything
        {{2, 0, 0, 0}, {1, 5, 5, 5}, false},
        {{1, -1, 0, 9}, {1, 0, 0, 0}, true},  // then the sorting order
        {{1, 3, -5, 0}, {1, 2, 5, 9}, false},
        {{1, 0, 5, 9}, {1, 0, 1, 0}, true},  // then farther (larger z) first
        {{1, 0, -1, 0}, {1, 0, 0, 9}, false},
        {{1, 0, 0, 3}, {1, 0, 0, 4}, true},   // then creation order
        {{1, 0, 0, 4}, {1, 0, 0, 4}, false},  // never before itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawsBefore(c.a, c.b), c.aFirst)
            << c.a.layer << "/" << c.a.order << "/" << c.a.z << "/" << c.a.creation << " vs "
            << c.b.layer << "/" << c.b.order << "/" << c.b.z << "/" << c.b.creation;
    }
}

TEST_F(RenderFixture, DrawOrderFollowsLayersOrdersDepthAndCreation) {
    addCamera(w);
    auto& fg = addSprite(w, "red", {0, 0, 0});
    fg.sortingLayerName = "Foreground";
    auto& farDefault = addSprite(w, "red", {0, 0, 5});
    auto& nearDefault = addSprite(w, "red", {0, 0, -5});
    auto& ordered = addSprite(w, "red", {0, 0, 9});
    ordered.sortingOrder = 1;
    auto& sky = addSprite(w, "red", {0, 0, 0});
    sky.sortingLayerName = "Skybox";
    auto& first = addSprite(w, "red", {0, 0, 0});
    auto& second = addSprite(w, "red", {0, 0, 0});
    auto& hidden = addSprite(w, "red", {0, 0, 0});
    hidden.gameObject().SetActive(false);
    auto& off = addSprite(w, "red", {0, 0, 0});
    off.setEnabled(false);

    std::vector<Renderer*> expected{&sky,         &farDefault, &first, &second,
                                    &nearDefault, &ordered,    &fg};
    EXPECT_EQ(rs.worldDrawOrder(w), expected);

    // And on screen: the later of two overlapping sprites is the one seen.
    fg.setEnabled(false);
    ordered.setEnabled(false);
    nearDefault.sprite = "green";
    render();
    EXPECT_TRUE(near(canvas.pixel(270, 480), 0, 255, 0)) << hex(canvas.pixel(270, 480));
}

TEST_F(RenderFixture, CamerasDrawInDepthOrderAndOnlyTheirLayers) {
    Camera& main = addCamera(w);
    main.depth = 0;
    main.clearFlags = CameraClearFlags::Depth;
    main.excludedLayers = {"Skybox"};
    GameObject& skyObj = w.CreateObject("Skybox Camera");
    skyObj.setPosition({100, 0, -10});
    Camera& skyCam = skyObj.AddComponent<Camera>();
    skyCam.depth = -1;
    skyCam.backgroundColor = {0, 0, 1, 1};
    skyCam.cullingLayers = {"Skybox"};
    auto& sky = addSprite(w, "green", {100, 0, 0});
    sky.sortingLayerName = "Skybox";
    auto& skyAtOrigin = addSprite(w, "green", {-3, 0, 0});  // only the main camera looks there
    skyAtOrigin.sortingLayerName = "Skybox";
    addSprite(w, "red", {2, 0, 0});
    addSprite(w, "red", {98, 0, 0});  // the skybox camera skips the Default layer

    EXPECT_EQ(rs.cameras(w), (std::vector<Camera*>{&skyCam, &main}));
    render();
    EXPECT_EQ(rs.lastFrame().cameras, 2);
    EXPECT_TRUE(near(canvas.pixel(270, 480), 0, 255, 0)) << hex(canvas.pixel(270, 480));
    EXPECT_TRUE(near(canvas.pixel(270 + 108, 480), 255, 0, 0)) << hex(canvas.pixel(378, 480));
    EXPECT_TRUE(near(canvas.pixel(270 - 162, 480), 0, 0, 255)) << hex(canvas.pixel(108, 480));
    EXPECT_TRUE(near(canvas.pixel(270 - 108, 480), 0, 0, 255)) << hex(canvas.pixel(162, 480));
    EXPECT_TRUE(near(canvas.pixel(10, 10), 0, 0, 255));
}

// ---------------------------------------------------------------- pixels

TEST_F(RenderFixture, SpriteLandsWhereTheCameraSays) {
    Camera& cam = addCamera(w, {1, 2, -10}, 5);  // 96 px per unit
    auto& s = addSprite(w, "red", {3, 4, 0});
    auto& wide = addSprite(w, "blue", {-1, -1, 0});  // 2 x 1 with its pivot at the bottom-left
    render();
    Vec2 c = cam.WorldToScreenPoint(s.gameObject().position());
    EXPECT_TRUE(near(at(c), 255, 0, 0)) << hex(at(c));
    EXPECT_TRUE(near(at(c + Vec2{40, 40}), 255, 0, 0));  // inside the 96 px square
    EXPECT_TRUE(near(at(c + Vec2{56, 0}), 0, 0, 0));     // just outside
    Vec2 b = cam.WorldToScreenPoint(wide.gameObject().position());
    EXPECT_TRUE(near(at(b + Vec2{180, 80}), 0, 0, 255)) << hex(at(b + Vec2{180, 80}));
    EXPECT_TRUE(near(at(b + Vec2{-10, 10}), 0, 0, 0));

    // Rotated by 45 degrees the square's corners are empty and its tips reach farther.
    s.gameObject().setRotation(45);
    render();
    EXPECT_TRUE(near(at(c), 255, 0, 0));
    EXPECT_TRUE(near(at(c + Vec2{44, 44}), 0, 0, 0)) << hex(at(c + Vec2{44, 44}));
    EXPECT_TRUE(near(at(c + Vec2{62, 0}), 255, 0, 0)) << hex(at(c + Vec2{62, 0}));

    // A mirrored parent mirrors the pivot: the wide sprite now extends to the left.
    GameObject& mirror = w.CreateObject("Mirror");
    mirror.setLocalScale({-1, 1, 1});
    wide.gameObject().SetParent(&mirror, false);
    wide.gameObject().setLocalPosition({1, -1, 0});
    render();
    EXPECT_TRUE(near(at(b + Vec2{-20, 10}), 0, 0, 255)) << hex(at(b + Vec2{-20, 10}));
    EXPECT_TRUE(near(at(b + Vec2{20, 10}), 0, 0, 0)) << hex(at(b + Vec2{20, 10}));
}

TEST_F(RenderFixture, TurnsAndMirrorsMatchOnBothSpritePaths) {
    Camera& cam = addCamera(w);
    auto& s = addSprite(w, "arrow", {0.5f, -1, 0});
    GameObject& o = s.gameObject();
    struct Case {
        float rotation, scaleX;
        bool flipX, flipY;
    };
    const Case cases[] = {{0, 1, false, false},   {30, 1, false, false},  {90, 1, false, false},
                          {200, 1, false, false}, {0, -1, false, false},  {30, -1, false, false},
                          {0, 1, true, false},    {-60, -1, true, false}, {0, 1, false, true},
                          {135, 1, true, true}};
    // The colour of the sprite at a local point.
    auto expected = [](const Case& c, Vec2 local) {
        float u = local.x + 0.5f, up = local.y + 0.5f;
        if (c.flipX) u = 1 - u;
        if (c.flipY) up = 1 - up;
        if (up > 0.75f) return Rgba8{0, 0, 255, 255};
        return u < 0.5f ? Rgba8{255, 0, 0, 255} : Rgba8{0, 255, 0, 255};
    };
    const Vec2 probes[] = {{-0.25f, -0.1f}, {0.25f, -0.1f}, {0.15f, 0.4f}, {-0.15f, -0.4f}};
    for (auto path :
         {RenderSystem::SpritePath::PrePosed, RenderSystem::SpritePath::RendererTurns}) {
        rs.setSpritePath(path);
        for (const Case& c : cases) {
            o.setRotation(c.rotation);
            o.setLocalScale({3 * c.scaleX, 3, 1});
            s.flipX = c.flipX;
            s.flipY = c.flipY;
            render();
            for (Vec2 p : probes) {
                Rgba8 want = expected(c, p);
                Rgba8 got = at(cam.WorldToScreenPoint(o.transformPoint(p)));
                EXPECT_TRUE(near(got, want.r, want.g, want.b, 40))
                    << "path " << static_cast<int>(path) << " rotation " << c.rotation << " scale "
                    << c.scaleX << " flips " << c.flipX << c.flipY << " probe " << p.x << "," << p.y
                    << ": " << hex(got);
            }
        }
    }
}

TEST_F(RenderFixture, TintAndMaterialColourMultiply) {
    addCamera(w);
    auto& s = addSprite(w, "red", {0, 0, 0});
    s.color = {0.5f, 1, 1, 1};
    render();
    EXPECT_TRUE(near(canvas.pixel(270, 480), 128, 0, 0, 2)) << hex(canvas.pixel(270, 480));
    s.material().SetColor("_Color", {0.5f, 1, 1, 1});
    render();
    EXPECT_TRUE(near(canvas.pixel(270, 480), 64, 0, 0, 2)) << hex(canvas.pixel(270, 480));
}

TEST_F(RenderFixture, MissingSpriteShowsAMagentaPlaceholder) {
    addCamera(w);
    addSprite(w, "no_such_sprite", {-2, 0, 0});
    addSprite(w, "gone", {2, 0, 0});  // listed, but its file is missing
    render();
    EXPECT_TRUE(rs.textures().isMissing("no_such_sprite"));
    EXPECT_TRUE(rs.textures().isMissing("gone"));
    for (int x : {270 - 108, 270 + 108}) {
        Rgba8 p = canvas.pixel(x, 480);
        EXPECT_TRUE(p.r > 90 && p.g == 0 && p.b == p.r) << x << ": " << hex(p);
    }
    const int made = rs.textures().rasterisations();  // the art list, up front
    render();  // and again without a crash or a new rasterisation
    EXPECT_EQ(rs.textures().rasterisations(), made);
}

// Every SVG of the art list is rasterised once, at the first frame, whether it is on screen,
// off screen or not drawn at all; drawing never rasterises one after that, whatever the sizes
// it asks for. Each size bucket is resampled from that raster once, and a denser screen (a
// window moved to a high-density display) rasterises the list once more, then never again.
TEST_F(RenderFixture, SvgsAreRasterisedOnceUpFrontAndEachSizeIsMadeOnce) {
    addCamera(w);
    for (int i = 0; i < 20; ++i) addSprite(w, "red", {-4.f + i * 0.4f, 0, 0});
    addSprite(w, "green", {50, 0, 0});
    for (int frame = 0; frame < 3; ++frame) {
        w.Step();
        render();
    }
    // red, green, blue and arrow; "gone" has no file.
    EXPECT_EQ(rs.textures().rasterisations(), 4);
    EXPECT_EQ(rs.lastFrame().drawn, 20);
    EXPECT_EQ(rs.lastFrame().culled, 1);
    EXPECT_FALSE(rs.textures().isMissing("green"));
    EXPECT_EQ(rs.textures().rastersOf("red"), 1);
    EXPECT_EQ(rs.textures().rastersOf("green"), 0) << "off screen: no size made for it";
    // Other sizes are other buckets, each made once, from the same raster.
    auto& big = addSprite(w, "red", {0, 5, 0});
    big.gameObject().setLocalScale({3, 3, 1});
    auto& blue = addSprite(w, "blue", {0, -5, 0});
    for (int frame = 0; frame < 3; ++frame) {
        big.gameObject().setLocalScale({3.f + frame * 0.7f, 3.f + frame * 0.7f, 1});
        render();
    }
    EXPECT_EQ(rs.textures().rasterisations(), 4);
    EXPECT_EQ(rs.textures().rastersOf("red"), 4);
    EXPECT_EQ(rs.textures().rastersOf("blue"), 1);
    render();
    EXPECT_EQ(rs.textures().rastersOf("red"), 4);
    // A denser screen: the list again, once.
    HeadlessCanvas dense(1080, 1920);
    ASSERT_TRUE(dense.ok());
    blue.gameObject().setLocalScale({2, 2, 1});
    for (int frame = 0; frame < 2; ++frame) rs.Render(w, dense.renderer());
    EXPECT_EQ(rs.textures().rasterisations(), 8);
    render();
    EXPECT_EQ(rs.textures().rasterisations(), 8) << "a sparser screen needs nothing new";
    EXPECT_EQ(TextureCache::bucketFor(54), 54);
    EXPECT_EQ(TextureCache::bucketFor(55), 64);
    EXPECT_EQ(TextureCache::bucketFor(1), 4);
    EXPECT_EQ(TextureCache::bucketFor(5000), 2048);
}

TEST_F(RenderFixture, FillAmountCutsBarsAndRings) {
    struct Case {
        FillMethod method;
        int origin;
        float fill;
        Vec2 lit, dark;  // fractions of the rectangle (0, 0 bottom-left)
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {0.2f, 0.5f}, {0.3f, 0.5f}},
        {FillMethod::Horizontal, 0, 1.0f, {0.95f, 0.5f}, {1.1f, 0.5f}},
        {FillMethod::Horizontal, 1, 0.25f, {0.8f, 0.5f}, {0.7f, 0.5f}},
        {FillMethod::Vertical, 0, 0.5f, {0.5f, 0.45f}, {0.5f, 0.55f}},
        {FillMethod::Vertical, 1, 0.5f, {0.5f, 0.55f}, {0.5f, 0.45f}},
        {FillMethod::Radial360, 0, 0.25f, {0.6f, 0.9f}, {0.4f, 0.9f}},  // top-right quarter
        {FillMethod::Radial360, 0, 0.25f, {0.9f, 0.6f}, {0.9f, 0.4f}},
        {FillMethod::Radial360, 0, 0.75f, {0.1f, 0.4f}, {0.1f, 0.6f}},  // up to the left middle
    };
    GameObject& o = w.CreateObject("Bar");
    UiImage& img = o.AddComponent<UiImage>();
    img.color = {1, 1, 1, 1};
    img.anchorMin = img.anchorMax = {0, 0};
    img.pivot = {0, 0};
    img.anchoredPosition = {100, 200};
    img.sizeDelta = {200, 100};
    auto screenOf = [&](Vec2 f) { return Vec2{100 + f.x * 200, 200 + f.y * 100}; };
    for (const Case& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.fill;
        render();  // no camera: black behind the UI
        EXPECT_TRUE(near(at(screenOf(c.lit)), 255, 255, 255))
            << static_cast<int>(c.method) << " fill " << c.fill << " lit "
            << hex(at(screenOf(c.lit)));
        EXPECT_TRUE(near(at(screenOf(c.dark)), 0, 0, 0))
            << static_cast<int>(c.method) << " fill " << c.fill << " dark "
            << hex(at(screenOf(c.dark)));
    }
    EXPECT_TRUE(img.containsScreenPoint({150, 250}, 540, 960));
    EXPECT_FALSE(img.containsScreenPoint({99, 250}, 540, 960));
}

TEST_F(RenderFixture, DashOffsetShiftsThePattern) {
    addCamera(w);  // 54 px per unit
    GameObject& o = w.CreateObject("Aim");
    LineRenderer& line = o.AddComponent<LineRenderer>();
    line.positions = {{-4, 0, 0}, {4, 0, 0}};
    line.startWidth = line.endWidth = 0.2f;
    line.startColor = line.endColor = {1, 1, 1, 1};
    line.dashed = true;
    line.dashLength = 0.2f;
    line.gapLength = 0.2f;

    auto spans = line.visibleSpans(1.0f);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_FLOAT_EQ(spans[0].first, 0);
    EXPECT_NEAR(spans[0].second, 0.2f, 1e-6f);
    EXPECT_NEAR(spans[1].first, 0.4f, 1e-6f);

    // Half a period: the gaps take the dashes' places.
    line.material().SetTextureOffset("_MainTex", {0.5f, 0});
    spans = line.visibleSpans(1.0f);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].first, 0.2f, 1e-6f);
    EXPECT_NEAR(spans[0].second, 0.4f, 1e-6f);

    auto pixelAtArc = [&](float s) {
        return canvas.pixel(static_cast<int>(270 + (s - 4) * 54), 480);
    };
    for (float offset : {0.f, 0.5f, 1.f, 0.25f}) {
        line.material().SetTextureOffset("_MainTex", {offset, 0});
        render();
        bool firstDashLit = near(pixelAtArc(0.1f), 255, 255, 255);
        bool firstGapLit = near(pixelAtArc(0.3f), 255, 255, 255);
        if (offset == 0.25f) {
            // A quarter period back: the first dash ends at 0.1, the next starts at 0.3.
            EXPECT_TRUE(near(pixelAtArc(0.05f), 255, 255, 255));
            EXPECT_FALSE(near(pixelAtArc(0.17f), 255, 255, 255));
            EXPECT_TRUE(near(pixelAtArc(0.35f), 255, 255, 255));
        } else {
            bool shifted = offset == 0.5f;
            EXPECT_EQ(firstDashLit, !shifted) << "offset " << offset;
            EXPECT_EQ(firstGapLit, shifted) << "offset " << offset;
        }
    }
    line.dashed = false;
    render();
    EXPECT_TRUE(near(pixelAtArc(0.3f), 255, 255, 255));
    EXPECT_TRUE(near(canvas.pixel(270, 480 - 4), 255, 255, 255));  // 0.2 wide: about 11 px
    EXPECT_TRUE(near(canvas.pixel(270, 480 - 8), 0, 0, 0));
}

// ---------------------------------------------------------------- particles and trails

TEST(RenderParticles, BurstCountThenNoneAfterTheLifetime) {
    World w;
    GameObject& o = w.CreateObject("Puff");
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.looping = false;
    ps.duration = 0.5f;
    ps.emissionRate = 0;
    ps.bursts = {{0, 30}, {0.25f, FloatRange(5, 5)}};
    ps.startLifetime = 1;
    ps.startSpeed = FloatRange(1, 3);
    ps.maxParticles = 32;
    EXPECT_TRUE(ps.isPlaying());  // played on awake
    w.Step();
    EXPECT_EQ(ps.particleCount(), 30);
    for (int i = 0; i < 15; ++i) w.Step();  // 0.267 s: the second burst, capped
    EXPECT_EQ(ps.particleCount(), 32);
    for (int i = 0; i < 60 - 16; ++i) w.Step();  // just under a second since the first burst
    EXPECT_EQ(ps.particleCount(), 32);
    for (int i = 0; i < 2; ++i) w.Step();
    EXPECT_EQ(ps.particleCount(), 2);  // the first burst has died
    EXPECT_TRUE(ps.isPlaying());
    for (int i = 0; i < 20; ++i) w.Step();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    // Switching the object on again restarts a play-on-awake system.
    o.SetActive(false);
    o.SetActive(true);
    w.Step();
    EXPECT_EQ(ps.particleCount(), 30);
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST(RenderParticles, RateEmissionAndSeededDeterminism) {
    auto run = [](std::uint64_t seed) {
        World w(seed);
        GameObject& o = w.CreateObject("Sparks");
        o.setPosition({1, 2, 0});
        ParticleSystem& ps = o.AddComponent<ParticleSystem>();
        ps.emissionRate = 30;
        ps.startLifetime = FloatRange(0.5f, 2);
        ps.startSpeed = FloatRange(1, 4);
        ps.gravityModifier = 1;
        ps.shape = ParticleShape::Circle;
        ps.shapeRadius = 0.5f;
        for (int i = 0; i < 60; ++i) w.Step();
        return std::make_pair(ps.particleCount(), w.stateHash());
    };
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.second, c.second);
    EXPECT_GE(a.first, 20);  // 30 a second, some already dead
    EXPECT_LE(a.first, 30);
}

TEST(RenderTrail, RecordsTravelAndForgetsOldPoints) {
    World w;
    GameObject& o = w.CreateObject("Ball");
    TrailRenderer& trail = o.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    for (int i = 0; i < 10; ++i) {
        o.setPosition({i * 0.05f, 0, 0});  // a point every other frame
        w.Step();
    }
    EXPECT_EQ(trail.positionCount(), 5);
    for (int i = 0; i < 40; ++i) w.Step();  // standing still for 2/3 s: only the resting point
    ASSERT_EQ(trail.positionCount(), 1);
    EXPECT_EQ(trail.GetPosition(0), o.position());
    o.setPosition({5, 0, 0});
    w.Step();
    ASSERT_EQ(trail.positionCount(), 2);
    trail.Shift({0, -100, 0});
    EXPECT_EQ(trail.GetPosition(1), (Vec3{5, -100, 0}));
    trail.Clear();
    EXPECT_EQ(trail.positionCount(), 0);
}

// ---------------------------------------------------------------- data

TEST(RenderData, RendererFieldsReadFromDataAndBadDataIsNamed) {
    World w;
    GameObject& o = w.CreateObject("Fx");
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    const TypeInfo* t = TypeRegistry::instance().find("ParticleSystem");
    ASSERT_NE(t, nullptr);
    PlainLoadContext ctx;
    auto set = [&](const std::string& field, const char* json) {
        t->field(field)->read(ps, nlohmann::json::parse(json), ctx);
    };
    set("bursts", R"([{"time": 0.5, "count": [3, 5]}, {"count": 2}])");
    set("startSize", "0.3");
    set("startSpeed", "[1, 2]");
    set("shape", R"("Circle")");
    set("sizeOverLifetime", "[[0, 1], [1, 0]]");
    set("sortingLayerName", R"("Foreground")");
    EXPECT_EQ(ps.bursts,
              (std::vector<ParticleBurst>{{0.5f, FloatRange(3, 5)}, {0, FloatRange(2)}}));
    EXPECT_EQ(ps.startSize, FloatRange(0.3f));
    EXPECT_EQ(ps.startSpeed, FloatRange(1, 2));
    EXPECT_EQ(ps.shape, ParticleShape::Circle);
    EXPECT_NEAR(ps.sizeOverLifetime.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_EQ(ps.sortingLayerName, "Foreground");
    try {
        set("bursts", R"([{"count": 1}, {"time": "soon", "count": 1}])");
        ADD_FAILURE() << "a burst time that is not a number must be refused";
    } catch (const DataError& e) {
        EXPECT_EQ(e.pointer(), "/1/time");
    }
    for (const char* type : {"Camera", "SpriteRenderer", "LineRenderer", "TrailRenderer",
                             "MeshFilter", "MeshRenderer", "TextRenderer", "UiImage"})
        EXPECT_NE(TypeRegistry::instance().find(type), nullptr) << type;
    EXPECT_NE(TypeRegistry::instance().find("SpriteRenderer")->field("color"), nullptr);
    EXPECT_NE(TypeRegistry::instance().find("Camera")->field("orthographicSize"), nullptr);
}

TEST(RenderData, BrokenArtManifestNamesTheEntry) {
    fs::path dir = art().dir / "broken";
    fs::create_directories(dir);
    std::ofstream(dir / "art.json") << R"({"sprites": {"ok": {"file": "a.svg"},
                                           "bad": {"file": "b.svg", "size": [1]}}})";
    try {
        ArtManifest::load(dir.string());
        ADD_FAILURE() << "a size that is not [x, y] must be refused";
    } catch (const DataError& e) {
        EXPECT_EQ(e.pointer(), "/sprites/bad/size");
        EXPECT_NE(std::string(e.what()).find("art.json"), std::string::npos) << e.what();
    }
    std::ofstream(dir / "art.json") << "{ not json";
    EXPECT_THROW(ArtManifest::load(dir.string()), DataError);
    // No manifest at all: every sprite is a placeholder, nothing fails.
    EXPECT_EQ(ArtManifest::load((dir / "nowhere").string()).size(), 0u);
}

// ---------------------------------------------------------------- whole frames

namespace {

// A small scene with one of each renderer.
void buildSampleWorld(World& w) {
    addCamera(w).backgroundColor = {0.2f, 0.3f, 0.5f, 1};
    addSprite(w, "red", {-2, 3, 0}).gameObject().setRotation(30);
    addSprite(w, "blue", {0, -2, 1});
    addSprite(w, "nothing_here", {3, -5, 0});
    GameObject& lineObj = w.CreateObject("Line");
    auto& line = lineObj.AddComponent<LineRenderer>();
    line.positions = {{-4, -6, 0}, {0, -3, 0}, {4, -6, 0}};
    line.dashed = true;
    line.startColor = {1, 1, 0, 1};
    line.endColor = {1, 1, 0, 0.2f};
    GameObject& fx = w.CreateObject("Fx");
    fx.setPosition({0, 4, 0});
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.bursts = {{0, 40}};
    ps.startSize = FloatRange(0.2f, 0.5f);
    ps.colorOverLifetimeEnd = {1, 0.5f, 0, 0};
    GameObject& mesh = w.CreateObject("Mesh");
    auto& mf = mesh.AddComponent<MeshFilter>();
    mf.vertices = {{-1, 0, 0}, {1, 0, 0}, {0, 1.5f, 0}};
    mf.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    mf.triangles = {0, 1, 2};
    mesh.AddComponent<MeshRenderer>();
    mesh.setPosition({3, 0, 0});
    GameObject& label = w.CreateObject("Score");
    auto& text = label.AddComponent<TextRenderer>();
    text.text = "1,234";
    text.screenSpace = true;
    text.anchor = {0.5f, 1};
    text.pivot = {0.5f, 1};
    text.anchoredPosition = {0, -20};
    GameObject& bar = w.CreateObject("Bar");
    auto& img = bar.AddComponent<UiImage>();
    img.color = {0, 1, 0.5f, 0.8f};
    img.anchorMin = {0, 0};
    img.anchorMax = {1, 0};
    img.sizeDelta = {-40, 30};
    img.pivot = {0.5f, 0};
    img.anchoredPosition = {0, 20};
    img.fillAmount = 0.6f;
    for (int i = 0; i < 10; ++i) w.Step();
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(RenderHeadless, SameWorldStateGivesIdenticalPngBytes) {
    World w(3);
    buildSampleWorld(w);
    fs::path a = art().dir / "frame_a.png", b = art().dir / "frame_b.png",
             c = art().dir / "frame_c.png";
    {
        RenderSystem rs(art().dir.string());
        HeadlessCanvas canvas;
        ASSERT_TRUE(canvas.ok()) << canvas.error();
        rs.Render(w, canvas.renderer());
        ASSERT_TRUE(canvas.savePng(a.string()));
        rs.Render(w, canvas.renderer());  // warm caches
        ASSERT_TRUE(canvas.savePng(b.string()));
    }
    {
        RenderSystem rs(art().dir.string());  // cold caches, a new canvas
        HeadlessCanvas canvas;
        rs.Render(w, canvas.renderer());
        ASSERT_TRUE(canvas.savePng(c.string()));
        // Something of every kind reached the screen.
        EXPECT_GE(rs.lastFrame().drawn, 40);
    }
    std::string pa = slurp(a);
    ASSERT_GT(pa.size(), 1000u);
    EXPECT_EQ(pa, slurp(b));
    EXPECT_EQ(pa, slurp(c));

    // A changed world gives a different picture.
    w.Step();
    RenderSystem rs(art().dir.string());
    HeadlessCanvas canvas;
    rs.Render(w, canvas.renderer());
    ASSERT_TRUE(canvas.savePng(c.string()));
    EXPECT_NE(pa, slurp(c));
}

TEST(RenderHeadless, ASoftwareFrameIsTheSameWhateverTheThreadsMakingItsBands) {
    World w(3);
    buildSampleWorld(w);
    // More labels than the text cache holds: runs are dropped while the frame is still queued.
    for (int i = 0; i < static_cast<int>(TextCache::kCapacity) + 40; ++i) {
        GameObject& o = w.CreateObject("Label");
        o.setPosition({-4.f + (i % 9), -8.f + (i / 9) * 0.6f, 0});
        auto& t = o.AddComponent<TextRenderer>();
        t.text = "label " + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i);
        t.characterSize = 0.3f;
    }
    // The mesh (drawn through the SDL renderer) between two squares: what was queued before it
    // lands first, what comes after lands over it.
    w.Find("Mesh")->GetComponent<MeshRenderer>()->sortingOrder = 5;
    addSprite(w, "green", {3, 0.5f, 0}).sortingOrder = 4;
    addSprite(w, "red", {3, 1.6f, 0}).sortingOrder = 6;
    w.Step();
    std::vector<std::uint8_t> first;
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        RenderSystem rs(art().dir.string());
        rs.setSoftwareThreads(threads);
        HeadlessCanvas canvas;
        ASSERT_TRUE(canvas.ok()) << canvas.error();
        rs.Render(w, canvas.renderer());
        rs.Render(w, canvas.renderer());
        const Rgba8 mesh = canvas.screenPixel(270 + 3 * 54, 480 + 27);
        EXPECT_FALSE(near(mesh, 0, 255, 0, 60)) << hex(mesh);
        EXPECT_TRUE(near(canvas.screenPixel(270 + 3 * 54, 480 + 65), 255, 0, 0));
        if (first.empty())
            first = canvas.rgb();
        else
            EXPECT_TRUE(canvas.rgb() == first);
    }
}

namespace {

// Another world drawn inside this one's frame on the same caches, as the title's backdrop run is.
class InsetView : public Renderer {
  public:
    World* inner = nullptr;
    bool isScreenSpace() const override { return true; }
    void draw(DrawContext& ctx) const override {
        if (!render_)
            render_ = std::make_unique<RenderSystem>(*ctx.system, RenderSystem::Share::Caches);
        render_->Render(*inner, ctx.sdl, {ctx.screenWidth, ctx.screenHeight, 0, 0, 1});
    }

  private:
    mutable std::unique_ptr<RenderSystem> render_;
};

}  // namespace

TEST(RenderHeadless, AWorldDrawnInsideAnothersFrameLandsOverWhatThatFrameDrewBefore) {
    World inner(2);
    addCamera(inner).clearFlags = CameraClearFlags::Nothing;
    addSprite(inner, "green", {0, 0, 0});
    World outer(1);
    addCamera(outer).backgroundColor = {0, 0, 1, 1};
    addSprite(outer, "red", {0, 0, 0}).gameObject().setLocalScale({3, 3, 1});
    outer.CreateObject("Inset").AddComponent<InsetView>().inner = &inner;
    RenderSystem rs(art().dir.string());
    HeadlessCanvas canvas;
    ASSERT_TRUE(canvas.ok()) << canvas.error();
    rs.Render(outer, canvas.renderer());
    EXPECT_TRUE(near(canvas.screenPixel(270, 480), 0, 255, 0)) << hex(canvas.screenPixel(270, 480));
    // The inner frame's own clear (its camera clears nothing: black) covers the outer square.
    EXPECT_TRUE(near(canvas.screenPixel(270 + 60, 480), 0, 0, 0))
        << hex(canvas.screenPixel(330, 480));
}

TEST_F(RenderFixture, ScreenTextIsDrawnInTheDisplayFont) {
    if (!rs.text().hasFont()) GTEST_SKIP() << "no font installed";
    GameObject& o = w.CreateObject("Label");
    auto& t = o.AddComponent<TextRenderer>();
    t.screenSpace = true;
    t.text = "888";
    t.fontSize = 80;
    t.color = {1, 1, 0, 1};
    render();
    auto px = canvas.rgb();
    int lit = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] < 50) ++lit;
    EXPECT_GT(lit, 500);
    // The centre of the middle 8 is its waist: the glyphs sit around the screen centre.
    int near_centre = 0;
    for (int y = 440; y < 520; ++y)
        for (int x = 200; x < 340; ++x)
            if (near(canvas.pixel(x, y), 255, 255, 0, 60)) ++near_centre;
    EXPECT_GT(near_centre, 300);
    // In the world: at the object, sized in world units, turning with it.
    t.screenSpace = false;
    t.characterSize = 1.5f;
    addCamera(w);
    o.setPosition({-2, 4, 0});  // screen (162, 264) from the top
    o.setRotation(90);
    render();
    int inBox = 0, outside = 0;
    for (int y = 0; y < 960; y += 2)
        for (int x = 0; x < 540; x += 2)
            if (near(canvas.pixel(x, y), 255, 255, 0, 60))
                (std::abs(x - 162) < 45 && std::abs(y - 264) < 100 ? inBox : outside)++;
    EXPECT_GT(inBox, 100);  // turned a quarter: taller than wide
    EXPECT_EQ(outside, 0);
    t.screenSpace = true;
    // Changing text each frame stays within the cache's bound.
    for (int i = 0; i < 300; ++i) {
        t.text = std::to_string(i);
        render();
    }
    EXPECT_LE(rs.text().size(), TextCache::kCapacity);
}

// ---------------------------------------------------------------- mirrored chunks

TEST(RenderMirror, AMirroredChunkMirrorsWhereItsWallsAndBarrelsStandButNotTheirLight) {
    // The art's light comes from the upper left. A chunk mirrored at random puts its walls and
    // barrels where the mirror says, turned the mirrored way, but draws the same art there as an
    // unmirrored chunk would: the same pixels, so seams with unmirrored neighbours line up.
    struct Case {
        const char* piece;
        float x, rotation;
        bool lopsided = true;  // its art looks different mirrored
    };
    const Case cases[] = {
        {"Templates/Walls/Column", -2.3f, 0},      {"Templates/Walls/ColumnTile", 4.5f, 0},
        {"Templates/Walls/Beam", 1.21f, 0, false}, {"Templates/Walls/Block", -0.6f, 0},
        {"Templates/Barrels/Barrel", -1.7f, 30},   {"Templates/Barrels/Pivoting", 2.05f, -45}};
    RenderSystem rs;
    HeadlessCanvas canvas;
    ASSERT_TRUE(canvas.ok()) << canvas.error();
    auto picture = [&](World& w) {
        rs.Render(w, canvas.renderer());
        return canvas.rgb();
    };
    for (auto path :
         {RenderSystem::SpritePath::PrePosed, RenderSystem::SpritePath::RendererTurns}) {
        rs.setSpritePath(path);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.piece << " path " << static_cast<int>(path));
            const auto& piece = *Resources::shared().LoadPrefab(c.piece);
            // A camera a fraction of a pixel off the grid, as in play.
            World mirrored, plain;
            addCamera(mirrored, {0.013f, 0.37f, -10});
            addCamera(plain, {0.013f, 0.37f, -10});
            mirrored.makeCurrent();
            GameObject& chunk = mirrored.CreateObject("Chunk");
            chunk.setLocalScale({-1, 1, 1});
            GameObject& m = Instantiate(mirrored, piece, &chunk);
            m.setLocalPosition({c.x, 0.5f, 0});  // as the chunk file places it
            m.setLocalRotation(c.rotation);
            plain.makeCurrent();
            GameObject& p = Instantiate(plain, piece, {-c.x, 0.5f, 0}, -c.rotation);
            // Positions and turns mirror (the colliders go with them).
            EXPECT_NEAR(m.position().x, -c.x, 1e-5);
            EXPECT_NEAR(m.transformPoint({0, 1}).x, p.transformPoint({0, 1}).x, 1e-4);

            const std::vector<std::uint8_t> want = picture(plain);
            const std::vector<std::uint8_t> got = picture(mirrored);
            size_t differ = 0;
            for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
            EXPECT_EQ(differ, 0u) << "the mirrored piece's art is not the same art";

            // Mirroring the art too (as every sprite did) flips its light to the other side
            // (the beam's art is the same both ways round).
            for (SpriteRenderer* s : m.GetComponentsInChildren<SpriteRenderer>(true))
                s->mirrorArt = true;
            if (c.lopsided) {
                EXPECT_NE(picture(mirrored), want);
            }
        }
    }
}
