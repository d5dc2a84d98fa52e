/*
 * Keeps track of which pointer holds the button, derives its look from that and from whether it is
 * interactable, and runs its callbacks and named action on a click. The look is worked out afresh
 * on each pointer event and every LateUpdate. Click() only queues the button with the UiContext;
 * handleClick() does the calling.
 */
#include "platform/ui/UiButton.h"

#include "platform/GameObject.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"

namespace cc {

void UiButton::Fields(FieldList<UiButton>& f) {
    addButtonFields(f);
}

UiGraphic* UiButton::graphic() const {
    if (UiGraphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<UiGraphic>();
}

void UiButton::Awake() {
    applyLook();
}

void UiButton::OnDisable() {
    // Drops the press, so the button does not come back looking pressed when it is enabled again.
    pressedBy_ = kNone;
    applyLook();
}

void UiButton::LateUpdate() {
    applyLook();  // follows the interactable flag and the groups above
}

void UiButton::applyLook() {
    const bool on = isInteractable();
    const bool down = on && isPressed();
    if (UiGraphic* g = graphic()) {
        g->stateTint = !on ? disabledColor : down ? pressedColor : normalColor;
        if (auto* s = dynamic_cast<UiSprite*>(g))
            s->spriteOverride = !on ? disabledSprite : down ? pressedSprite : std::string();
    }
    if (auto* r = gameObject().GetComponent<UiRect>()) {
        const float k = down ? pressedScale : 1.f;
        r->extraScale = {k, k};
    }
}

void UiButton::onPress(int pointer, Vec2) {
    pressedBy_ = pointer;
    applyLook();
}

// The last pointer to press holds the button, so the release of another one leaves it pressed.
void UiButton::onRelease(int pointer, Vec2, bool) {
    if (pressedBy_ == pointer) pressedBy_ = kNone;
    applyLook();
}

void UiButton::onCancel(int pointer) {
    onRelease(pointer, {}, false);
}

void UiButton::Click() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    UiContext::of(world()).queueClick(*this);
}

void UiButton::handleClick() {
    // A callback may destroy the button, so this is tested before each further use of it.
    Ref<UiButton> self(this);
    auto callbacks = onClick;  // a callback may change the list
    for (auto& f : callbacks) {
        if (!self) return;
        if (f) f(*this);
    }
    if (self && !action.empty()) runUiAction(*this, action);
}

// Receivers nearest the source come first, and the first to return true ends the search. Disabled
// components are passed over.
bool runUiAction(UiWidget& source, const std::string& action) {
    for (GameObject* o = &source.gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* r = dynamic_cast<UiActionReceiver*>(c.get()); r && c->enabled())
                if (r->OnUiAction(action, source)) return true;
    UiContext& ui = UiContext::of(source.world());
    if (ui.runAction(action, source)) return true;
    ui.reportUnhandled(action);
    return false;
}

CC_COMPONENT(UiButton)

}  // namespace cc
