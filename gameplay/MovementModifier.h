#pragma once
// Moves any level object (wall, block, hazard, saw, a barrel's parent) along an offset: each
// frame the object sits at base + offset x m_animationCurve(path time). The base is kept in
// level coordinates (or in the parent's coordinates when IsLocal), so an endless snap-back
// moves the path with the world. In a mirrored chunk the offset's x is negated.
//
// With a physics body on the object, moves go through the body's kinematic move so that the
// object pushes the ball; a curve step larger than 0.25 (a looping curve wrapping from 1 back
// to 0) is a jump instead, so the object never sweeps back through the ball.
//
// A cue at m_sfxTime within each pass of the curve plays m_sfx, triggers the object's camera
// shaker and shows m_pfx.
//
// Runs on frame time x (world time scale, if DtScaleModifiable) x (DtModifier + m_dtAdjust).
#include <string>

#include "core/ScaledTime.h"
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"
#include "run/CameraShaker.h"

namespace cc {

class MovementModifier : public Component, public TimeScaled {
  public:
    // --- Fields, in declaration order (DtModifier and m_dtAdjust come from TimeScaled).
    bool DtScaleModifiable = true;          // follow the world time scale
    bool IsLocal = false;                   // move in the parent's coordinates
    Curve m_animationCurve;                 // offset factor over path time
    Vec3 m_offset{0, 0, 0};                 // full offset (at curve value 1)
    float StartDelay = 0;                   // scaled seconds before the motion starts
    float StartTime = 0;                    // path time at start and at every respawn
    Vec3 m_startPosition{0, 0, 0};          // base point (local, or level coordinates)
    float m_timer = 0;                      // path time
    float m_delay = 0;                      // remaining start delay
    Ref<Rigidbody2D> m_body;                // optional body on the same object
    Vec3 m_cachedLocalPosition{0, 0, 0};    // authored local position
    bool m_cachedLocalPosiitonSet = false;  // the local position has been recorded
    float m_lastDx = 0;                     // curve value of the previous frame
    Vec3 m_currentOffset{0, 0, 0};          // m_offset, mirrored when needed
    TemplateRef m_pfx;                      // effect shown at the cue
    Ref<GameObject> m_pfxPivot;             // where the cue effect is shown (none: the object)
    // Sound played at the cue: a sound catalogue (AudioType) member name; "None" plays nothing.
    std::string m_sfx = "None";
    float m_sfxTime = 0;         // cue time within one pass of the curve
    Ref<CameraShaker> m_shaker;  // optional shaker on the same object, triggered at the cue

    static void Fields(FieldList<MovementModifier>& f);

    // Back to the authored position, phase and delay; takes the chunk offset. Called when the
    // object is enabled and by the chunk spawner when it reuses a chunk.
    void OnSpawn();

    // (world time scale if DtScaleModifiable, else 1) x (DtModifier + m_dtAdjust).
    float GetDtModifier() const override;

    // The base point this frame: m_startPosition, plus the level offset unless IsLocal (or
    // without a GameManager).
    Vec3 BasePoint() const;
    // The world position for a curve value (base + offset x value, in world coordinates).
    Vec3 GoalWorldPosition(float curveValue) const;

    // Where the frame step will have put the object after `frames` more frames of `frameDt`
    // seconds each, at the current rates and level offset: its local position when IsLocal,
    // else its world position (the current one while the start delay lasts). Changes nothing.
    Vec3 PositionAfter(int frames, float frameDt) const;

    void OnEnable() override { OnSpawn(); }
    void Start() override;
    void Update() override;

  private:
    void SetStartValues();
    // The cue fires when m_sfxTime lies in (phase(oldTime), phase(newTime)].
    void CueStep(float oldTime, float newTime);
};

}  // namespace cc
