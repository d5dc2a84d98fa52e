/*
 * Both trigger callbacks filter on their own option and the player tag, then share Toggle, which
 * flips the list through ToggleStates. IsDisabled is the single lock for both directions: Toggle
 * sets it and OnEnable clears it.
 */
#include "gameplay/TriggerToggle.h"

#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"

namespace cc {

void TriggerToggle::Fields(FieldList<TriggerToggle>& f) {
    f.add("ToggleObjects", &TriggerToggle::ToggleObjects)
        .add("ToggleOnEnter", &TriggerToggle::ToggleOnEnter)
        .add("ToggleOnExit", &TriggerToggle::ToggleOnExit)
        .add("DestroyAfterUse", &TriggerToggle::DestroyAfterUse)
        .add("ToggleDefaultStates", &TriggerToggle::ToggleDefaultStates)
        .add("DefaultStatesSet", &TriggerToggle::DefaultStatesSet)
        .add("IsDisabled", &TriggerToggle::IsDisabled);
}

void TriggerToggle::Awake() {
    ToggleDefaultStates = ToggleStates::Record(ToggleObjects);
    DefaultStatesSet = true;
}

void TriggerToggle::OnEnable() {
    if (DefaultStatesSet) ToggleStates::Restore(ToggleObjects, ToggleDefaultStates);
    IsDisabled = false;
}

void TriggerToggle::OnTriggerEnter2D(Collider2D& other) {
    if (ToggleOnEnter && other.gameObject().compareTag(CharacterBall::kTagPlayer)) Toggle();
}

void TriggerToggle::OnTriggerExit2D(Collider2D& other) {
    if (ToggleOnExit && other.gameObject().compareTag(CharacterBall::kTagPlayer)) Toggle();
}

void TriggerToggle::Toggle() {
    if (IsDisabled) return;
    // With both options on and DestroyAfterUse off, entering flips each object and leaving flips
    // it back.
    ToggleStates::Flip(ToggleObjects);
    // Nothing is destroyed; the flag makes later calls return early, so a use on entering also
    // spends the one on leaving.
    if (DestroyAfterUse) IsDisabled = true;
}

CC_COMPONENT(TriggerToggle)

}  // namespace cc
