// The interface layer's layout: anchors, pivots and the canvas's scale on the
// screen shapes the game area takes, the safe area and grid layouts.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGrid.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSafeArea.h"

using namespace cc;

namespace {

// The screen size is set after the canvas has been created, and the tests read bounds without
// stepping the world, so layout has to be worked out from the current values when it is asked for.
struct UiWorld {
    World w;
    GameObject& canvasObj = w.CreateObject("Canvas");
    UiCanvas& canvas = canvasObj.AddComponent<UiCanvas>();

    UiWorld(int sw = 540, int sh = 960) {
        w.screenWidth = sw;
        w.screenHeight = sh;
    }
    // Without a parent the element goes directly under the canvas, so its anchors refer to the
    // whole screen.
    UiRect& rect(const char* name, GameObject* parent = nullptr) {
        GameObject& o = w.CreateObject(name, parent ? parent : &canvasObj);
        return o.AddComponent<UiRect>();
    }
};

void expectBox(const UiBox& b, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(b.x0, x0, 0.01f);
    EXPECT_NEAR(b.y0, y0, 0.01f);
    EXPECT_NEAR(b.x1, x1, 0.01f);
    EXPECT_NEAR(b.y1, y1, 0.01f);
}

}  // namespace

TEST(UiLayout, AnchorsPivotsAndOffsetsOnThreeScreenShapes) {
    struct Case {
        const char* what;
        int sw, sh;
        // 0 scales the canvas by the screen's width, 1 by its height, and values between mix the
        // two.
        float match;
        // The size is added to the span of the anchors. For the bar at 960: 540 - 40 = 500 wide
        // and centred, so 20..520; its pivot is the top edge, 10 below the screen's top, so
        // 870..950.
        Vec2 anchorMin, anchorMax, pivot, position, size;
        UiBox screen;  // expected bounds in screen points
    };
    // 540 x 720 (3:4), 540 x 960 (9:16), 540 x 1260 (9:21).
    const Case cases[] = {
        {"top bar, stretched across, 9:16",
         540,
         960,
         0,
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {-40, 80},
         {20, 870, 520, 950}},
        {"top bar, stretched across, 9:21",
         540,
         1260,
         0,
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {-40, 80},
         {20, 1170, 520, 1250}},
        {"top bar, stretched across, 3:4",
         540,
         720,
         0,
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {-40, 80},
         {20, 630, 520, 710}},
        {"bottom-right button, 3:4",
         540,
         720,
         0,
         {1, 0},
         {1, 0},
         {1, 0},
         {-20, 20},
         {100, 60},
         {420, 20, 520, 80}},
        {"centred panel, 9:21",
         540,
         1260,
         0,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 200},
         {120, 530, 420, 730}},
        // Matching the height: the 960 reference fills 720 points, so 0.75 points a unit.
        {"centred panel, 3:4, match height",
         540,
         720,
         1,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 200},
         {157.5f, 285, 382.5f, 435}},
        {"full stretch with inset, 9:21, half match",
         540,
         1260,
         0.5f,
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0, 540, 1260}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld ui(c.sw, c.sh);
        // At 0.75 points a unit the 300 x 200 panel is 225 x 150 points. Around the centre (270,
        // 360) that gives 157.5..382.5 and 285..435.
        ui.canvas.matchWidthOrHeight = c.match;
        UiRect& r = ui.rect("Element");
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.size;
        expectBox(r.screenBounds(), c.screen.x0, c.screen.y0, c.screen.x1, c.screen.y1);
        // Hit testing must agree with the bounds, so the expected centre has to lie inside the
        // element.
        EXPECT_TRUE(r.containsScreenPoint(c.screen.centre()));
    }
}

// The same corner element is measured three times while only its parent changes, so each
// difference comes from the parent's transform.
TEST(UiLayout, ChildrenFollowTheirParentsScaleAndRotation) {
    UiWorld ui;
    UiRect& panel = ui.rect("Panel");
    // 200 x 100 around (270, 480) covers 170..370 and 430..530. The corner element is pinned by
    // its own top-right to the panel's.
    panel.setFixed({0.5f, 0.5f}, {200, 100});
    UiRect& corner = ui.rect("Corner", &panel.gameObject());
    corner.setFixed({1, 1}, {20, 20});
    corner.pivot = {1, 1};
    expectBox(corner.screenBounds(), 350, 510, 370, 530);
    // The panel now covers 70..470 and 380..580, and the 20 unit corner grows to 40, so it spans
    // 430..470 and 540..580.
    panel.gameObject().setLocalScale({2, 2, 1});  // about the panel's pivot (its centre)
    expectBox(corner.screenBounds(), 430, 540, 470, 580);
    // The scale is put back first so that the rotation is measured alone. Half a turn about the
    // centre carries the top-right corner to the bottom-left.
    panel.gameObject().setLocalScale({1, 1, 1});
    panel.gameObject().setLocalRotation(180);
    expectBox(corner.screenBounds(), 170, 430, 190, 450);
}

TEST(UiLayout, SafeAreaInsetsShrinkTheElementAndGridsPlaceCells) {
    UiWorld ui(540, 1170);
    UiContext::of(ui.w).setSafeArea({0, 34, 0, 47});
    GameObject& safe = ui.w.CreateObject("Safe", &ui.canvasObj);
    safe.AddComponent<UiRect>();
    safe.AddComponent<UiSafeArea>();
    UiRect& top = ui.rect("Top", &safe);
    // Pinned to the top of the safe element, not of the screen: 1170 - 47 = 1123 is its upper
    // edge.
    top.setFixed({0.5f, 1}, {100, 50});
    top.pivot = {0.5f, 1};
    expectBox(top.screenBounds(), 220, 1073, 320, 1123);

    // This one hangs from the canvas itself, so its top is the screen's 1170 and the insets do not
    // move it.
    UiRect& gridRect = ui.rect("Grid");
    gridRect.setFixed({0, 1}, {330, 400});
    gridRect.pivot = {0, 1};
    UiGrid& grid = gridRect.gameObject().AddComponent<UiGrid>();
    // No column count is set, so the width decides: three cells and two gaps take 320 of the 330,
    // and a fourth would need 430.
    grid.cellSize = {100, 50};
    grid.spacing = {10, 5};
    grid.padding = {0, 0, 0, 0};
    std::vector<UiRect*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(&ui.rect("Cell", &gridRect.gameObject()));
    // Three cells fit a row of 330: the fourth starts the second row.
    expectBox(cells[0]->screenBounds(), 0, 1120, 100, 1170);
    expectBox(cells[2]->screenBounds(), 220, 1120, 320, 1170);
    // The second row starts one cell and one gap lower: 1170 - 50 - 5 = 1115.
    expectBox(cells[3]->screenBounds(), 0, 1065, 100, 1115);
    // Five cells at three a row make two rows: 2 x 50 + 5 = 105.
    EXPECT_EQ(grid.preferredSize(5, 330).y, 105);
}
