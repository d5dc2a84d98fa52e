#pragma once
// Sits on the ball's magnet container, next to the circular trigger zone whose radius the magnet
// power-up sets. A coin or chest zone that enters it is pulled towards the ball; the ball collects
// it when it touches the ball itself. The zone does nothing else: finish lines, balloons and fans
// answer only to the ball's own collider.
//
// The ring drawn with the zone (a sprite on the same object) is kept at the zone's size, so the
// ring shows the reach of the magnet level in force.
#include <string>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GameObject;

class MagnetTrigger : public Component {
  public:
    void OnTriggerEnter2D(Collider2D& other) override;

    // Whether a zone of this tag is one the magnet pulls (and the ball collects): "Coin" or
    // "TreasureChest".
    static bool IsPickupTag(const std::string& tag);

    void OnEnable() override { FitRing(); }
    void LateUpdate() override { FitRing(); }

  private:
    // The ball this zone belongs to: the CharacterBall above it, else the ball of the world.
    GameObject* BallObject() const;
    // Sizes the ring sprite to the zone's diameter.
    void FitRing();
};

}  // namespace cc
