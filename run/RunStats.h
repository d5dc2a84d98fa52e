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
// and moving, a drop one that ends with it let go at rest.
#include <cstdint>

#include "platform/Ref.h"

namespace cc {

class Barrel;
class CharacterBall;
class World;

class RunStats {
  public:
    void Observe(const World& world);

    int catches() const { return catches_; }
    int fires() const { return fires_; }
    int drops() const { return drops_; }
    int deaths() const { return deaths_; }
    int finishes() const { return finishes_; }
    int runs() const { return runs_; }  // balls seen: one per run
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
    float maxHeight_ = 0;
    int maxMultiplier_ = 1;
};

}  // namespace cc
