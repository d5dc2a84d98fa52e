#pragma once
// The combo multiplier: its number (pulsing when it rises) and the ring that shows how much of
// the combo's time and segments is left.
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/WidgetText.h"

namespace cc {

class Animator;
class UiSprite;

class MultiplierUI : public Component {
  public:
    Ref<UiSprite> m_timer;                 // the ring (a radial fill)
    Vec2 m_multiplierValues{0.09f, 0.9f};  // ring fill at no time left (x) and full time (y)
    Ref<Animator> MultiplierAnimator;      // pulses when the multiplier rises
    std::string PulseTrigger;
    int m_lastMultiplier = 1;  // the multiplier shown last frame

    static void Fields(FieldList<MultiplierUI>& f);  // in the .cpp

    void Awake() override;
    void Update() override;

    // The ring's fill for the game manager's combo state.
    static float RingFill(float timeRemaining, float timeBetweenBarrels, int segment,
                          int maxSegments, Vec2 values);

  private:
    WidgetText m_text;
};

}  // namespace cc
