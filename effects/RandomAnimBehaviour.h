#pragma once
// Picks a random idle variant whenever the animator on this object enters a state (only the
// state m_stateName when one is named): sets the int parameter m_parameterName to an element of
// m_stateIDArray chosen uniformly, or "IdleAnimID" to a value below 5 when the array is empty.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/anim/AnimationEvent.h"

namespace cc {

class RandomAnimBehaviour : public Component, public AnimatorStateListener {
  public:
    std::string m_parameterName = "IdleAnimID";
    std::vector<int> m_stateIDArray{0, 1, 2, 3, 4};
    std::string m_stateName;  // empty: every state

    static void Fields(FieldList<RandomAnimBehaviour>& f);

    void OnAnimatorStateEnter(Animator& animator, const AnimatorStateInfo& info) override;
};

}  // namespace cc
