/*
 * Sizes an interface tree to the screen, draws it and finds the object under a pointer. A root
 * node holding the canvas scale is built from the screen size and passed down the tree, with
 * uilayout deriving a child's node from its parent's. Walking and drawing go parent first; hit
 * testing goes last child first and children before parent, so what is drawn on top is hit first.
 * These passes stop at objects that are canvas roots themselves. While enabled, a canvas is
 * registered with the world's UiContext, which sends it pointer tests, and its Update prompts that
 * context to deliver clicks.
 */
#include "platform/ui/UiCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidget.h"

namespace cc {

namespace {

// Depth-first over the active objects below `obj` (children in order), not
// entering objects that are canvases of their own.
template <class Enter, class Leave>
void walkChildren(const GameObject& obj, const UiNode& node, Enter& enter, Leave& leave) {
    if (obj.childCount() == 0) return;
    // The part of the layout that siblings share is worked out once here, then combined with each
    // child.
    const UiNode base = uilayout::forChildren(node, obj);
    for (GameObject* ch : obj.children()) {
        if (!ch->activeInHierarchy() || ch->destroying() || uilayout::isCanvasRoot(*ch)) continue;
        UiNode n = uilayout::child(base, *ch);
        // A false result from `enter` skips the subtree, yet `leave` still runs, so the two calls
        // stay paired.
        if (enter(*ch, n)) walkChildren(*ch, n, enter, leave);
        leave(*ch, n);
    }
}

// An enabled widget takes the pointer even while it is not interactable, so a disabled button
// still stops the press. A graphic must also be marked as a raycast target.
bool takesPointer(const GameObject& obj) {
    for (auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (const auto* g = c->as<UiGraphic>(); g && g->raycastTarget) return true;
        if (c->as<UiWidget>()) return true;
    }
    return false;
}

// The topmost object under `p` below `obj` (children after their parent, the
// last child on top), or none.
GameObject* hitBelow(const GameObject& obj, const UiNode& node, Vec2 p) {
    if (obj.childCount() == 0) return nullptr;
    const UiNode base = uilayout::forChildren(node, obj);
    const auto& kids = obj.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        GameObject* ch = *it;
        if (!ch->activeInHierarchy() || ch->destroying() || uilayout::isCanvasRoot(*ch)) continue;
        UiNode n = uilayout::child(base, *ch);
        // A group that lets presses through drops the whole subtree here, before its descendants
        // are looked at.
        if (!n.blocksRaycasts) continue;
        if (GameObject* hit = hitBelow(*ch, n, p)) return hit;
        // The mask is tested in screen points but the rectangle in the element's own space, so the
        // point goes back through the inverse matrix. A rotated or scaled element is then still a
        // plain box test.
        if (n.clipped && !n.clip.contains(p)) continue;
        if (takesPointer(*ch) && n.rect.contains(n.toScreen.inverse().point(p))) return ch;
    }
    return nullptr;
}

}  // namespace

float UiCanvas::scaleFor(int sw, int sh) const {
    if (sw <= 0 || sh <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float m = clamp01(matchWidthOrHeight);
    const float lw = std::log2(sw / referenceResolution.x);
    const float lh = std::log2(sh / referenceResolution.y);
    return std::exp2(lerp(lw, lh, m));
}

float UiCanvas::scaleFactor() const {
    return scaleFor(world().screenWidth, world().screenHeight);
}

Vec2 UiCanvas::size() const {
    const float s = scaleFactor();
    return {world().screenWidth / s, world().screenHeight / s};
}

UiNode UiCanvas::rootNode() const {
    return rootNode(world().screenWidth, world().screenHeight);
}

UiNode UiCanvas::rootNode(int sw, int sh) const {
    UiNode n;
    const float s = scaleFor(sw, sh);
    n.canvasScale = s;
    n.rect = {0, 0, sw / s, sh / s};
    n.toScreen = {s, 0, 0, s, 0, 0};
    // A group on the canvas's own object is applied here because the walks start with its
    // children. Its values are copied, not multiplied, as nothing lies above the root.
    if (const UiGroup* g = gameObject().GetComponent<UiGroup>(); g && g->enabled()) {
        n.alpha = g->alpha;
        n.interactable = g->interactable;
        n.blocksRaycasts = g->blocksRaycasts;
    }
    return n;
}

void UiCanvas::walk(const std::function<bool(GameObject&, const UiNode&)>& visit) const {
    auto enter = [&](GameObject& o, const UiNode& n) { return visit(o, n); };
    auto leave = [](GameObject&, const UiNode&) {};
    walkChildren(gameObject(), rootNode(), enter, leave);
}

GameObject* UiCanvas::hitTest(Vec2 p) const {
    if (!isActiveAndEnabled()) return nullptr;
    const UiNode root = rootNode();
    if (!root.blocksRaycasts) return nullptr;
    return hitBelow(gameObject(), root, p);
}

namespace {

// Draws a tree: each object's graphics, then its children; masks narrow the
// renderer's clip and the culling viewport for the children and restore them.
struct TreeDrawer {
    DrawContext& ctx;
    SDL_Rect outerClip{};
    bool outerClipped = false;
    PixelRect outerViewport;

    explicit TreeDrawer(DrawContext& c) : ctx(c) {
        outerClipped = SDL_RenderIsClipEnabled(ctx.sdl);
        if (outerClipped) SDL_RenderGetClipRect(ctx.sdl, &outerClip);
        outerViewport = ctx.viewport;
    }

    void clipTo(const UiNode& n) {
        // Outside any mask the state found at construction comes back, so a clip set by the caller
        // survives the drawing.
        if (!n.clipped) {
            ctx.viewport = outerViewport;
            SDL_RenderSetClipRect(ctx.sdl, outerClipped ? &outerClip : nullptr);
            return;
        }
        Vec2 a = ctx.screenMatrix.point({n.clip.x0, n.clip.y1});  // top-left in pixels
        Vec2 b = ctx.screenMatrix.point({n.clip.x1, n.clip.y0});
        // A mask can only narrow what the caller allowed. If the two do not overlap, the maxima
        // below turn the inverted box into an empty one.
        PixelRect px{std::max(a.x, outerViewport.x0), std::max(a.y, outerViewport.y0),
                     std::min(b.x, outerViewport.x1), std::min(b.y, outerViewport.y1)};
        px.x1 = std::max(px.x1, px.x0);
        px.y1 = std::max(px.y1, px.y0);
        ctx.viewport = px;
        // Edges are rounded, not the width: 10.4 to 20.6 becomes 10 to 21, 11 pixels wide. Two
        // masks that meet at an edge therefore round it to the same pixel.
        SDL_Rect r{static_cast<int>(std::lround(px.x0)), static_cast<int>(std::lround(px.y0)), 0,
                   0};
        r.w = static_cast<int>(std::lround(px.x1)) - r.x;
        r.h = static_cast<int>(std::lround(px.y1)) - r.y;
        if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};  // nothing visible
        SDL_RenderSetClipRect(ctx.sdl, &r);
    }

    void children(const GameObject& obj, const UiNode& node) {
        if (obj.childCount() == 0) return;
        const UiNode base = uilayout::forChildren(node, obj);
        // An inherited mask leaves the clip as it is, so the renderer is touched only where this
        // object changes it. The clipTo(node) after the loop puts the parent's clip back before
        // the next sibling draws.
        const bool masked =
            base.clipped &&
            (!node.clipped || base.clip.x0 != node.clip.x0 || base.clip.y0 != node.clip.y0 ||
             base.clip.x1 != node.clip.x1 || base.clip.y1 != node.clip.y1);
        if (masked) clipTo(base);
        for (GameObject* ch : obj.children()) {
            if (!ch->activeInHierarchy() || ch->destroying() || uilayout::isCanvasRoot(*ch))
                continue;
            element(*ch, uilayout::child(base, *ch));
        }
        if (masked) clipTo(node);
    }

    void element(const GameObject& obj, const UiNode& n) {
        if (n.alpha <= 0) return;  // an invisible group hides everything below it
        // A disabled graphic is skipped on its own; the object's children still draw.
        for (auto& c : obj.components())
            if (const auto* g = c->as<UiGraphic>(); g && g->enabled())
                g->drawUi(ctx, n);
        children(obj, n);
    }
};

}  // namespace

void UiCanvas::draw(DrawContext& ctx) const {
    // The drawer records the current clip and viewport in its constructor, so it must be made
    // before drawing changes them. The screen size comes from the context here, while walk and
    // hitTest use the world's.
    TreeDrawer d(ctx);
    d.children(gameObject(), rootNode(ctx.screenWidth, ctx.screenHeight));
}

void UiCanvas::OnEnable() {
    UiContext::of(world()).addCanvas(*this);
}

void UiCanvas::OnDisable() {
    UiContext::of(world()).removeCanvas(*this);
}

void UiCanvas::Update() {
    // Every updating canvas calls this, but dispatch acts once per frame number, so further
    // canvases add nothing.
    UiContext::of(world()).dispatch();
}

CC_COMPONENT(UiCanvas)

}  // namespace cc
