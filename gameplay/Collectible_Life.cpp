/*
 * Pays out an extra life once: CollectOnce() turns away a repeated call before the run's life
 * counter, the sound, the inventory entry and the switch-off are reached.
 */
#include "gameplay/Collectible_Life.h"

#include "audio/AudioManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/RunStats.h"

namespace cc {

void Collectible_Life::Collect() {
    if (!CollectOnce()) return;
    world().counters().add(RunStats::kLives);
    AudioManager::PlayAt(*this, AudioType::Health);
    if (auto* inventory = InventoryManager::InstanceIn(world()))
        inventory->AddQty(InventoryManager::REVIVE, 1);  // stored at once
    gameObject().SetActive(false);
}

CC_COMPONENT(Collectible_Life)

}  // namespace cc
