/*
 * Turns a caller's countdown into switching one object on and off, keeping the shown state in the
 * object's own active flag and the last flashing time in preRemaining.
 */
#include "gameplay/ObjectTimerFlasher.h"

#include "audio/AudioManager.h"
#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(ObjectTimerFlasher)

void ObjectTimerFlasher::UpdateTimer(float timeRemaining) {
    GameObject* obj = m_objectToFlash.get();
    if (!obj) return;
    if (timeRemaining == 0) {
        obj->SetActive(false);
        return;
    }
    float period;
    if (timeRemaining <= 1)
        period = 1.f / 15.f;
    else if (timeRemaining <= 2)
        period = 2.f / 15.f;
    else if (timeRemaining <= 4)
        period = 4.f / 15.f;
    else {
        obj->SetActive(true);
        return;
    }
    bool visible = obj->activeSelf();
    // Both times are divided by the current period, and a changed whole part flips the object: at
    // 4/15 s, going from 2.70 to 2.65 takes it from 10 to 9.
    if (static_cast<int>(timeRemaining / period) != static_cast<int>(preRemaining / period)) {
        visible = !visible;
        if (visible && m_flashSFX != "None")
            if (auto* am = AudioManager::InstanceIn(world())) am->PlaySound(obj, m_flashSFX);
    }
    preRemaining = timeRemaining;
    obj->SetActive(visible);
}

}  // namespace cc
