#pragma once
// Base of the power-ups that balloons carry (boost, freeze, magnet, shield). Collected, a power-up
// applies its effect and destroys its own object; when it hangs from a balloon through a
// PrefabInstance, the balloon thereby learns that its load is gone.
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
