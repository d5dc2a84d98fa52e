/*
 * Slides the button between two local positions with a small state machine stepped by Update: SHOW
 * covers the slide in and the stay, HIDING the slide out, and NONE pins the button off screen.
 * Show starts the cycle and Use cuts it short. m_timer is shared by the states, so each change of
 * state resets it to 0.
 */
#include "ui/HeadStartButton.h"

#include "gameplay/CharacterBall.h"
#include "gameplay/Powerup_Boost.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "progression/InventoryManager.h"

namespace cc {

void HeadStartButton::Fields(FieldList<HeadStartButton>& f) {
    f.add("OnScreenPosition", &HeadStartButton::OnScreenPosition)
        .add("OffScreenPosition", &HeadStartButton::OffScreenPosition)
        .add("TransitionCurve", &HeadStartButton::TransitionCurve)
        .add("OnScreenDuration", &HeadStartButton::OnScreenDuration)
        .add("m_timer", &HeadStartButton::m_timer)
        .add("m_qty", &HeadStartButton::m_qty)
        .add("m_powerup", &HeadStartButton::m_powerup)
        .add("m_state", &HeadStartButton::m_state);
}

CC_COMPONENT(HeadStartButton)

Curve HeadStartButton::DefaultCurve() {
    // A straight line from 0 at 0 s to 1 at 0.4 s, so the slide lasts 0.4 s and is halfway at 0.2
    // s.
    return Curve::Linear(0, 0, 0.4f, 1);
}

void HeadStartButton::Show() {
    const InventoryManager* inv = InventoryManager::InstanceIn(world());
    if (!inv) return;
    m_qty = inv->GetQty(InventoryManager::HEADSTART);
    // Without tokens the state is left alone, so a button at rest stays off screen.
    if (m_qty <= 0) return;
    m_timer = 0;
    m_state = DISPLAY_STATE::SHOW;
}

void HeadStartButton::Update() {
    const float dt = world().time().deltaTime;
    const float slide = TransitionCurve.lastTime();
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    switch (m_state) {
        case DISPLAY_STATE::SHOW:
            m_timer += dt;
            // With the default positions y runs from 100 to -174, passing -37 at half progress.
            // Once the slide is over, staying in place relies on the curve holding its last value.
            gameObject().setLocalPosition(OffScreenPosition +
                                          (OnScreenPosition - OffScreenPosition) *
                                              TransitionCurve(m_timer));
            // The stay is counted after the slide: with the defaults hiding starts at 0.4 + 10 =
            // 10.4 s, or at once when the ball dies.
            if (m_timer >= slide + OnScreenDuration || (ball && ball->IsDead())) {
                m_timer = 0;
                m_state = DISPLAY_STATE::HIDING;
            }
            break;
        case DISPLAY_STATE::HIDING:
            m_timer += dt;
            gameObject().setLocalPosition(OnScreenPosition +
                                          (OffScreenPosition - OnScreenPosition) *
                                              TransitionCurve(m_timer));
            if (m_timer >= slide) {
                m_timer = 0;
                m_state = DISPLAY_STATE::NONE;
            }
            break;
        case DISPLAY_STATE::NONE:
            gameObject().setLocalPosition(OffScreenPosition);
            break;
    }
}

void HeadStartButton::Use() {
    if (m_state != DISPLAY_STATE::SHOW) return;
    // Leaving SHOW before anything is spent makes a second press return at the test above, so one
    // showing spends at most one token.
    m_timer = 0;
    m_state = DISPLAY_STATE::NONE;
    gameObject().setLocalPosition(OffScreenPosition);
    if (m_qty <= 0) return;
    if (Powerup_Boost* boost = m_powerup.get()) boost->ApplyBoost();
    if (auto* inv = InventoryManager::InstanceIn(world()))
        inv->SetQty(InventoryManager::HEADSTART, m_qty - 1);
}

bool HeadStartButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "UseHeadStart") return false;
    Use();
    return true;
}

}  // namespace cc
