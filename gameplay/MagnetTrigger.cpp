/*
 * Starts the flight of coins and chests towards the ball and keeps the ring sprite fitted to the
 * trigger zone. OnTriggerEnter2D() filters by tag, then by the state of the Collectible, and then
 * looks up the ball to hand to MoveTo().
 */
#include "gameplay/MagnetTrigger.h"

#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/render/SpriteRenderer.h"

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

void MagnetTrigger::FitRing() {
    const auto* zone = gameObject().GetComponent<CircleCollider2D>();
    auto* ring = gameObject().GetComponent<SpriteRenderer>();
    if (!zone || !ring) return;
    // Sprite and zone share the object's scale: the diameter in local units.
    const float d = 2 * zone->radius;
    // A radius of 1.5 gives a 3 by 3 ring. FitRing() runs at each LateUpdate(), so the size is
    // written only when it differs, as after a change of magnet level.
    if (ring->size.x != d || ring->size.y != d) ring->size = {d, d};
}

CC_COMPONENT(MagnetTrigger)

}  // namespace cc
