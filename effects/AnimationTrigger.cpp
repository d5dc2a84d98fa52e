/*
 * Four contact callbacks funnel into Fire, each passing the other object's tag with its own
 * trigger name and sound slot, so the tag test and the handling of empty slots sit in one place.
 * The collision pair reads the tag from the contact record, the trigger pair from the object that
 * owns the other collider.
 */
#include "effects/AnimationTrigger.h"

#include "effects/SoundPlayable.h"
#include "platform/Collider2D.h"
#include "platform/Collision2D.h"
#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(AnimationTrigger)

void AnimationTrigger::Fields(FieldList<AnimationTrigger>& f) {
    using A = AnimationTrigger;
    f.add("m_anim", &A::m_anim)
        .add("AnimOnCollisionEnter", &A::AnimOnCollisionEnter)
        .add("AnimOnCollisionExit", &A::AnimOnCollisionExit)
        .add("AnimOnTriggerEnter", &A::AnimOnTriggerEnter)
        .add("AnimOnTriggerExit", &A::AnimOnTriggerExit)
        .add("AudioOnCollisionEnter", &A::AudioOnCollisionEnter)
        .add("AudioOnCollisionExit", &A::AudioOnCollisionExit)
        .add("AudioOnTriggerEnter", &A::AudioOnTriggerEnter)
        .add("AudioOnTriggerExit", &A::AudioOnTriggerExit);
}

void AnimationTrigger::Fire(const std::string& tag, const std::string& trigger,
                            const Ref<GameObject>& sound) {
    if (tag != "Player") return;
    // Animation and sound are independent: a missing animator or an empty trigger name skips only
    // this step, and the sound is still tried.
    if (Animator* anim = m_anim.get(); anim && !trigger.empty()) anim->SetTrigger(trigger);
    if (SoundPlayable* player = SoundPlayable::On(sound.get())) player->PlaySound();
}

void AnimationTrigger::OnCollisionEnter2D(const Collision2D& c) {
    Fire(c.tag, AnimOnCollisionEnter, AudioOnCollisionEnter);
}
void AnimationTrigger::OnCollisionExit2D(const Collision2D& c) {
    Fire(c.tag, AnimOnCollisionExit, AudioOnCollisionExit);
}
void AnimationTrigger::OnTriggerEnter2D(Collider2D& other) {
    Fire(other.gameObject().tag(), AnimOnTriggerEnter, AudioOnTriggerEnter);
}
void AnimationTrigger::OnTriggerExit2D(Collider2D& other) {
    Fire(other.gameObject().tag(), AnimOnTriggerExit, AudioOnTriggerExit);
}

}  // namespace cc
