#pragma once
// A flame that burns for m_onDuration and pauses for m_offDuration, over and over. Burning shows
// every direct child of its object (the fire effect and its "HazardFire" collider); off hides them.
//
// The countdown runs on frame time x the world time scale (no per-object factor).
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Flame : public Component {
  public:
    float m_onDuration = 2;   // seconds on
    float m_offDuration = 2;  // seconds off
    float m_timer = 0;        // countdown of the current phase
    bool m_on = true;         // burning

    static void Fields(FieldList<Flame>& f) {
        f.add("m_onDuration", &Flame::m_onDuration)
            .add("m_offDuration", &Flame::m_offDuration)
            .add("m_timer", &Flame::m_timer)
            .add("m_on", &Flame::m_on);
    }

    // Sets the state, restarts its countdown and shows or hides the children.
    void TurnOn();
    void TurnOff();

    void Awake() override { TurnOn(); }
    void Update() override;

  private:
    void SetState(bool on);
};

}  // namespace cc
