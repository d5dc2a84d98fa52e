#pragma once
// A barrel that hangs under a balloon and keeps its up direction pointed at the nearest barrel
// above it. Once it has caught the ball it clears the balloon's load (the balloon floats off
// faster) and leaves the balloon for the world, keeping its world pose: it goes under the cache
// depot's object, which carries the chunks and moves down with them at every snap-back. It aims
// while the balloon exists; afterwards it keeps its last angle. Nobody hands it out again, so it
// goes away once the camera can no longer sink to it, or when a new run starts.
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class AutoAimBarrel : public Barrel {
  public:
    // --- Own fields (after Barrel's).
    Ref<Balloon> m_balloonParent;  // the balloon above it, found at first activation

    static void Fields(FieldList<AutoAimBarrel>& f);

    void CatchCallback() override;

    void Awake() override;
    void Update() override;

    // Turns the barrel so that its up direction points at `target` (world position).
    void AimAt(Vec3 target);

    // It has left its balloon.
    bool Released() const { return released_; }

  private:
    bool released_ = false;
    int releasedInRun_ = 0;  // GameManager's run count when it left the balloon
};

}  // namespace cc
