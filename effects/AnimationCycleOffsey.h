#pragma once
// Puts copies of one looping animation out of step: when first active, sets the float parameter
// "Offset" of the object's animator to a random value from 0 to 1 (a state whose cycleOffset is
// "Offset" then starts that far into its loop).
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class AnimationCycleOffsey : public Component {
  public:
    static void Fields(FieldList<AnimationCycleOffsey>&) {}
    void Start() override;
};

}  // namespace cc
