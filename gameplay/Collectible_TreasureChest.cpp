/*
 * Pays a chest out over several frames. Collect() does the bookkeeping and starts ReleaseCoins(),
 * which hides the children, emits the coins and finally raises m_switchOff. LateUpdate() acts on
 * that flag and clears it.
 */
#include "gameplay/Collectible_TreasureChest.h"

#include <vector>

#include "audio/AudioManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "progression/MissionManager.h"
#include "run/RunStats.h"

namespace cc {

int Collectible_TreasureChest::CoinCount() const {
    // A negative level pays nothing; any other level indexes the table directly.
    const int level = UpgradeLevel(InventoryManager::POWERUP_TREASURE, SpawnCounts.size());
    return level < 0 ? 0 : SpawnCounts[static_cast<size_t>(level)];
}

void Collectible_TreasureChest::Collect() {
    if (m_collected) return;
    Collectible_Coin::Collect();  // with the chest's tag: marked collected, effect shown
    world().counters().add(RunStats::kChests);
    AudioManager::PlayAt(*this, AudioType::TreasureCollect);
    if (auto* missions = MissionManager::InstanceIn(world())) missions->CollectTreasure(1);
    StartCoroutine(ReleaseCoins());
}

Routine Collectible_TreasureChest::ReleaseCoins() {
    // A copy of the list, so that hierarchy changes during SetActive() cannot disturb the loop.
    // The chest itself stays active because its routine still has to run.
    const std::vector<GameObject*> children = gameObject().children();
    for (GameObject* child : children) child->SetActive(false);

    const int coins = CoinCount();
    for (int i = 0; i < coins; ++i) {
        ReleaseCoin(gameObject().position(), 1);
        co_await Wait::Seconds(DelayBetweenCoins);  // game time: stands still while paused
    }
    co_await Wait::Frame();
    m_switchOff = true;
}

void Collectible_TreasureChest::LateUpdate() {
    if (!m_switchOff) return;
    m_switchOff = false;
    gameObject().SetActive(false);
}

void Collectible_TreasureChest::OnSpawn() {
    Collectible_Coin::OnSpawn();
    // Drops a request left from an earlier use, which would switch the respawned chest off at its
    // next LateUpdate().
    m_switchOff = false;
}

void Collectible_TreasureChest::HashState(StateHasher& h) const {
    h.value(m_switchOff);
}

CC_COMPONENT(Collectible_TreasureChest)

}  // namespace cc
