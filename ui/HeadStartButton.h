#pragma once
// The head-start button: while the player holds head-start tokens it slides in at the start of
// a run, stays a while and slides out (also when the ball dies). Used ("UseHeadStart" action of
// its button), it spends a token and boosts the ball through its boost power-up.
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class Powerup_Boost;

class HeadStartButton : public Component, public UiActionReceiver {
  public:
    enum class DISPLAY_STATE { NONE = 0, SHOW = 1, HIDING = 2 };

    Vec3 OnScreenPosition{0, -174, 0};       // local position when shown
    Vec3 OffScreenPosition{0, 100, 0};       // local position when hidden
    Curve TransitionCurve = DefaultCurve();  // slide progress; its last key's time is the slide
    float OnScreenDuration = 10;             // seconds on screen after sliding in
    float m_timer = 0;                       // time in the current state
    int m_qty = 0;                           // tokens held when shown
    Ref<Powerup_Boost> m_powerup;            // the boost a head start applies
    DISPLAY_STATE m_state = DISPLAY_STATE::NONE;

    static void Fields(FieldList<HeadStartButton>& f);  // in the .cpp
    static Curve DefaultCurve();

    void Show();
    void Use();

    void Awake() override { Show(); }
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc

CC_ENUM_NAMES(cc::HeadStartButton::DISPLAY_STATE, "NONE", "SHOW", "HIDING")
