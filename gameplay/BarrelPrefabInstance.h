#pragma once
// Places a barrel template and gives the placed barrel its per-placement settings: the path or
// angle curve and phase of a moving or pivoting barrel, the auto-fire delay, a strength factor on
// the template's shooting force (once per placement, also for a copy reused from the pool), a
// locked angle and a guided-shot target.
#include "gameplay/PrefabInstance.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class BarrelPrefabInstance : public PrefabInstance {
  public:
    // --- Own fields, in declaration order (after PrefabInstance's).
    Curve m_animationCurve;             // path curve (moving) or angle curve (pivoting)
    Vec3 m_endPositionOffset{0, 2, 0};  // end offset of a moving barrel
    float m_autoFireDelay = 0;          // auto-fire delay of the placed barrel
    float m_barrelStrength = 1;         // factor on the placed barrel's shooting force
    float StartTime = 0;                // path or angle phase
    float PauseAfterFireDuration = 0;   // pause of a moving barrel
    bool LockAtAngle = false;           // lock a plain barrel's angle
    float LockedAngle = 0;              // that angle
    Ref<GameObject> m_barrelTarget;     // guided-shot target of a plain barrel

    static void Fields(FieldList<BarrelPrefabInstance>& f);

    // On the placed copy, by the first kind it carries: moving barrel, pivoting barrel, barrel.
    void ApplyDefaults() override;
};

}  // namespace cc
