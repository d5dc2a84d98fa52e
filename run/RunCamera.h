#pragma once
// Moves the camera rig after the ball: holds the start view until the run's first fire, then
// rises towards the ball at a rate proportional to the gap. It never sinks below the start
// view, nor more than m_allowFallDistance below the highest height it has reached beyond that,
// so a ball that falls further leaves the screen. After death or the finish line the camera
// stays where it is. Each run starts again from the start view.
//
// Stand-in for the camera follower (FollowBall) until the run reset restarts that one.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class RunCamera : public Component {
  public:
    float m_followSpeed = 10;        // per second, times the gap, while the ball is above
    float m_fallSpeed = 10;          // the same while the ball is below
    float m_allowFallDistance = 10;  // how far below its highest height the camera may sink
    float YOffset = 3;               // height of the camera's aim above the ball
    // Highest camera height of this run; the start view's height plus m_allowFallDistance
    // until the camera climbs above that.
    float m_highestPoint = 0;
    Vec3 m_startPosition;  // the rig's position when first active: the start view

    static void Fields(FieldList<RunCamera>& f) {
        f.add("m_followSpeed", &RunCamera::m_followSpeed)
            .add("m_fallSpeed", &RunCamera::m_fallSpeed)
            .add("m_allowFallDistance", &RunCamera::m_allowFallDistance)
            .add("YOffset", &RunCamera::YOffset)
            .add("m_highestPoint", &RunCamera::m_highestPoint)
            .add("m_startPosition", &RunCamera::m_startPosition);
    }

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace cc
