#pragma once
// A barrel that swings about its pivot: each frame its local angle about the screen axis is
// m_pivot(m_time), m_time running on scaled frame time. A held ball turns with it and is fired
// along the current angle.
#include "gameplay/Barrel.h"
#include "platform/Curve.h"
#include "platform/TypeRegistry.h"

namespace cc {

class PivotingBarrel : public Barrel {
  public:
    // --- Own fields, in declaration order (after Barrel's).
    Curve m_pivot;        // angle in degrees about the screen axis over time
    float m_time = 0;     // time on the curve
    float StartTime = 0;  // m_time at start and at every respawn

    static void Fields(FieldList<PivotingBarrel>& f);

    // Shows the visual, hides the warning look, restarts the swing and registers (the aiming
    // line is left as it is).
    void OnSpawn() override;

    void Awake() override;
    void Update() override;

    // The local angle about the screen axis that the frame step will have set after `frames`
    // more frames of `frameDt` seconds each, at the current rates. Changes nothing.
    float LocalAngleAfter(int frames, float frameDt) const;
};

}  // namespace cc
