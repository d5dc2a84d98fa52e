// What the interface draws, read back from a headless software render: nine-
// slice corners that keep their size, radial and straight fills, masks, group
// alpha and text.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/World.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiMask.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "tests/ProgramRun.h"

using namespace cc;

namespace {

// Draws small UI scenes without a window and checks single pixels of the result. The fixture
// writes its own art to a temporary folder, builds the renderer from it and hangs elements under
// one canvas object; a test then sets component fields, calls draw and reads pixels back with
// screenPixel. Changed fields show only after another draw, so the tests that loop over cases draw
// inside the loop. Coordinates start at the bottom-left with y going up, and near ignores alpha.
bool near(Rgba8 p, int r, int g, int b, int tol = 24) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

// A 30 x 30 sprite: a red frame 10 wide around a green centre.
class UiRenderTest : public testing_support::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The stream is a temporary that closes at the end of its statement, so the SVG is
        // complete on disk before the manifest names it and the renderer is built.
        std::ofstream(path("frame.svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30" viewBox="0 0 30 30">)"
               R"(<rect width="30" height="30" fill="#ff0000"/>)"
               R"(<rect x="10" y="10" width="10" height="10" fill="#00ff00"/></svg>)";
        ArtManifest art(dir.string());
        art.add("frame", {"frame.svg", {1, 1}, {0.5f, 0.5f}});
        render = std::make_unique<RenderSystem>(std::move(art));
        canvasObj.AddComponent<UiCanvas>();
    }
    // Anchor and pivot are both the bottom-left corner, so `at` is where the element's own corner
    // lands, measured from its parent's: {100, 100} with size {300, 120} covers x 100 to 400 and y
    // 100 to 220.
    UiRect& element(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = w.CreateObject(name, parent ? parent : &canvasObj);
        UiRect& r = o.AddComponent<UiRect>();
        r.setFixed({0, 0}, size, at);
        r.pivot = {0, 0};
        return r;
    }
    void draw() { render->Render(w, canvas.renderer()); }

    World w;
    GameObject& canvasObj = w.CreateObject("Canvas");
    std::unique_ptr<RenderSystem> render;
    HeadlessCanvas canvas{540, 960};
};

}  // namespace

TEST_F(UiRenderTest, NineSliceCornersKeepTheirSizeWhileSimpleImagesStretch) {
    // A 300 x 120 rectangle at (100, 100), corners 10 units.
    UiRect& r = element("Panel", {100, 100}, {300, 120});
    UiSprite& s = r.gameObject().AddComponent<UiSprite>();
    s.sprite = "frame";
    // A third of the 30-pixel picture is its 10-pixel frame; border below is the size that frame
    // gets on screen. Stretched instead, the frame takes a third of the panel, 100 units at the
    // sides and 40 at top and bottom.
    s.sliceBorder = {1 / 3.f, 1 / 3.f, 1 / 3.f, 1 / 3.f};
    s.border = {10, 10, 10, 10};
    for (UiImageType type : {UiImageType::Sliced, UiImageType::Simple}) {
        SCOPED_TRACE(type == UiImageType::Sliced ? "sliced" : "simple");
        s.imageType = type;
        draw();
        const bool sliced = type == UiImageType::Sliced;
        EXPECT_TRUE(near(canvas.screenPixel(104, 160), 255, 0, 0)) << "left edge";
        EXPECT_TRUE(near(canvas.screenPixel(395, 160), 255, 0, 0)) << "right edge";
        EXPECT_TRUE(near(canvas.screenPixel(250, 104), 255, 0, 0)) << "bottom edge";
        EXPECT_TRUE(near(canvas.screenPixel(250, 215), 255, 0, 0)) << "top edge";
        // 15 units in: inside the centre when sliced, still in the stretched frame when not.
        EXPECT_EQ(near(canvas.screenPixel(115, 160), 0, 255, 0), sliced);
        EXPECT_EQ(near(canvas.screenPixel(250, 115), 0, 255, 0), sliced);
        EXPECT_TRUE(near(canvas.screenPixel(250, 160), 0, 255, 0)) << "centre";
        EXPECT_TRUE(near(canvas.screenPixel(90, 160), 0, 0, 0)) << "outside";
    }
}

TEST_F(UiRenderTest, FillsCoverTheirShareFromTheirOrigin) {
    struct Case {
        const char* what;
        FillMethod method;
        float amount;
        // The meaning depends on the method: for radial fills 0 is the top and 1 the right, for
        // horizontal ones 0 is the left and 1 the right, for vertical ones 0 is the bottom.
        int origin;
        bool clockwise;
        // Probes around the centre of a 200 x 200 square: top-right, bottom-right,
        // bottom-left, top-left quadrants (radial), or 20% / 40% / 60% / 80% across.
        bool lit[4];
    };
    const Case cases[] = {
        {"radial quarter from the top", FillMethod::Radial360, 0.25f, 0, true, {1, 0, 0, 0}},
        {"radial half", FillMethod::Radial360, 0.5f, 0, true, {1, 1, 0, 0}},
        {"radial three quarters", FillMethod::Radial360, 0.75f, 0, true, {1, 1, 1, 0}},
        {"radial quarter anticlockwise", FillMethod::Radial360, 0.25f, 0, false, {0, 0, 0, 1}},
        {"radial quarter from the right", FillMethod::Radial360, 0.25f, 1, true, {0, 1, 0, 0}},
        {"radial empty", FillMethod::Radial360, 0, 0, true, {0, 0, 0, 0}},
        {"horizontal 50% from the left", FillMethod::Horizontal, 0.5f, 0, true, {1, 1, 0, 0}},
        {"horizontal 30% from the right", FillMethod::Horizontal, 0.3f, 1, true, {0, 0, 0, 1}},
        {"vertical 70% from the bottom", FillMethod::Vertical, 0.7f, 0, true, {1, 1, 1, 0}},
    };
    // The centre is at (270, 480). No sprite is set, so the fill draws as plain white, which the
    // probes look for.
    UiRect& r = element("Ring", {170, 380}, {200, 200});
    UiSprite& s = r.gameObject().AddComponent<UiSprite>();
    s.imageType = UiImageType::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.fillMethod = c.method;
        s.fillAmount = c.amount;
        s.fillOrigin = c.origin;
        s.fillClockwise = c.clockwise;
        draw();
        const bool radial = c.method == FillMethod::Radial360;
        const Vec2 quadrants[4] = {{320, 530}, {320, 430}, {220, 430}, {220, 530}};
        for (int i = 0; i < 4; ++i) {
            // Straight fills are probed from 40 units in, 20% of the side. A 30% fill from the
            // right starts at x 310, so only the probe at 330 is lit; a 70% fill from the bottom
            // ends at y 520 and leaves 540 dark.
            Vec2 p = radial                               ? quadrants[i]
                     : c.method == FillMethod::Horizontal ? Vec2{210.f + 40 * i, 480}
                                                          : Vec2{270, 420.f + 40 * i};
            EXPECT_EQ(near(canvas.screenPixel(static_cast<int>(p.x), static_cast<int>(p.y)), 255,
                           255, 255),
                      c.lit[i])
                << "probe " << i;
        }
    }
}

TEST_F(UiRenderTest, RadialFillsOfSpritesShowTheSweptPartOfTheArt) {
    // The frame sprite over 200 x 200: red outside its green middle third.
    UiRect& r = element("Ring", {170, 380}, {200, 200});
    UiSprite& s = r.gameObject().AddComponent<UiSprite>();
    s.sprite = "frame";
    s.imageType = UiImageType::Filled;
    s.fillMethod = FillMethod::Radial360;
    struct Case {
        float amount;
        bool clockwise;
        bool lit[4];  // top-right, bottom-right, bottom-left, top-left (in the red frame)
    };
    // The probes lie 45, 135, 225 and 315 degrees clockwise from the top. A 0.6 clockwise sweep
    // ends at 216, short of the bottom-left probe; a 0.9 anticlockwise one covers 324 degrees and
    // so reaches the top-right probe, 315 degrees round that way.
    const Case cases[] = {{0.25f, true, {1, 0, 0, 0}},
                          {0.6f, true, {1, 1, 0, 0}},
                          {0.9f, false, {1, 1, 1, 1}},
                          {0.3f, false, {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << (c.clockwise ? " cw" : " ccw"));
        s.fillAmount = c.amount;
        s.fillClockwise = c.clockwise;
        draw();
        const Vec2 probes[4] = {{350, 560}, {350, 400}, {190, 400}, {190, 560}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(near(canvas.screenPixel(static_cast<int>(probes[i].x),
                                              static_cast<int>(probes[i].y)),
                           255, 0, 0),
                      c.lit[i])
                << "probe " << i;
        // The middle, just left of the top: the last part of a clockwise sweep, the
        // first of an anticlockwise one.
        EXPECT_EQ(near(canvas.screenPixel(260, 490), 0, 255, 0), !c.clockwise);
    }
}

TEST_F(UiRenderTest, MasksClipChildrenAndGroupsFadeThem) {
    UiRect& window = element("Window", {100, 100}, {200, 200});
    window.gameObject().AddComponent<UiMask>();
    // Placed from the window's corner, it spans 50 to 450 on both axes, so both clipped probes
    // would be red if the mask did not cut it to 100 to 300.
    UiRect& inner = element("Inner", {-50, -50}, {400, 400}, &window.gameObject());
    UiSprite& s = inner.gameObject().AddComponent<UiSprite>();
    s.color = {1, 0, 0, 1};
    draw();
    EXPECT_TRUE(near(canvas.screenPixel(150, 150), 255, 0, 0));
    EXPECT_TRUE(near(canvas.screenPixel(80, 150), 0, 0, 0)) << "clipped";
    EXPECT_TRUE(near(canvas.screenPixel(320, 320), 0, 0, 0)) << "clipped";
    window.gameObject().AddComponent<UiGroup>().alpha = 0.5f;
    draw();
    // Half of red 255 over the black background is about 128, checked with a tighter tolerance
    // than elsewhere.
    EXPECT_TRUE(near(canvas.screenPixel(150, 150), 128, 0, 0, 3));
}

TEST_F(UiRenderTest, LabelsDrawTheirTextInsideTheirRectangle) {
    UiRect& r = element("Title", {100, 600}, {340, 80});
    UiLabel& l = r.gameObject().AddComponent<UiLabel>();
    l.text = "SCORE 12,345";
    l.fontSize = 48;
    draw();
    int lit = 0, outside = 0;
    // The scan reaches 40 units past the rectangle on all sides, so text that spills out is
    // counted; it samples every second pixel.
    for (int y = 560; y < 720; y += 2)
        for (int x = 60; x < 480; x += 2) {
            bool on = near(canvas.screenPixel(x, y), 255, 255, 255, 60);
            bool in = x >= 100 && x < 440 && y >= 600 && y < 680;
            (in ? lit : outside) += on ? 1 : 0;
        }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);
}
