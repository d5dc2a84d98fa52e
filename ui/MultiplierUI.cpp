/*
 * Reads the combo state from the game manager each frame and shows it as a number and a ring. The
 * number and its pulse need a text found in Awake, while the ring works without one. With no game
 * manager, both keep what they last showed.
 */
#include "ui/MultiplierUI.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiSprite.h"
#include "run/GameManager.h"

namespace cc {

void MultiplierUI::Fields(FieldList<MultiplierUI>& f) {
    f.add("m_timer", &MultiplierUI::m_timer)
        .add("m_multiplierValues", &MultiplierUI::m_multiplierValues)
        .add("MultiplierAnimator", &MultiplierUI::MultiplierAnimator)
        .add("PulseTrigger", &MultiplierUI::PulseTrigger)
        .add("m_lastMultiplier", &MultiplierUI::m_lastMultiplier);
}

CC_COMPONENT(MultiplierUI)

void MultiplierUI::Awake() {
    m_text.Find(gameObject());
    m_lastMultiplier = 1;
}

// The segment counts from 0, so it is raised by one before dividing. Segment 1 of 4 with half the
// time left gives 0.5 * 0.5 = 0.25, and with values 0.09 and 0.9 a fill of 0.2925. A zero maximum
// or duration gives values.x.
float MultiplierUI::RingFill(float timeRemaining, float timeBetweenBarrels, int segment,
                             int maxSegments, Vec2 values) {
    const float segments =
        maxSegments > 0 ? static_cast<float>(segment + 1) / static_cast<float>(maxSegments) : 0.f;
    const float time = timeBetweenBarrels > 0 ? timeRemaining / timeBetweenBarrels : 0.f;
    const float t = clamp01(segments * time);
    return values.x + t * (values.y - values.x);
}

void MultiplierUI::Update() {
    const GameManager* gm = GameManager::InstanceIn(world());
    if (!gm) return;
    if (m_text.found()) {
        const int m = gm->CurrentMultiplier();
        // Must compare before the new value is stored; a drop or reset changes the number without
        // a pulse.
        if (m > m_lastMultiplier)
            if (Animator* anim = MultiplierAnimator.get(); anim && !PulseTrigger.empty())
                anim->SetTrigger(PulseTrigger);
        m_lastMultiplier = m;
        m_text.Set(std::to_string(m));
    }
    if (UiSprite* ring = m_timer.get())
        ring->fillAmount =
            RingFill(gm->TimeRemainingForMultiplier(), gm->MultiplierTimeBetweenBarrels,
                     gm->MultiplierSegment(), gm->MaxMultiplierSegments, m_multiplierValues);
}

}  // namespace cc
