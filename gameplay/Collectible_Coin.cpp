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
    const std::vector<GameObject*> children = gameObject().children();
    for (GameObject* child : children) child->SetActive(true);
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
