/*
 * Enabling obtains a copy, parents and activates it, stores it in `instance`, and only then pushes
 * the settings, because both push methods reach the copy through `instance`. Disabling empties
 * `instance`, so the next enable asks for a copy again. m_isPooler carries the copy's origin from
 * MakeCopy to OnDisable, which chooses between deactivating and destroying.
 */
#include "gameplay/PrefabInstance.h"

#include "core/DTModifier.h"
#include "gameplay/MovementModifier.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/ObjectPooler.h"

namespace cc {

GameObject* PrefabInstance::MakeCopy() {
    m_isPooler = false;
    if (!prefab) return nullptr;
    GameObject* copy = nullptr;
    if (auto* pool = ObjectPooler::Instance()) {
        copy = pool->GetObjectInstance(prefab->name());
        // A pool that yields nothing leaves the flag false, so the instantiated fallback is
        // destroyed on disable.
        m_isPooler = copy != nullptr;
    }
    if (!copy) copy = &Instantiate(world(), *prefab, &gameObject());
    return copy;
}

void PrefabInstance::OnEnable() {
    if (GameObject* copy = instance.get()) {
        copy->SetParent(&gameObject(), false);
        copy->setLocalPosition({0, 0, 0});
        copy->SetActive(true);
        return;
    }
    GameObject* copy = MakeCopy();
    if (!copy) return;
    // Under this object at local position 0, keeping its own local rotation and scale.
    copy->SetParent(&gameObject(), false);
    copy->setLocalPosition({0, 0, 0});
    copy->SetActive(true);
    instance = copy;

    // The neutral values 1 and 0 are not pushed, so the copy keeps the ones it came with.
    if (DtModifier != 1) PushDtModifier(DtModifier);
    if (StartDelay != 0) PushStartDelay(StartDelay);
    ApplyDefaults();
}

void PrefabInstance::OnDisable() {
    GameObject* copy = instance.get();
    instance.reset();
    if (!copy) return;
    if (m_isPooler)
        copy->SetActive(false);  // free again in the pool
    else
        world().Destroy(*copy);
}

void PrefabInstance::PushDtModifier(float dtModifier) {
    DtModifier = dtModifier;
    GameObject* copy = instance.get();
    if (!copy) return;
    // Barrels, movers, rotators and timed toggles (active ones).
    DTModifier::PushDtModifier(*copy, dtModifier);
    // A nested placeholder keeps the value even without a copy; its own OnEnable pushes it later
    // unless it is 1.
    for (PrefabInstance* nested : copy->GetComponentsInChildren<PrefabInstance>())
        if (nested != this) nested->PushDtModifier(dtModifier);
}

void PrefabInstance::PushStartDelay(float startDelay) {
    StartDelay = startDelay;
    GameObject* copy = instance.get();
    if (!copy) return;
    for (MovementModifier* mover : copy->GetComponentsInChildren<MovementModifier>())
        mover->StartDelay = startDelay;
    for (PrefabInstance* nested : copy->GetComponentsInChildren<PrefabInstance>())
        if (nested != this) nested->PushStartDelay(startDelay);
}

CC_COMPONENT(PrefabInstance)

}  // namespace cc
