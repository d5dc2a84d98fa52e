// The toolkit from data: a demo interface authored as a template (a HUD-like
// top bar and a panel with wrapped text, a carousel, a progress bar and
// buttons) builds, runs its buttons' actions from presses, and draws on the
// screen shapes the game takes. Set CC_UI_SHOTS=DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "tests/ProgramRun.h"

using namespace cc;
using Type = InputEvent::Type;

namespace {

// The tests find objects by slash paths of these names below the root, as in "Safe/Panel/OK", so
// renaming one breaks a lookup. Several sizes are sums that must change together. The carousel's
// content is 960 wide: 10 of padding, 8 cells of 110 and 7 gaps of 10. The Lives row is 116: 3
// cells of 36 and 2 gaps of 4. On a stretched rect sizeDelta is added to the parent's size: Count,
// 110 - 48 = 62 wide and moved 24 right, covers 48..110 and so clears the 40 wide icon.
const char* const kDemo = R"json({
  "name": "Demo",
  "components": [{"type": "UiCanvas", "sortingOrder": 10}],
  "children": [
    {"name": "Backdrop", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "UiSprite", "color": "#5b8fd6", "raycastTarget": false}]},
    {"name": "Safe", "components": [{"type": "UiRect"}, {"type": "UiSafeArea"}], "children": [
      {"name": "Top bar", "components": [
        {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
         "sizeDelta": [0, 120]},
        {"type": "UiSprite", "color": "#1b2a49e0"}], "children": [
        {"name": "Score", "components": [
          {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
           "anchoredPosition": [70, -8], "sizeDelta": [200, 64]},
          {"type": "UiLabel", "text": "12,345", "fontSize": 54, "outlineWidth": 3,
           "outlineColor": "#10182c"}]},
        {"name": "Best", "components": [
          {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
           "anchoredPosition": [70, -70], "sizeDelta": [200, 36]},
          {"type": "UiLabel", "text": "BEST 48,210", "fontSize": 26, "color": "#ffd76a"}]},
        {"name": "Ring", "components": [
          {"type": "UiRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [64, 0],
           "sizeDelta": [92, 92]},
          {"type": "UiSprite", "sprite": "ui_multiplier_ring", "imageType": "Filled",
           "fillMethod": "Radial360", "fillAmount": 0.65}], "children": [
          {"name": "Multiplier", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "UiLabel", "text": "x3", "fontSize": 34, "shadowColor": "#000000aa"}]}]},
        {"name": "Coins", "components": [
          {"type": "UiRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
           "anchoredPosition": [120, 20], "sizeDelta": [110, 44]}], "children": [
          {"name": "Icon", "components": [
            {"type": "UiRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
             "sizeDelta": [40, 40]},
            {"type": "UiSprite", "sprite": "ui_coin", "preserveAspect": true}]},
          {"name": "Count", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-48, 0],
             "anchoredPosition": [24, 0]},
            {"type": "UiLabel", "text": "1,250", "fontSize": 30, "alignment": "MiddleLeft"}]}]},
        {"name": "Lives", "components": [
          {"type": "UiRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
           "anchoredPosition": [120, -24], "sizeDelta": [116, 36]},
          {"type": "UiGrid", "cellSize": [36, 36], "spacing": [4, 0], "columns": 3}], "children": [
          {"name": "Life", "components": [{"type": "UiRect"}, {"type": "UiSprite", "sprite": "ui_life", "preserveAspect": true}]},
          {"name": "Life", "components": [{"type": "UiRect"}, {"type": "UiSprite", "sprite": "ui_life", "preserveAspect": true}]},
          {"name": "Life", "components": [{"type": "UiRect"}, {"type": "UiSprite", "sprite": "ui_life", "preserveAspect": true}]}]},
        {"name": "Pause", "components": [
          {"type": "UiRect", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
           "anchoredPosition": [-14, 0], "sizeDelta": [84, 84]},
          {"type": "UiSprite", "sprite": "ui_pause"},
          {"type": "UiButton", "action": "Pause", "pressedScale": 0.9}]}]},
      {"name": "Panel", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [460, 560]},
        {"type": "UiSprite", "color": "#24365e"}], "children": [
        {"name": "Face", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-12, -12]},
          {"type": "UiSprite", "color": "#f6eedb"}]},
        {"name": "Title", "components": [
          {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
           "anchoredPosition": [0, -20], "sizeDelta": [-40, 56]},
          {"type": "UiLabel", "term": "UI_DEMO_TITLE", "fontSize": 44, "color": "#24365e"}]},
        {"name": "Body", "components": [
          {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
           "anchoredPosition": [0, -86], "sizeDelta": [-56, 130]},
          {"type": "UiLabel", "term": "UI_DEMO_BODY", "fontSize": 26, "wrap": true,
           "alignment": "UpperCenter", "color": "#3a3a48"}]},
        {"name": "Carousel", "components": [
          {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, -10],
           "sizeDelta": [400, 130]},
          {"type": "UiSprite", "color": "#d9cdb0"},
          {"type": "UiMask"},
          {"type": "UiScrollView", "content": {"ref": "#carouselItems"}, "horizontal": true,
           "vertical": false, "snap": true}], "children": [
          {"name": "Items", "id": "carouselItems", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
             "sizeDelta": [960, 0]},
            {"type": "UiGrid", "cellSize": [110, 110], "spacing": [10, 0], "columns": 8,
             "padding": {"left": 10, "top": 10}}], "children": [
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#e2574c"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#f0a030"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#f7d038"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#5fbf5f"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#40a0d8"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#7060c8"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#c060b0"}]},
            {"name": "Item", "components": [{"type": "UiRect"}, {"type": "UiSprite", "color": "#808080"}]}]}]},
        {"name": "Progress", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
           "anchoredPosition": [0, 118], "sizeDelta": [-56, 22]},
          {"type": "UiSprite", "color": "#c9bd9f"}], "children": [
          {"name": "Fill", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "UiSprite", "color": "#5fbf5f", "imageType": "Filled", "fillAmount": 0.4}]}]},
        {"name": "OK", "components": [
          {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
           "anchoredPosition": [-105, 24], "sizeDelta": [190, 70]},
          {"type": "UiSprite", "color": "#3c9a4c"},
          {"type": "UiButton", "action": "Ok"}], "children": [
          {"name": "Label", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "UiLabel", "term": "UI_OK", "fontSize": 32}]}]},
        {"name": "Cancel", "components": [
          {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
           "anchoredPosition": [105, 24], "sizeDelta": [190, 70]},
          {"type": "UiSprite", "color": "#b84a3c"},
          {"type": "UiButton", "action": "Cancel", "interactable": false}], "children": [
          {"name": "Label", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "UiLabel", "term": "UI_CANCEL", "fontSize": 32}]}]}]},
      {"name": "Hint", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 40], "sizeDelta": [120, 120]},
        {"type": "UiSprite", "sprite": "ui_tap_hand", "preserveAspect": true, "raycastTarget": false}]}]}]
}
)json";

// Puts the template through a real file in the test's temporary directory, so each test covers
// loading by name and parsing as well as the built tree.
class UiDataTest : public testing_support::TempDirTest {
  protected:
    // Writes the template, loads it by its name without the extension and instantiates it into the
    // given world. The loader is a local and ends with this call, so callers work only with the
    // tree, which they reach through the returned root.
    GameObject& build(World& w) {
        // The stream is a temporary: it is flushed and closed at the end of this statement. A
        // named stream could still hold the text in its buffer when the prefab is read below.
        std::ofstream(path("Demo.json")) << kDemo;
        Resources res(dir);
        w.makeCurrent();
        return Instantiate(w, *res.LoadPrefab("Demo"));
    }
};

// Gives the middle of an element in screen points, the same space the input events use, so the
// result can be pressed directly. The path starts below the root and leaves out the root's own
// name. The object found must carry a UiRect.
Vec2 centreOf(GameObject& root, const char* path) {
    GameObject* o = root.find(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. The path is added to the message since several
    // lookups share this line.
    EXPECT_NE(o, nullptr) << path;
    // A missing object gives (0, 0), so the test fails on the check above and goes on instead of
    // following a null pointer.
    return o ? o->GetComponent<UiRect>()->screenBounds().centre() : Vec2{};
}

}  // namespace

// Drives the three buttons by touch in one world, so the list of actions shows their order as well
// as which of them ran. The lookups at the end check the two links the loader has to resolve: a
// reference to another object and a text term.
TEST_F(UiDataTest, ATemplateBuildsTheTreeAndItsButtonsRunTheirActions) {
    World w;
    GameObject& root = build(w);
    std::vector<std::string> ran;
    UiContext& ui = UiContext::of(w);
    // The name is captured by value, as a pointer to a literal that lives as long as the program.
    // The list is captured by reference, so the three actions append to the same one.
    for (const char* a : {"Pause", "Ok", "Cancel"})
        ui.setAction(a, [&ran, a](UiWidget&) { ran.push_back(a); });
    // Cancel is pressed like the others: its template sets interactable to false, so its
    // registered action must stay silent.
    for (const char* button : {"Safe/Top bar/Pause", "Safe/Panel/OK", "Safe/Panel/Cancel"}) {
        const Vec2 at = centreOf(root, button);
        // Finger 1 is used for the press, the query and the release; the release has to carry the
        // id of the press it ends.
        w.input().apply({0, Type::TouchDown, 1, at});
        // Asked before any step, and expected for Cancel too: a button that is not interactable
        // still takes the press, so it does not fall through to the game.
        EXPECT_TRUE(w.input().IsPointerOverUI(1)) << button;
        // Puts the press and the release in separate frames. The step after the release is the one
        // that delivers the click and with it the action.
        w.Step();
        w.input().apply({0, Type::TouchUp, 1, at});
        w.Step();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"Pause", "Ok"})) << "Cancel is not interactable";
    // The carousel's content was wired by reference; its label term reads from the table.
    auto* carousel = root.find("Safe/Panel/Carousel")->GetComponent<UiScrollView>();
    // Compares addresses, so the reference "#carouselItems" must have become the UiRect inside
    // this very instance, not one that merely looks the same.
    EXPECT_EQ(carousel->content.get(),
              root.find("Safe/Panel/Carousel/Items")->GetComponent<UiRect>());
    // The template gives this label only the term UI_OK and no text, so "OK" can come only from
    // the localization table.
    EXPECT_EQ(root.find("Safe/Panel/OK/Label")->GetComponent<UiLabel>()->shownText(), "OK");
}

// Builds, lays out and draws the demo once for each screen shape. The positions are checked as
// numbers, and one pixel is read back to show that the drawing agrees with the layout.
TEST_F(UiDataTest, TheDemoLaysOutOnEveryScreenShape) {
    struct Case {
        const char* file;
        int height;
        // Insets of the safe area, zero when left empty. In the 1170 case 34 points are lost at
        // the bottom and 47 at the top.
        UiEdges safe;
        const char* lang;
    };
    const Case cases[] = {
        {"ui_demo_540x960.png", 960, {}, "en"},
        {"ui_demo_540x1170.png", 1170, {0, 34, 0, 47}, "es"},
        {"ui_demo_540x720.png", 720, {}, "en"},
    };
    // Shared by the three cases, while the world and the canvas are made anew in each. It
    // therefore outlives every canvas it draws on, which is why its textures are released at the
    // end of each pass.
    RenderSystem render;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        World w;
        // Only the height varies. The width stays at the world's own value, which has to agree
        // with the 540 given to the canvas below.
        w.screenHeight = c.height;
        UiContext::of(w).setSafeArea(c.safe);
        // The language is set on this world's context, so the Spanish of the second case does not
        // carry over into the third.
        UiContext::of(w).localization().setLanguage(c.lang);
        GameObject& root = build(w);
        w.Step();
        HeadlessCanvas canvas(540, c.height);
        render.Render(w, canvas.renderer());
        // The top bar sits under the safe area's top edge, the panel stays centred, the
        // pause button is on screen.
        const UiBox bar = root.find("Safe/Top bar")->GetComponent<UiRect>()->screenBounds();
        // With a height of 1170 and a top inset of 47 the bar must end at 1123; without insets it
        // ends at the screen's own top.
        EXPECT_NEAR(bar.y1, c.height - c.safe.top, 0.01f);
        // The panel is centred in the safe area, not on the screen. For 1170 that is (1170 - 47 +
        // 34) / 2 = 578.5, against a screen middle of 585, so the inset case tells the two apart.
        EXPECT_NEAR(centreOf(root, "Safe/Panel").y, (c.height - c.safe.top + c.safe.bottom) / 2.f,
                    0.01f);
        const UiBox pause = root.find("Safe/Top bar/Pause")->GetComponent<UiRect>()->screenBounds();
        EXPECT_GE(pause.x0, 0);
        EXPECT_LE(pause.x1, 540);
        // Three points below the bar's top edge and 10 from the left. The ring starts at 64 - 46 =
        // 18, so this pixel shows only the bar over the backdrop.
        Rgba8 p = canvas.screenPixel(10, static_cast<int>(bar.y1) - 3);
        // The bar's red is 27 at an alpha of 224/255, over a backdrop whose red is 91: about 24 +
        // 11 = 35. The bare backdrop would give 91 and fail the limit of 60, so this proves the
        // bar was drawn.
        EXPECT_LT(p.r, 60) << "the bar's dark blue";
        // The picture is written on each run, into the temporary directory, so saving is tested
        // even when nobody asks to keep the result.
        EXPECT_TRUE(canvas.savePng(path(c.file)));
        // getenv gives null when the variable is not set, and the second copy is then skipped. A
        // slash is added below, so the directory is given without one.
        if (const char* keep = std::getenv("CC_UI_SHOTS")) {
            EXPECT_TRUE(canvas.savePng(std::string(keep) + "/" + c.file));
        }
        render.ReleaseTextures();  // before the canvas's renderer goes
    }
}
