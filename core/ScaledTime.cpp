/*
 * Turns a world's frame time into scaled steps. Without a current world the scale falls back to 1
 * and the times to 0, so callers see no time pass.
 */
#include "core/ScaledTime.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/Challenge.h"

namespace cc {

float deltaScale() {
    World* w = World::current();
    return w ? w->deltaScale : 1.0f;
}

float FrameTime() {
    World* w = World::current();
    return w ? w->time().deltaTime : 0.0f;
}

float ScaledDt(const World& world, float dtModifier, float dtAdjust, bool useWorldScale) {
    // The two add before the world scale multiplies: (1 + 0.5) with a scale of 2 gives 3.
    float factor = dtModifier + dtAdjust;
    if (useWorldScale) factor *= world.deltaScale;
    return world.time().deltaTime * factor;
}

float ScaledDt(float dtModifier, float dtAdjust, bool useWorldScale) {
    World* w = World::current();
    return w ? ScaledDt(*w, dtModifier, dtAdjust, useWorldScale) : 0.0f;
}

float TimeScaled::ScaledDeltaTime() const {
    return FrameTime() * GetDtModifier();
}

// When no chunk is found, m_dtAdjust keeps its earlier value.
bool TimeScaled::CopyChunkOffset(const GameObject& self) {
    const Challenge* chunk = Challenge::GetChallengeParent(self);
    if (!chunk) return false;
    m_dtAdjust = chunk->m_dtAdjust;
    return true;
}

}  // namespace cc
