#pragma once
// Sits on the ball's magnet container, next to the circular trigger zone whose radius the magnet
// power-up sets. A coin or chest zone that enters it is pulled towards the ball; the ball collects
// it when it touches the ball itself.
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

  private:
    // The ball this zone belongs to: the CharacterBall above it, else the ball of the world.
    GameObject* BallObject() const;
};

}  // namespace cc
