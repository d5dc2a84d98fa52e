#pragma once
// Reacts to the ball (tag "Player") touching this object: a solid contact beginning or ending, or
// the ball entering or leaving the object's trigger zone, sets the matching trigger on m_anim
// (when the name is not empty) and plays the matching sound player (when set: an object carrying
// a SoundPlayable component). Contacts with anything else do nothing.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/anim/Animator.h"

namespace cc {

class AnimationTrigger : public Component {
  public:
    Ref<Animator> m_anim;
    std::string AnimOnCollisionEnter, AnimOnCollisionExit, AnimOnTriggerEnter, AnimOnTriggerExit;
    Ref<GameObject> AudioOnCollisionEnter, AudioOnCollisionExit, AudioOnTriggerEnter,
        AudioOnTriggerExit;

    static void Fields(FieldList<AnimationTrigger>& f);

    void OnCollisionEnter2D(const Collision2D& c) override;
    void OnCollisionExit2D(const Collision2D& c) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

  private:
    void Fire(const std::string& tag, const std::string& trigger, const Ref<GameObject>& sound);
};

}  // namespace cc
