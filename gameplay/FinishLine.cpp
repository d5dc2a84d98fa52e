/*
 * Answers the ball's crossing with a finish sound and an animator trigger; Trigger() keeps no
 * state, so each call plays them again.
 */
#include "gameplay/FinishLine.h"

#include "audio/AudioManager.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"

namespace cc {

void FinishLine::Fields(FieldList<FinishLine>& f) {
    f.add("m_animation", &FinishLine::m_animation)
        .add("m_animationTrigger", &FinishLine::m_animationTrigger)
        .add("m_crowd", &FinishLine::m_crowd);
}

void FinishLine::Trigger() {
    AudioManager::PlayAt(*this, AudioType::Finish);
    // Without an animator or a trigger name the animation is skipped, but the sound has already
    // been requested.
    if (Animator* anim = m_animation.get(); anim && !m_animationTrigger.empty())
        anim->SetTrigger(m_animationTrigger);
    for (const Ref<GameObject>& figure : m_crowd) {
        if (!figure) continue;
        // The figure's CharacterDisplay (character menu): PlayRandomAnimation().
    }
}

CC_COMPONENT(FinishLine)

}  // namespace cc
