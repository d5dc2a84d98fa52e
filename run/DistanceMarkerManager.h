#pragma once
// The height-score scale: world height above this manager's own object, turned into
// points. With the defaults one world unit is worth 10 points.
//
//   score = (height - manager's world height) / DistanceBetweenMarkers x DistancePerMarker
#include "core/MonoSingleton.h"
#include "platform/TypeRegistry.h"

namespace cc {

class DistanceMarkerManager : public MonoSingleton<DistanceMarkerManager> {
  public:
    float DistanceBetweenMarkers = 10;  // world units per scale step
    int DistancePerMarker = 100;        // points per scale step
    float loadingPercentage = 0;        // the manager prepares nothing: stays 0

    static void Fields(FieldList<DistanceMarkerManager>& f) {
        f.add("DistanceBetweenMarkers", &DistanceMarkerManager::DistanceBetweenMarkers)
            .add("DistancePerMarker", &DistanceMarkerManager::DistancePerMarker)
            .add("loadingPercentage", &DistanceMarkerManager::loadingPercentage);
    }

    // Height score of a height in level coordinates; negative below the manager.
    float GetScoreFromHeight(float height) const;
};

}  // namespace cc
