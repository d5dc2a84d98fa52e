#pragma once
// One chunk of level content: the endless chunks, the pads between them, the start chunk at
// the bottom of every run and the level of levels mode. The chunk spawner (ChallengeSystem)
// places a chunk, sets its rate offset and calls OnSpawn; the time-scaled objects inside copy
// the offset when they register.
//
//   if (Challenge* chunk = Challenge::GetChallengeParent(gameObject())) offset = chunk->m_dtAdjust;
//
// Every active chunk switches itself off once the camera can no longer sink low enough to see
// its top (FollowBall::GetLowestPossibleHeight); a switched-off chunk is free for reuse. A chunk
// nested inside that reaches higher keeps its parent on until it goes itself.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GameObject;

class Challenge : public Component {
  public:
    // --- Fields, in declaration order.
    float m_height = 0;             // vertical extent: the next piece goes this far above this one
    float m_spawnHeightOffset = 0;  // the root sits this much above its spawn point
    // The character figures standing in the chunk; each one carries a CharacterDisplay
    // (character menu) that the run start makes cheer on the start chunk.
    std::vector<Ref<GameObject>> m_crowd;
    float m_dtAdjust = 0;  // rate offset copied by the time-scaled objects inside

    static void Fields(FieldList<Challenge>& f);

    // The nearest object above `child` (child itself excluded) that carries a
    // Challenge, or none.
    static Challenge* GetChallengeParent(const GameObject& child);

    // Back to the authored start state: every nested chunk, barrel, mover and pickup below
    // (switched-off ones included) is switched on and respawned; nested chunks respawn their
    // own content again.
    void OnSpawn();

    // World height of the chunk's top edge (its root's height + m_height).
    float TopHeight() const;

    // Recycling: off once the camera follower's lowest possible view is above the top (and
    // above the top of every switched-on chunk inside).
    void Update() override;
};

}  // namespace cc
