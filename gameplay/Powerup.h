#pragma once
// Base of the power-ups that balloons carry (boost, freeze, magnet, shield). Collected, a power-up
// applies its effect and switches its own object off: the balloon carrying it sees its load gone
// (directly or through a PrefabInstance) and brings it back when the balloon is used again.
#include "gameplay/Collectible.h"

namespace cc {

class CharacterBall;

class Powerup : public Collectible {
  public:
    static void Fields(FieldList<Powerup>& f) { AddCollectibleFields(f); }

    void Collect() override;

  protected:
    // What this kind does when collected.
    virtual void ApplyEffect() {}
    // The ball of this world, or none.
    CharacterBall* Ball() const;
};

}  // namespace cc
