#include "gameplay/MagnetTrigger.h"

#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

bool MagnetTrigger::IsPickupTag(const std::string& tag) {
    return tag == CharacterBall::kTagCoin || tag == CharacterBall::kTagTreasureChest;
}

GameObject* MagnetTrigger::BallObject() const {
    if (auto* ball = gameObject().GetComponentInParent<CharacterBall>()) return &ball->gameObject();
    auto* ball = CharacterBall::InstanceIn(world());
    return ball ? &ball->gameObject() : nullptr;
}

void MagnetTrigger::OnTriggerEnter2D(Collider2D& other) {
    GameObject& zone = other.gameObject();
    if (!IsPickupTag(zone.tag())) return;
    auto* pickup = zone.GetComponent<Collectible>();
    if (!pickup || pickup->IsCollected()) return;
    GameObject* ball = BallObject();
    if (!ball || pickup->m_target.get() == ball) return;  // already on its way
    pickup->MoveTo(ball);
}

CC_COMPONENT(MagnetTrigger)

}  // namespace cc
