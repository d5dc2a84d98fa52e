#include "gameplay/ObjectTimerFlasher.h"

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
    if (static_cast<int>(timeRemaining / period) != static_cast<int>(preRemaining / period)) {
        visible = !visible;
        // On shown with m_flashSFX other than "None": AudioManager.PlaySound(m_flashSFX).
    }
    preRemaining = timeRemaining;
    obj->SetActive(visible);
}

}  // namespace cc
