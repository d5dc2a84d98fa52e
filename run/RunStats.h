#pragma once
// What happened in the runs of a session, counted by looking at the ball after every frame:
// catches, fires, drops, deaths, finished levels, the highest point and the best multiplier.
// It stands outside the world and only reads it, so counting changes nothing in the game.
//
//   RunStats stats;
//   for (...) { world.Step(); stats.Observe(world); }
//
// A catch is a frame that ends with the ball held by a barrel other than at the frame before
// (or by any barrel after a frame in flight); a fire is a frame that ends with the ball let go
// and moving, a drop one that ends with it let go at rest. A death counts as a fall or as a
// hazard death by the ball's last death type; a snap-back is a frame that ends with the
// world's total shift lower than before.
//
// Events the game tallies itself (World::counters) go by the names below.
#include <cstdint>

#include "platform/Ref.h"

namespace cc {

class Barrel;
class CharacterBall;
class World;

class RunStats {
  public:
    // --- Names of the world's tallies (World::counters) that the game bumps.
    static constexpr const char* kCoins = "coins";  // coin value collected (chests included)
    // Coin value credited to the run's coins (GameManager::AddCoins): the coins that landed.
    static constexpr const char* kCoinsCredited = "coins_credited";
    static constexpr const char* kChests = "chests";
    static constexpr const char* kLives = "lives_collected";
    // Power-ups collected: this prefix + the kind ("boost", "freeze", "magnet", "shield").
    static constexpr const char* kPowerupPrefix = "powerups.";
    static constexpr const char* kBalloonsPopped = "balloons_popped";
    static constexpr const char* kBalloonsPlaced = "balloons_placed";
    static constexpr const char* kChunksPlaced = "chunks_placed";
    // Chunk instances made (each catalogue entry's single instance, on its first draw).
    static constexpr const char* kChunksInstantiated = "chunks_instantiated";
    // Creation tags (World::CreationTag) of what a run may make without counting against it.
    static constexpr const char* kTagBall = "ball";
    static constexpr const char* kTagChunk = "chunk";
    static constexpr const char* kTagBalloon = "balloon";
    static constexpr const char* kTagFlyingCoin = "flying_coin";

    void Observe(const World& world);

    int catches() const { return catches_; }
    int fires() const { return fires_; }
    int drops() const { return drops_; }
    int deaths() const { return deaths_; }
    int finishes() const { return finishes_; }
    // The world frame in which a ball first crossed a finish line; -1 before.
    long long firstFinishFrame() const { return firstFinishFrame_; }
    int runs() const { return runs_; }  // balls seen: one per run
    int fallDeaths() const { return fallDeaths_; }
    int hazardDeaths() const { return hazardDeaths_; }
    int snapbacks() const { return snapbacks_; }
    // The ball's highest point in play (after its launch, before a finish line), in level
    // coordinates, over all runs.
    float maxHeight() const { return maxHeight_; }
    int maxMultiplier() const { return maxMultiplier_; }

  private:
    Ref<CharacterBall> ball_;
    Ref<Barrel> held_;
    bool dead_ = false;
    bool finished_ = false;
    int catches_ = 0, fires_ = 0, drops_ = 0, deaths_ = 0, finishes_ = 0, runs_ = 0;
    int fallDeaths_ = 0, hazardDeaths_ = 0, snapbacks_ = 0;
    float levelOffsetY_ = 0;
    long long firstFinishFrame_ = -1;
    float maxHeight_ = 0;
    int maxMultiplier_ = 1;
};

}  // namespace cc
