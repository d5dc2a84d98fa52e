/*
 * Filters the animator's state entries by name, then draws from the world's effects stream and
 * writes the result to an int parameter.
 */
#include "effects/RandomAnimBehaviour.h"

#include "platform/World.h"
#include "platform/anim/Animator.h"

namespace cc {

CC_COMPONENT(RandomAnimBehaviour)

void RandomAnimBehaviour::Fields(FieldList<RandomAnimBehaviour>& f) {
    f.add("m_parameterName", &RandomAnimBehaviour::m_parameterName)
        .add("m_stateIDArray", &RandomAnimBehaviour::m_stateIDArray)
        .add("m_stateName", &RandomAnimBehaviour::m_stateName);
}

void RandomAnimBehaviour::OnAnimatorStateEnter(Animator& animator, const AnimatorStateInfo& info) {
    if (!m_stateName.empty() && !info.IsName(m_stateName)) return;
    Random& rnd = world().effectsRandom();
    if (m_stateIDArray.empty()) {
        animator.SetInteger("IdleAnimID", rnd.range(0, 5));
        return;
    }
    // The upper bound is exclusive: five ids give indices 0 to 4. An empty array has no valid
    // index and has returned above.
    const int i = rnd.range(0, static_cast<int>(m_stateIDArray.size()));
    animator.SetInteger(m_parameterName, m_stateIDArray[static_cast<size_t>(i)]);
}

}  // namespace cc
