#pragma once
// The finish line of a level. When the ball crosses it (its "Finish" zone), the line plays its
// animation trigger and the spectators cheer.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Animator;
class GameObject;

class FinishLine : public Component {
  public:
    Ref<Animator> m_animation;       // the finish line's animation
    std::string m_animationTrigger;  // trigger set when crossed
    // The spectator figures; each one's CharacterDisplay (character menu) plays a random
    // animation when the line is crossed.
    std::vector<Ref<GameObject>> m_crowd;

    static void Fields(FieldList<FinishLine>& f);

    // The ball crossed the line: the animation trigger, then a cheer from every figure.
    void Trigger();
};

}  // namespace cc
