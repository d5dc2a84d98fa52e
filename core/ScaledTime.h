#pragma once
// The two clocks of the game.
//
//   frame time         World::time().deltaTime: seconds since the previous frame, 0 while
//                      paused. The ball, its power-up timers, glides and menus run on it.
//   scaled frame time  frame time x deltaScale() x (DtModifier + m_dtAdjust). The level
//                      machinery (barrel timers, movers, rotators, timed toggles) runs on it.
//
// deltaScale() is the world time scale (World::deltaScale): 1 at start, raised as the
// player climbs, held low by a freeze. Read it every frame; never cache it.
#include "platform/TypeRegistry.h"

namespace cc {

class GameObject;
class World;

// World time scale of the current world; 1 when there is no world.
float deltaScale();
// Plain frame time of the current world; 0 when there is no world.
float FrameTime();

// frame time x deltaScale x (dtModifier + dtAdjust); without the deltaScale term when
// useWorldScale is false.
float ScaledDt(const World& world, float dtModifier, float dtAdjust, bool useWorldScale = true);
float ScaledDt(float dtModifier, float dtAdjust, bool useWorldScale = true);

// Receives a rate factor pushed down from above (DTModifier, placed prefabs).
class IDtModifiable {
  public:
    virtual ~IDtModifiable() = default;
    virtual void SetDtModifier(float dtModifier) = 0;
};

// Rate state of a time-scaled component; derive from it next to Component:
//
//   class RotationModifier : public Component, public TimeScaled { ... };
//   void OnEnable() override { CopyChunkOffset(gameObject()); }
//   void Update() override { angle += speed * ScaledDeltaTime(); }
struct TimeScaled : IDtModifiable {
    float DtModifier = 1;  // per-object rate factor, set by the level author or pushed down
    float m_dtAdjust = 0;  // per-chunk rate offset, copied from the enclosing chunk

    // Factor applied to frame time: deltaScale x (DtModifier + m_dtAdjust).
    virtual float GetDtModifier() const { return deltaScale() * LocalDtFactor(); }
    // The per-object term alone: DtModifier + m_dtAdjust.
    float LocalDtFactor() const { return DtModifier + m_dtAdjust; }
    // This frame's scaled frame time: FrameTime() x GetDtModifier().
    float ScaledDeltaTime() const;

    // Copies m_dtAdjust from the nearest chunk above `self` (self excluded); keeps the
    // current value when there is none. True when a chunk was found.
    bool CopyChunkOffset(const GameObject& self);

    void SetDtModifier(float dtModifier) override { DtModifier = dtModifier; }

    // Adds "DtModifier" and "m_dtAdjust" to a component's field list.
    template <class T>
    static void AddFields(FieldList<T>& f) {
        f.template add<float>("DtModifier", &T::DtModifier);
        f.template add<float>("m_dtAdjust", &T::m_dtAdjust);
    }
};

}  // namespace cc
