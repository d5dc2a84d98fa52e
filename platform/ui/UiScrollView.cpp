/*
 * Moves a content rectangle inside a view in three modes that share its anchoredPosition:
 * dragging, gliding to an item, and free motion. The pointer callbacks add up rawOffset_ without
 * limits and show it through rubber. LateUpdate measures the drag's speed, then uses it after
 * release for inertia, the edge spring and the start of a glide. Limits and item positions are
 * measured on screen from freshly resolved layouts and divided by the parent's scale to give
 * offsets. Starting a drag ends a glide, and the other way round.
 */
#include "platform/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"

namespace cc {

namespace {

// A critically damped spring towards `target` (smoothTime: about the time to get there).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x): x = 1 gives 1 / 2.715, about 0.368. It stays between 0 and 1 for any
    // positive x, so a long frame cannot blow the spring up.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {  // no overshoot
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

// How far content dragged `over` past an edge shows, for a view `size` long.
float rubberDelta(float over, float size) {
    if (size <= 0) return 0;
    // Grows ever more slowly and never reaches `size`: 100 past the edge of a view 200 long shows
    // as about 43.
    const float k = 1.f - 1.f / (std::fabs(over) * 0.55f / size + 1.f);
    return k * size * (over < 0 ? -1.f : 1.f);
}

float get(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void put(Vec2& v, int axis, float x) {
    (axis == 0 ? v.x : v.y) = x;
}

}  // namespace

void UiScrollView::Fields(FieldList<UiScrollView>& f) {
    f.add("content", &UiScrollView::content)
        .add("viewport", &UiScrollView::viewport)
        .add("horizontal", &UiScrollView::horizontal)
        .add("vertical", &UiScrollView::vertical)
        .add("movementType", &UiScrollView::movementType)
        .add("elasticity", &UiScrollView::elasticity)
        .add("inertia", &UiScrollView::inertia)
        .add("decelerationRate", &UiScrollView::decelerationRate)
        .add("snap", &UiScrollView::snap)
        .add("snapSpeed", &UiScrollView::snapSpeed)
        .add("snapTime", &UiScrollView::snapTime);
    addWidgetFields(f);
}

UiRect* UiScrollView::viewRect() const {
    // May be null when there is neither a viewport nor a UiRect on the view itself; callers check
    // for that.
    if (UiRect* v = viewport.get()) return v;
    return gameObject().GetComponent<UiRect>();
}

Vec2 UiScrollView::contentOffset() const {
    const UiRect* c = content.get();
    return c ? c->anchoredPosition : Vec2{};
}

void UiScrollView::setContentOffset(Vec2 offset) {
    if (UiRect* c = content.get()) c->anchoredPosition = offset;
    // Speed and glide are both dropped, or the next LateUpdate would move the content away from
    // the offset just set.
    velocity_ = {};
    snapping_ = false;
}

void UiScrollView::offsetRange(Vec2& lo, Vec2& hi) const {
    const Vec2 o = contentOffset();
    // With no content, no view or no scale to measure by, the range is just the current offset.
    lo = hi = o;
    const UiRect* c = content.get();
    const UiRect* v = viewRect();
    if (!c || !v) return;
    const UiNode cn = uilayout::resolve(c->gameObject());
    const UiNode vn = uilayout::resolve(v->gameObject());
    const UiBox cb = uilayout::screenBounds(cn.toScreen, cn.rect);
    const UiBox vb = uilayout::screenBounds(vn.toScreen, vn.rect);
    // Content offsets are in its parent's units.
    const GameObject* parent = c->gameObject().parent();
    // Screen points per unit of the parent: at 2, a gap of 50 points is an offset of 25.
    const float k = parent ? uilayout::resolve(*parent).toScreen.vector({1, 0}).length() : 1.f;
    if (k <= 0) return;
    for (int axis = 0; axis < 2; ++axis) {
        const float c0 = axis ? cb.y0 : cb.x0, c1 = axis ? cb.y1 : cb.x1;
        const float v0 = axis ? vb.y0 : vb.x0, v1 = axis ? vb.y1 : vb.x1;
        // One limit lines up the far edges, the other the near edges. For a view 0..100, content
        // -50..200, offset 0 and k = 1, they are -100 and 50. Adding the current offset makes the
        // limits hold still while the content moves.
        float a = get(o, axis) + (v1 - c1) / k, b = get(o, axis) + (v0 - c0) / k;
        if (c1 - c0 < v1 - v0) {
            // Shorter than the view: it rests at the top (or the left).
            a = b = get(o, axis) + (axis ? (v1 - c1) : (v0 - c0)) / k;
        }
        // Callers pass these to std::clamp, which needs lo <= hi.
        put(lo, axis, std::min(a, b));
        put(hi, axis, std::max(a, b));
    }
}

// Takes the raw offset, not the one already shown, so resistance does not build up from one drag
// event to the next. Unrestricted movement returns it unchanged.
Vec2 UiScrollView::rubber(Vec2 raw) const {
    Vec2 lo, hi;
    offsetRange(lo, hi);
    const UiRect* v = viewRect();
    const Vec2 size = v ? v->size() : Vec2{};
    Vec2 out = raw;
    for (int axis = 0; axis < 2; ++axis) {
        const float x = get(raw, axis), a = get(lo, axis), b = get(hi, axis);
        if (movementType == UiScrollMovement::Clamped) {
            put(out, axis, std::clamp(x, a, b));
        } else if (movementType == UiScrollMovement::Elastic) {
            if (x < a) put(out, axis, a + rubberDelta(x - a, get(size, axis)));
            if (x > b) put(out, axis, b + rubberDelta(x - b, get(size, axis)));
        }
    }
    return out;
}

void UiScrollView::onBeginDrag(int pointer, Vec2 at) {
    dragging_ = true;
    pointer_ = pointer;
    snapping_ = false;
    // Lets LateUpdate pick a new item to snap to after this drag.
    snapTarget_ = -1;
    velocity_ = {};
    dragStartOffset_ = rawOffset_ = prevOffset_ = contentOffset();
    lastPointer_ = at;
}

void UiScrollView::onDrag(int pointer, Vec2 at, Vec2 delta) {
    // Only the pointer that began the drag moves the content; a second finger is ignored.
    if (!dragging_ || pointer != pointer_) return;
    lastPointer_ = at;
    UiRect* c = content.get();
    if (!c) return;
    const GameObject* parent = c->gameObject().parent();
    const float k = parent ? uilayout::resolve(*parent).toScreen.vector({1, 0}).length() : 1.f;
    if (k <= 0) return;
    if (horizontal) rawOffset_.x += delta.x / k;
    if (vertical) rawOffset_.y += delta.y / k;
    c->anchoredPosition = rubber(rawOffset_);
}

void UiScrollView::onEndDrag(int pointer, Vec2) {
    // velocity_ is left as it is, so the content coasts on from the release speed. A cancelled
    // drag ends the same way.
    if (pointer == pointer_) dragging_ = false;
}

void UiScrollView::onCancel(int pointer) {
    onEndDrag(pointer, {});
}

int UiScrollView::nearestItem() const {
    const UiRect* c = content.get();
    const UiRect* v = viewRect();
    if (!c || !v) return -1;
    const UiBox vb = v->screenBounds();
    const Vec2 centre = vb.centre();
    int best = -1, index = 0;
    float bestD = 0;
    for (GameObject* item : c->gameObject().children()) {
        // Inactive and dying children take no index. offsetFor must skip the same ones, or an
        // index would mean a different item there.
        if (!item->activeSelf() || item->destroying()) continue;
        const UiNode n = uilayout::resolve(*item);
        const Vec2 ic = uilayout::screenBounds(n.toScreen, n.rect).centre();
        // Only the scrolling axes count, so a sideways offset of items in a vertical list has no
        // effect.
        const float d = (horizontal ? std::fabs(ic.x - centre.x) : 0.f) +
                        (vertical ? std::fabs(ic.y - centre.y) : 0.f);
        // On a tie the earlier item wins.
        if (best < 0 || d < bestD) {
            best = index;
            bestD = d;
        }
        ++index;
    }
    return best;
}

Vec2 UiScrollView::offsetFor(int index) const {
    const Vec2 o = contentOffset();
    const UiRect* c = content.get();
    const UiRect* v = viewRect();
    if (!c || !v || index < 0) return o;
    int i = 0;
    for (GameObject* item : c->gameObject().children()) {
        if (!item->activeSelf() || item->destroying()) continue;
        if (i++ != index) continue;
        const UiNode n = uilayout::resolve(*item);
        const Vec2 ic = uilayout::screenBounds(n.toScreen, n.rect).centre();
        const Vec2 vc = v->screenBounds().centre();
        const GameObject* parent = c->gameObject().parent();
        const float k = parent ? uilayout::resolve(*parent).toScreen.vector({1, 0}).length() : 1.f;
        Vec2 target = o;
        // The content moves by the gap between the centres: an item at 300, the view's centre at
        // 100 and k = 2 give -100 units.
        if (horizontal) target.x += (vc.x - ic.x) / k;
        if (vertical) target.y += (vc.y - ic.y) / k;
        Vec2 lo, hi;
        offsetRange(lo, hi);
        // Items near the ends may stay off centre, because the content stops at its edges.
        return {std::clamp(target.x, lo.x, hi.x), std::clamp(target.y, lo.y, hi.y)};
    }
    return o;
}

void UiScrollView::scrollToItem(int index, bool animate) {
    if (!content) return;
    const Vec2 to = offsetFor(index);
    dragging_ = false;
    velocity_ = {};
    snapTarget_ = index;
    // A snapTime of 0 must take this path, since the glide divides by it. Here onSnapped is not
    // called.
    if (!animate || snapTime <= 0) {
        content->anchoredPosition = to;
        snapping_ = false;
        return;
    }
    snapping_ = true;
    snapFrom_ = contentOffset();
    snapTo_ = to;
    snapT_ = 0;
}

void UiScrollView::LateUpdate() {
    UiRect* c = content.get();
    if (!c) return;
    const float dt = world().time().unscaledDeltaTime;
    // Nothing moves without elapsed time, and the speed below divides by dt.
    if (dt <= 0) return;
    const Vec2 offset = c->anchoredPosition;
    if (dragging_) {
        // The release speed: the drag's recent motion, smoothed over a few frames.
        const Vec2 now = (offset - prevOffset_) / dt;
        // At 60 frames per second each frame counts for about a sixth: a jump from rest to 300
        // units per second first reads as 50. Holding still before release lets the speed fade, so
        // the content is not flung.
        velocity_ = velocity_ + (now - velocity_) * std::min(1.f, dt * 10.f);
        prevOffset_ = offset;
        return;
    }
    if (snapping_) {
        snapT_ += dt;
        const float p = clamp01(snapT_ / snapTime);
        c->anchoredPosition = snapFrom_ + (snapTo_ - snapFrom_) * easeValue(Ease::OutCubic, p);
        if (p >= 1) {
            // Cleared before the callbacks, so that one of them can start another glide with
            // scrollToItem.
            snapping_ = false;
            Ref<UiScrollView> self(this);
            // A copy, because a callback that changes onSnapped would otherwise disturb the loop.
            auto calls = onSnapped;
            for (auto& f : calls)
                if (self && f) f(*this, snapTarget_);
        }
        prevOffset_ = c->anchoredPosition;
        return;
    }
    Vec2 lo, hi;
    offsetRange(lo, hi);
    Vec2 o = offset;
    bool outside = false;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) {
            // Speed picked up on a locked axis must not count in the snap test below.
            put(velocity_, axis, 0);
            continue;
        }
        float x = get(o, axis), v = get(velocity_, axis);
        const float a = get(lo, axis), b = get(hi, axis);
        const float edge = std::clamp(x, a, b);
        if (movementType == UiScrollMovement::Elastic && x != edge) {
            // The spring starts with the speed the content had when it crossed the edge, so it may
            // travel further out before it turns back.
            x = smoothDamp(x, edge, v, elasticity, dt);
            // Settles exactly on the edge; while it is outside, snapping has to wait.
            if (std::fabs(x - edge) < 0.01f) x = edge, v = 0;
            outside = outside || x != edge;
        } else if (inertia) {
            // The power of dt makes the slowdown independent of the frame rate: at 0.135, a speed
            // of 300 falls to about 110 after half a second.
            v *= std::pow(decelerationRate, dt);
            // Decay alone would never reach zero.
            if (std::fabs(v) < 1) v = 0;
            x += v * dt;
            if (movementType == UiScrollMovement::Clamped && (x < a || x > b)) {
                x = std::clamp(x, a, b);
                v = 0;
            }
        } else {
            v = 0;
        }
        put(o, axis, x);
        put(velocity_, axis, v);
    }
    c->anchoredPosition = o;
    prevOffset_ = o;
    // snapTarget_ keeps the last index until the next drag begins, so a finished glide does not
    // start again each frame. It begins at -1, so a view that has never been dragged snaps too.
    if (snap && !outside && snapTarget_ < 0 && velocity_.length() < snapSpeed) {
        const int target = nearestItem();
        if (target >= 0) scrollToItem(target, true);
    }
}

void UiScrollView::HashState(StateHasher& h) const {
    // Adds the motion state, which Fields does not list.
    h.value(velocity_.x);
    h.value(velocity_.y);
    h.value(dragging_);
    h.value(snapping_);
}

CC_COMPONENT(UiScrollView)

}  // namespace cc
