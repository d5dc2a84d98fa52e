#pragma once
// A set of alternatives of which a random arrangement shows, decided afresh every time the object
// is enabled (and again when first active). Endless chunks are re-enabled at every placement, so
// a reused chunk shows a new arrangement each time it enters the world.
//
// With m_enableOnlyOne exactly one alternative is on, chosen by weight (Chance); otherwise each
// alternative is on with its own per-cent chance (a chance c is on when c >= a draw below 100, so
// 0 still shows once in 100 draws), and m_guaranteeOne switches a random one on when none is.
//
// Draws come from the world's random source, so the arrangement is part of a replay; with
// m_cosmetic (for pure decoration) they come from the effects stream and never touch play.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Random;

class MultiRandom : public Component {
  public:
    struct RandomInfo {
        int Chance = 100;          // weight, or per-cent chance in independent mode
        Ref<GameObject> m_object;  // the alternative (none: a slot that shows nothing)
        static void Fields(StructFieldList<RandomInfo>& f);
    };

    bool m_enableOnlyOne = true;
    bool m_guaranteeOne = false;
    std::vector<RandomInfo> m_objects;
    bool m_cosmetic = false;  // draw from the effects stream (decoration only)

    static void Fields(FieldList<MultiRandom>& f);

    // Decides the arrangement now.
    void Choose();

    void OnEnable() override { Choose(); }
    void Start() override { Choose(); }

  private:
    Random& Source() const;
};

}  // namespace cc
