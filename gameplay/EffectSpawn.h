#pragma once
// One-shot effects of the ball and the barrels, shown through the particle manager's cached
// copies. Every call does nothing when there is no particle manager, no template or no free
// copy: effects are decoration, never a condition of play.
//
//   SpawnEffect(world(), ShootParticle, gameObject());       // at the barrel's pose
//   SpawnEffectOn(world(), CaughtParticle, gameObject());    // riding on the barrel
//
// A copy riding on an object goes down with it when that object is destroyed, and is stuck
// while that object is switched off: an owner about to vanish hands its copies back first.
#include "platform/Prefab.h"

namespace cc {

class GameObject;
class World;

// A free copy of `effect` at the world position and rotation of `at`; none without one.
GameObject* SpawnEffect(World& world, const TemplateRef& effect, const GameObject& at);
// A free copy of `effect` placed under `parent` at its origin; none without one.
GameObject* SpawnEffectOn(World& world, const TemplateRef& effect, GameObject& parent);
// Switches a copy off and puts it back under the particle manager, free for the next request.
void ReturnEffect(World& world, GameObject& fx);
// Returns every effect copy that rides directly on `holder` (children whose DisableEffect
// belongs to the particle manager).
void ReturnAttachedEffects(World& world, GameObject& holder);

}  // namespace cc
