#pragma once
// A marker standing in the world at some height. It switches itself off once it is far
// below the screen: when the bottom of the visible rectangle is more than twice the camera
// follower's allowed fall distance above it.
#include "platform/Component.h"
#include "run/Rect.h"

namespace cc {

class DistanceMarker : public Component {
  public:
    // Whether a marker at `markerHeight` is out of reach below the view.
    static bool IsFarBelow(const Rect& view, float markerHeight, float allowFallDistance) {
        return view.bottom() > markerHeight + 2 * allowFallDistance;
    }

    void Update() override;
};

}  // namespace cc
