/*
 * Keeps an on/off value and shows the object that matches it. A click runs the inherited onClick
 * callbacks and then setOn, which updates the graphics before it tells listeners and runs the
 * action. Both loops walk a copy of the list and check a Ref to the toggle, because a callback may
 * change the list or destroy the toggle.
 */
#include "platform/ui/UiToggle.h"

#include "platform/GameObject.h"
#include "platform/ui/UiGraphic.h"

namespace cc {

void UiToggle::Fields(FieldList<UiToggle>& f) {
    f.add("isOn", &UiToggle::isOn)
        .add("onGraphic", &UiToggle::onGraphic)
        .add("offGraphic", &UiToggle::offGraphic);
    addButtonFields(f);
}

void UiToggle::OnEnable() {
    showGraphics();
}

void UiToggle::Start() {
    showGraphics();
}

void UiToggle::showGraphics() {
    if (GameObject* g = onGraphic.get()) g->SetActive(isOn);
    if (GameObject* g = offGraphic.get()) g->SetActive(!isOn);
}

void UiToggle::setOn(bool on, bool notify) {
    // Setting the value it already has does nothing, so a listener that sets it again does not
    // loop.
    if (on == isOn) return;
    isOn = on;
    showGraphics();
    if (!notify) return;
    Ref<UiToggle> self(this);
    auto callbacks = onValueChanged;
    for (auto& f : callbacks) {
        if (!self) return;
        // Passes the present isOn, so if one callback flips the toggle, those after it get the
        // newer value.
        if (f) f(*this, isOn);
    }
    if (self && !action.empty()) runUiAction(*this, action);
}

void UiToggle::handleClick() {
    // A toggle's click is its change: onClick callbacks too, then the value.
    Ref<UiToggle> self(this);
    auto callbacks = UiButton::onClick;
    for (auto& f : callbacks) {
        if (!self) return;
        if (f) f(*this);
    }
    // isOn is read after the callbacks, so a change made by one of them is what gets flipped.
    if (self) setOn(!isOn, true);
}

CC_COMPONENT(UiToggle)

}  // namespace cc
