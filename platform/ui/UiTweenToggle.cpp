/*
 * Moves one property of its object between two values, at once or through a tween. Toggle, Open
 * and Close go through go(), which starts from the property's present value, so a reversal does
 * not jump. current() and set() read and write the chosen property and must agree on which parts
 * of the Vec3 they use. handle_ holds the one running tween and is killed before another move
 * starts.
 */
#include "platform/ui/UiTweenToggle.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

namespace cc {

void UiTweenToggle::Awake() {
    // The group has to exist before Snap, since set() drops an alpha that has no group to go to.
    if (property == UiTweenProperty::Alpha && !gameObject().GetComponent<UiGroup>())
        gameObject().AddComponent<UiGroup>();
    // A Snap, Open or Close made before this point has set placed_, and startOpen must not undo
    // it.
    if (!placed_) Snap(startOpen);
}

// Snap runs no callbacks, so a tween cut short here does not report arrival.
void UiTweenToggle::OnDisable() {
    // A routine ends with its component: leave the value where it was heading.
    if (handle_.running()) Snap(open_);
}

Vec3 UiTweenToggle::current() const {
    GameObject& o = gameObject();
    switch (property) {
        case UiTweenProperty::Position:
            if (auto* r = o.GetComponent<UiRect>())
                return {r->anchoredPosition.x, r->anchoredPosition.y, 0};
            return o.localPosition();
        case UiTweenProperty::Scale:
            return o.localScale();
        case UiTweenProperty::Rotation:
            return {o.localRotation(), 0, 0};
        case UiTweenProperty::Alpha:
            if (auto* g = o.GetComponent<UiGroup>()) return {g->alpha, 0, 0};
            return {1, 0, 0};
    }
    return {};
}

void UiTweenToggle::set(Vec3 v) {
    GameObject& o = gameObject();
    switch (property) {
        case UiTweenProperty::Position:
            if (auto* r = o.GetComponent<UiRect>())
                r->anchoredPosition = {v.x, v.y};
            else
                o.setLocalPosition(v);
            break;
        case UiTweenProperty::Scale:
            o.setLocalScale(v);
            break;
        case UiTweenProperty::Rotation:
            o.setLocalRotation(v.x);
            break;
        case UiTweenProperty::Alpha:
            if (auto* g = o.GetComponent<UiGroup>()) g->alpha = v.x;
            break;
    }
}

void UiTweenToggle::Snap(bool open) {
    // Killed first, or a tween still running would write over the snapped value.
    handle_.kill();
    open_ = open;
    placed_ = true;
    set(open ? openValue : closedValue);
}

void UiTweenToggle::Toggle() {
    go(!open_);
}
void UiTweenToggle::Open() {
    go(true);
}
void UiTweenToggle::Close() {
    go(false);
}

void UiTweenToggle::go(bool open) {
    if (open == open_ && !handle_.running()) {
        // Already there: still report arrival, so a caller waiting for it goes on.
        auto& calls = open ? onOpened : onClosed;
        auto copy = calls;
        for (auto& f : copy)
            if (f) f();
        return;
    }
    handle_.kill();
    // Set at the start of the move, so a Toggle() midway sees the new target and turns back.
    open_ = open;
    placed_ = true;
    const Vec3 from = current(), to = open ? openValue : closedValue;
    // A tween turned back midway takes the part of the time it has to go back.
    const Vec3 span = openValue - closedValue;
    const float full = span.length();
    // With values 0 and 100, closing from 30 has 30 of 100 to cover, so a duration of 0.3 becomes
    // 0.09. Equal values would divide by zero and take the full duration instead. The delay is not
    // shortened.
    const float part = full > 1e-6f ? clamp01((to - from).length() / full) : 1.f;
    Ref<UiTweenToggle> self(this);
    // k is not clamped here, so an ease that overshoots carries the value past its target.
    Tween t = Tween::Number(0, 1, duration * part, [self, from, to](float k) {
        if (self) self->set(from + (to - from) * k);
    });
    t.ease(open ? openEase : closeEase).delay(delay).unscaled(unscaledTime);
    t.onComplete([self, open] {
        if (!self) return;
        auto copy = open ? self->onOpened : self->onClosed;
        for (auto& f : copy)
            if (f) f();
    });
    // The tween built above is dropped unplayed, so its completion callback cannot report a second
    // time.
    if (!isActiveAndEnabled()) {
        // Nothing plays on an inactive object: arrive at once.
        set(to);
        auto copy = open ? onOpened : onClosed;
        for (auto& f : copy)
            if (f) f();
        return;
    }
    handle_ = t.play(*this);
}

void UiTweenToggle::HashState(StateHasher& h) const {
    // Only the target is hashed, not how far the tween has come.
    h.value(open_);
}

CC_COMPONENT(UiTweenToggle)

}  // namespace cc
