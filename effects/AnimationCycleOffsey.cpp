/*
 * Makes one random draw at start and hands it to the animator; an object without an Animator is
 * left alone and takes no draw.
 */
#include "effects/AnimationCycleOffsey.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"

namespace cc {

CC_COMPONENT(AnimationCycleOffsey)

void AnimationCycleOffsey::Start() {
    if (Animator* anim = gameObject().GetComponent<Animator>())
        anim->SetFloat("Offset", world().effectsRandom().range(0.f, 1.f));
}

}  // namespace cc
