#pragma once
// A coin lying in the level. Collected, it sends one flying coin worth 1 towards the HUD's coin
// counter (GameManager::SpawnCoinFX, which credits the run's coins when the icon arrives) and
// switches itself off. Reused with its chunk, it shows all its children again.
//
// Only an object tagged "Coin" pays this way: the treasure chest derives from the coin and pays
// through its own routine.
#include "gameplay/Collectible.h"

namespace cc {

class Collectible_Coin : public Collectible {
  public:
    // --- Fields, in declaration order (after the pickup's own).
    int SpawnCount = 1;              // coins this pickup stands for
    float DelayBetweenCoins = 0.1f;  // the treasure chest's pause between coins, game seconds

    static void Fields(FieldList<Collectible_Coin>& f) { AddCoinFields(f); }
    template <class T>
    static void AddCoinFields(FieldList<T>& f) {
        AddCollectibleFields(f);
        f.template add<int>("SpawnCount", &T::SpawnCount);
        f.template add<float>("DelayBetweenCoins", &T::DelayBetweenCoins);
    }

    void Collect() override;
    void OnSpawn() override;

  protected:
    // Sends one flying coin of `value` from `worldPos` to the HUD (GameManager::SpawnCoinFX).
    virtual void ReleaseCoin(Vec3 worldPos, int value);
};

}  // namespace cc
