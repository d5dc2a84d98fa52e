#pragma once
// A treasure chest: collected, it counts one treasure for the missions, hides its look and then
// releases its coins one by one from where it stands, DelayBetweenCoins game seconds apart, before
// it switches itself off. How many coins depends on the player's POWERUP_TREASURE upgrade level
// (clamped to the table, so a level beyond it pays the last entry).
//
// The chest's object is tagged "TreasureChest", so the coin's own payment does not apply.
#include <vector>

#include "gameplay/Collectible_Coin.h"
#include "platform/Routine.h"

namespace cc {

class Collectible_TreasureChest : public Collectible_Coin {
  public:
    // --- Fields, in declaration order (after the coin's).
    std::vector<int> SpawnCounts = std::vector<int>(5, 0);  // coins per upgrade level

    static void Fields(FieldList<Collectible_TreasureChest>& f) {
        AddCoinFields(f);
        f.add("SpawnCounts", &Collectible_TreasureChest::SpawnCounts);
    }

    void Collect() override;
    void OnSpawn() override;
    // The coins this chest pays at the player's current upgrade level.
    int CoinCount() const;

    void LateUpdate() override;
    void HashState(StateHasher& h) const override;

  private:
    Routine ReleaseCoins();

    // The payout is over: the chest switches itself off after this frame's routines (a routine
    // cannot switch off its own object, which would end it while it runs).
    bool m_switchOff = false;
};

}  // namespace cc
