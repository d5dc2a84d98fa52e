/*
 * Maps a world height linearly to points: with the defaults, 25 units above the object give 250.
 */
#include "run/DistanceMarkerManager.h"

#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(DistanceMarkerManager)

float DistanceMarkerManager::GetScoreFromHeight(float height) const {
    return (height - gameObject().position().y) / DistanceBetweenMarkers *
           static_cast<float>(DistancePerMarker);
}

}  // namespace cc
