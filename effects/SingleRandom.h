#pragma once
// One object that shows by chance each time this component is enabled: on when Chance >= a draw
// below 100 (the default 50 shows in 51 draws of 100). Like MultiRandom, draws come from the
// world's random source unless m_cosmetic.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class SingleRandom : public Component {
  public:
    int Chance = 50;
    Ref<GameObject> m_object;
    bool m_cosmetic = false;

    static void Fields(FieldList<SingleRandom>& f);

    void OnEnable() override;
};

}  // namespace cc
