#pragma once
// A waypoint mover for decoration: each frame the object closes 1 % of the gap to its current
// waypoint (world space) and turns 1 % of the way to that waypoint's angles; once within
// sqrt(accuracy) of it, the next waypoint (wrapping to the first) becomes the target. The speed
// depends on the frame rate and slows near each waypoint, so accuracy must be large enough for
// the waypoint to be reached. The current waypoint is kept across disables.
//
// With useLocalSpace the waypoints are local to the parent instead (a mover inside an endless
// chunk, which is placed at a new height, and perhaps mirrored, at every reuse).
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Move : public Component {
  public:
    std::vector<Vec3> points;   // waypoints, world space
    std::vector<Vec3> orients;  // angles (degrees) at each waypoint
    float accuracy = 0.01f;     // squared distance that counts as reached
    Vec3 currentPosiition{0, 0, 0};
    Vec3 targetPos{0, 0, 0};
    Vec3 targetOr{0, 0, 0};
    int indexp = 0;
    int indexo = 0;
    bool useLocalSpace = false;  // waypoints in the parent's space

    static void Fields(FieldList<Move>& f);

    void Start() override;
    void Update() override;

  private:
    void Target(int index);
};

}  // namespace cc
