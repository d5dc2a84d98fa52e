#pragma once
// The root of the backdrop equalizer's sections. It keeps them in level coordinates, so that the
// endless snap-back (which moves the world down by GameManager::m_levelOffset's step) carries the
// wall down with everything else, and it stacks the sections back at their start when the camera
// is below all of them (a new run starts at the bottom again after a climb).
//
// Sections are the registered equalizers (GameManager::m_equalizers), in registry order.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class EqualizerWall : public Component {
  public:
    Vec3 m_startPosition{0, 0, 0};  // the wall's local position at level offset 0
    Vec3 m_sectionBase{0, 0, 0};    // the first section's local position in the wall

    static void Fields(FieldList<EqualizerWall>& f);

    void Awake() override;
    void LateUpdate() override;

  private:
    void Restack();
};

}  // namespace cc
