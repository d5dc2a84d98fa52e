#pragma once
// A barrel that hangs under a balloon and keeps its up direction pointed at the nearest barrel
// above it. Once it has caught the ball it clears the balloon's load (the balloon floats off
// faster) and leaves the balloon for GameManager's object, keeping its world pose. It aims
// while the balloon exists; afterwards it keeps its last angle.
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
};

}  // namespace cc
