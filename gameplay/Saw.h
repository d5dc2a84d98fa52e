#pragma once
// A saw blade's hum: every frame, when the camera follower is within `distance` (in the screen
// plane), it asks the saw sound manager for the loop at 1 - d / distance. The nearest saw sets
// the loudness of the one shared loop.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Saw : public Component {
  public:
    float distance = 15;  // hearing range of the saw sound, world units

    static void Fields(FieldList<Saw>& f) { f.add("distance", &Saw::distance); }

    // The volume this saw asks for with the follower at distance d: 1 - d / distance, or a
    // negative value when out of range.
    float VolumeAt(float d) const;

    void Update() override;
};

}  // namespace cc
