#pragma once
// One chunk of level content: endless chunks, pads, the start chunk and the level
// of levels mode. Time-scaled objects inside a chunk take its rate offset.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GameObject;

class Challenge : public Component {
  public:
    float m_height = 0;    // vertical extent: the next piece goes this far above this one
    float m_dtAdjust = 0;  // rate offset copied by the time-scaled objects inside

    // The nearest object above `child` (child itself excluded) that carries a
    // Challenge, or none.
    static Challenge* GetChallengeParent(const GameObject& child);

    static void Fields(FieldList<Challenge>& f) {
        f.add("m_height", &Challenge::m_height);
        f.add("m_dtAdjust", &Challenge::m_dtAdjust);
    }
};

}  // namespace cc
