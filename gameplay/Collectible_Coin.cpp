#include "gameplay/Collectible_Coin.h"

#include <vector>

#include "audio/AudioManager.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/RunStats.h"

namespace cc {

void Collectible_Coin::OnSpawn() {
    Collectible::OnSpawn();
    // Listed first (held weakly, in the world's kept list): switching one on may reshape the tree.
    auto lease = world().scratchObjects().take();
    for (GameObject* child : gameObject().children()) lease.list.emplace_back(child);
    for (const Ref<GameObject>& child : lease.list)
        if (child) child->SetActive(true);
}

void Collectible_Coin::Collect() {
    if (!CollectOnce()) return;
    if (!gameObject().compareTag(CharacterBall::kTagCoin)) return;
    ReleaseCoin(gameObject().position(), 1);
    AudioManager::PlayAt(*this, AudioType::CoinCollect);
    gameObject().SetActive(false);
}

void Collectible_Coin::ReleaseCoin(Vec3 worldPos, int value) {
    world().counters().add(RunStats::kCoins, value);
    // The coin that flies to the counter is not the run's making.
    World::CreationTag tag(world(), RunStats::kTagFlyingCoin);
    if (auto* gm = GameManager::InstanceIn(world())) gm->SpawnCoinFX(worldPos, value);
}

CC_COMPONENT(Collectible_Coin)

}  // namespace cc
