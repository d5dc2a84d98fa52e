#pragma once
// Flashes an object as a timer runs out (the shield bubble): steady above 4 s left, then flipping
// every 4/15 s, every 2/15 s from 2 s and every 1/15 s from 1 s; hidden at exactly 0.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ObjectTimerFlasher : public Component {
  public:
    Ref<GameObject> m_objectToFlash;
    float preRemaining = 0;  // the remaining time passed at the previous call
    // The sound played when the object flips to shown, by its catalogue name ("None": silent).
    std::string m_flashSFX = "None";

    static void Fields(FieldList<ObjectTimerFlasher>& f) {
        f.add("m_objectToFlash", &ObjectTimerFlasher::m_objectToFlash)
            .add("preRemaining", &ObjectTimerFlasher::preRemaining)
            .add("m_flashSFX", &ObjectTimerFlasher::m_flashSFX);
    }

    void UpdateTimer(float timeRemaining);
};

}  // namespace cc
