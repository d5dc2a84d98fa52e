#include "run/DistanceMarker.h"

#include "platform/TypeRegistry.h"

namespace cc {

CC_COMPONENT(DistanceMarker)

void DistanceMarker::Update() {
    // FollowBall (camera follower): when it exists, switch this object off once
    // IsFarBelow(GameManager::OrthographicBounds(), its y, the follower's m_allowFallDistance).
    // Without a follower nothing scrolls the view away, so the marker stays.
}

}  // namespace cc
