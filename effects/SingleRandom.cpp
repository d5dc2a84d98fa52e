/*
 * Redraws the target's active state at every enable; without a target it takes no draw.
 */
#include "effects/SingleRandom.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(SingleRandom)

void SingleRandom::Fields(FieldList<SingleRandom>& f) {
    f.add("Chance", &SingleRandom::Chance)
        .add("m_object", &SingleRandom::m_object)
        .add("m_cosmetic", &SingleRandom::m_cosmetic);
}

void SingleRandom::OnEnable() {
    GameObject* o = m_object.get();
    if (!o) return;
    Random& rnd = m_cosmetic ? world().effectsRandom() : world().random();
    // A Chance of 0 still shows on a draw of 0; -1 hides it.
    o->SetActive(Chance >= rnd.range(0, 100));
}

}  // namespace cc
