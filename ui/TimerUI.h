#pragma once
// A countdown (the revive offer's): digits "04", "03", ... "00" that change 0.1 s before each
// whole second with a tick, and a clock ring that empties. When it runs out it calls its
// onExpired callbacks (the menu that carries it wires its action there) and stops.
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/WidgetText.h"

namespace cc {

class UiLabel;
class UiSprite;

class TimerUI : public Component {
  public:
    Ref<UiLabel> m_text;             // the countdown digits
    Ref<UiSprite> m_countDownClock;  // the clock ring
    float m_countDownDuration = 4;   // length of the countdown, seconds
    bool m_canCountDown = true;      // counting
    float m_timer = 0;               // time left
    std::string m_tickSFX = "None";  // sound of the catalogue played on each change
    int m_lastSecond = 0;            // the number shown last

    // Called when the countdown runs out (not data: wired by the menu).
    std::vector<std::function<void()>> onExpired;

    static void Fields(FieldList<TimerUI>& f);  // in the .cpp

    float GetDelta() const;
    void Reset();
    bool IsCountingDown() const { return m_timer > 0 && m_canCountDown; }
    void Pause() { m_canCountDown = false; }

    void Awake() override;
    void OnEnable() override { Reset(); }
    void Update() override;

    // The digits for `timeLeft`: "0" followed by the whole seconds left, rounded up at .1.
    static std::string Digits(float timeLeft);

  private:
    WidgetText m_digits;
};

}  // namespace cc
