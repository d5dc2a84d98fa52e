#pragma once
// A barrel that travels back and forth between a start point and an end point, following its
// animation curve over path time (0 = start, 1 = end). Start and end are kept in level
// coordinates, so an endless snap-back moves the path with the world. In a mirrored chunk the
// end offset's x is negated. After each shot it stands still for PauseAfterFireDuration
// seconds of frame time x DtModifier (neither the world time scale nor the chunk offset apply).
#include "gameplay/Barrel.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class MovingBarrel : public Barrel {
  public:
    // --- Own fields, in declaration order (after Barrel's).
    Curve m_animationCurve;                 // blend factor from start (0) to end (1) over path time
    Vec3 m_endPositionOffset{0, 2, 0};      // end point relative to the start point
    Vec3 m_endPosition{0, 0, 0};            // end point, level coordinates
    Vec3 m_startPosition{0, 0, 0};          // start point, level coordinates
    float m_timer = 0;                      // path time
    float StartTime = 0;                    // path time at start and at every respawn (phase)
    float PauseAfterFireDuration = 0;       // seconds the barrel stands still after firing
    float m_pausedForTimer = 0;             // countdown of that pause
    Vec3 m_cachedLocalPosition{0, 0, 0};    // authored local position, restored at every respawn
    bool m_cachedLocalPosiitonSet = false;  // the local position has been recorded

    static void Fields(FieldList<MovingBarrel>& f);

    // Back to the authored position and phase; hides the aiming line and registers.
    void OnSpawn() override;
    // The barrel's shot, then the pause.
    void Fire() override;

    void Awake() override;
    void Update() override;

    // Where the frame step will have put the barrel (world position) after `frames` more frames
    // of `frameDt` seconds each, at the current rates and level offset; the current position
    // while it stays paused. Changes nothing.
    Vec3 PositionAfter(int frames, float frameDt) const;

  private:
    // Start point from the current position, end point from the (mirrored) end offset.
    void ComputePath();
};

}  // namespace cc
