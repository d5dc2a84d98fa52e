#include "gameplay/Collectible.h"

#include <algorithm>

#include "core/Utils.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"

namespace cc {

namespace {
// The collected effect shows just in front of the pickup.
constexpr Vec3 kParticleOffset{0, 0, 1};

// The total snap-back shift of this world's run (none without a GameManager).
Vec3 LevelOffset(const World& w) {
    const GameManager* gm = GameManager::InstanceIn(w);
    return gm ? gm->m_levelOffset : Vec3{};
}
}  // namespace

int Collectible::UpgradeLevel(InventoryManager::INVENTORY item, size_t tableSize) const {
    if (tableSize == 0) return -1;
    const InventoryManager* inventory = InventoryManager::InstanceIn(world());
    const int qty = inventory ? inventory->GetQty(item) : 0;
    return std::clamp(qty, 0, static_cast<int>(tableSize) - 1);
}

void Collectible::OnEnable() {
    OnSpawn();
}

void Collectible::OnDisable() {
    m_target.reset();  // a switched-off pickup is no longer pulled
}

void Collectible::OnSpawn() {
    m_collected = false;
}

bool Collectible::CollectOnce() {
    if (m_collected) return false;
    m_collected = true;
    m_target.reset();
    if (auto* pm = ParticleManager::InstanceIn(world()))
        pm->SpawnParticle(CollectedParticle, gameObject().position() + kParticleOffset,
                          gameObject().rotation());
    return true;
}

void Collectible::Collect() {
    CollectOnce();
}

void Collectible::MoveTo(GameObject* target) {
    m_target = target;
    m_lerpTimer = 0;
    // Kept in level coordinates, so a snap-back during the pull does not throw the pickup back.
    m_startPosition = gameObject().position() - LevelOffset(world());
}

void Collectible::Update() {
    GameObject* target = m_target.get();
    if (!target) return;
    m_lerpTimer += world().time().deltaTime;
    const float p = Utils::GetProgressBetween(m_lerpTimer, 0, m_lerpDuration);
    const Vec3 from = m_startPosition + LevelOffset(world());
    Vec3 at = from + (target->position() - from) * p;
    at.z = gameObject().position().z;
    gameObject().setPosition(at);
}

CC_COMPONENT(Collectible)

}  // namespace cc
