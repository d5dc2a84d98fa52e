#pragma once
// Flips a list of objects when the ball ("Player") enters its zone (ToggleOnEnter) or leaves it
// (ToggleOnExit). With DestroyAfterUse it works once per enable. The authored states are
// recorded at first activation and restored whenever it is enabled.
#include <vector>

#include "gameplay/TimedToggle.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class TriggerToggle : public Component {
  public:
    std::vector<Ref<GameObject>> ToggleObjects;  // objects flipped
    bool ToggleOnEnter = true;                   // flip when the ball enters the zone
    bool ToggleOnExit = false;                   // flip when the ball leaves the zone
    bool DestroyAfterUse = true;                 // work only once per enable
    std::vector<bool> ToggleDefaultStates;       // authored states
    bool DefaultStatesSet = false;               // recorded
    bool IsDisabled = false;                     // used up

    static void Fields(FieldList<TriggerToggle>& f);

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

  private:
    void Toggle();
};

}  // namespace cc
