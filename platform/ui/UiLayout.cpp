/*
 * Turns anchors, pivots, groups and masks into a UiNode: the element's rectangle about its pivot,
 * its map to the screen, and the alpha, input flags and clip it inherits. One step down the tree
 * is forChildren on the parent, then child on the object, and resolve repeats that step from the
 * root. The order matters, because forChildren narrows the clip and arranges the grid before child
 * reads the result. A disabled component counts as absent.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGrid.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiMask.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSafeArea.h"

namespace cc::uilayout {

namespace {

template <class T>
T* enabledComponent(const GameObject& obj) {
    T* t = obj.GetComponent<T>();
    return t && t->enabled() ? t : nullptr;
}

}  // namespace

UiBox screenBounds(const Affine2& m, const UiBox& r) {
    Vec2 c[4] = {m.point({r.x0, r.y0}), m.point({r.x1, r.y0}), m.point({r.x1, r.y1}),
                 m.point({r.x0, r.y1})};
    // Starts from a real corner, not zeros, so that a box away from the origin does not stretch to
    // include it.
    UiBox b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

UiBox intersect(const UiBox& a, const UiBox& b) {
    UiBox r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Boxes that do not meet collapse to zero size: 0..10 with 20..30 gives 20..20, which
    // UiBox::contains never matches.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

bool isCanvasRoot(const GameObject& obj) {
    return enabledComponent<UiCanvas>(obj) != nullptr;
}

UiCanvas* canvasOf(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (UiCanvas* c = enabledComponent<UiCanvas>(*o)) return c;
    return nullptr;
}

UiNode child(const UiNode& parent, const GameObject& obj) {
    UiNode n = parent;
    // Without an enabled UiRect these defaults stand, and the element fills its parent.
    Vec2 aMin{0, 0}, aMax{1, 1}, pos{}, sd{}, pv{0.5f, 0.5f};
    Vec2 extra{1, 1};
    if (const UiRect* r = enabledComponent<UiRect>(obj)) {
        pv = r->pivot;
        extra = r->extraScale;
        if (r->driven.on) {
            aMin = r->driven.anchorMin;
            aMax = r->driven.anchorMax;
            pos = r->driven.anchoredPosition;
            sd = r->driven.sizeDelta;
        } else {
            aMin = r->anchorMin;
            aMax = r->anchorMax;
            pos = r->anchoredPosition;
            sd = r->sizeDelta;
        }
    }
    if (enabledComponent<UiSafeArea>(obj)) {
        const UiEdges& in = UiContext::of(obj.world()).safeArea();
        float k = parent.canvasScale > 0 ? 1.f / parent.canvasScale : 1.f;
        aMin = {0, 0};
        aMax = {1, 1};
        // Insets are screen points, so k turns them into canvas units. With left 40, right 0 and
        // scale 2, the width shrinks by 20 and the centre moves right by 10, which leaves the
        // right edge in place.
        sd = {-(in.left + in.right) * k, -(in.bottom + in.top) * k};
        pv = {0.5f, 0.5f};
        pos = {(in.left - in.right) * 0.5f * k, (in.bottom - in.top) * 0.5f * k};
    }
    const UiBox& pr = parent.rect;
    const Vec2 psz = pr.size();
    const Vec2 a0{pr.x0 + aMin.x * psz.x, pr.y0 + aMin.y * psz.y};
    const Vec2 a1{pr.x0 + aMax.x * psz.x, pr.y0 + aMax.y * psz.y};
    const Vec2 size = a1 - a0 + sd;
    const Vec3 lp = obj.localPosition();
    const Vec2 at = a0 + Vec2{(a1.x - a0.x) * pv.x, (a1.y - a0.y) * pv.y} + pos + Vec2{lp.x, lp.y};
    // The box is kept relative to the pivot, and `at` carries the position. Size 100 with pivot
    // 0.25 gives -25..75, so rotation and scale turn about 0,0.
    n.rect = {-pv.x * size.x, -pv.y * size.y, (1 - pv.x) * size.x, (1 - pv.y) * size.y};
    const Vec3 ls = obj.localScale();
    n.toScreen =
        parent.toScreen * Affine2::trs(at, obj.localRotation(), {ls.x * extra.x, ls.y * extra.y});
    if (const UiGroup* g = enabledComponent<UiGroup>(obj)) {
        // Ignoring the parents replaces the inherited values; otherwise alphas multiply and one
        // false flag switches off the whole subtree.
        if (g->ignoreParentGroups) {
            n.alpha = g->alpha;
            n.interactable = g->interactable;
            n.blocksRaycasts = g->blocksRaycasts;
        } else {
            n.alpha *= g->alpha;
            n.interactable = n.interactable && g->interactable;
            n.blocksRaycasts = n.blocksRaycasts && g->blocksRaycasts;
        }
    }
    return n;
}

UiNode forChildren(const UiNode& node, const GameObject& obj) {
    UiNode n = node;
    if (const UiMask* m = enabledComponent<UiMask>(obj); m && m->clipChildren) {
        UiBox b = screenBounds(node.toScreen, node.rect);
        n.clip = node.clipped ? intersect(node.clip, b) : b;
        n.clipped = true;
    }
    if (const UiGrid* g = enabledComponent<UiGrid>(obj)) g->arrange(node.rect.size());
    return n;
}

UiNode resolve(const GameObject& obj) {
    // Stops the recursion at the nearest canvas, so masks and groups above a nested canvas do not
    // reach its tree.
    if (const UiCanvas* c = enabledComponent<UiCanvas>(obj)) return c->rootNode();
    if (!obj.parent()) {
        UiNode root;
        root.rect = {0, 0, static_cast<float>(obj.world().screenWidth),
                     static_cast<float>(obj.world().screenHeight)};
        return child(root, obj);
    }
    const GameObject& p = *obj.parent();
    return child(forChildren(resolve(p), p), obj);
}

}  // namespace cc::uilayout
