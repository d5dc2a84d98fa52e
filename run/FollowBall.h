#pragma once
// Moves the camera rig. Before the run's first fire it holds the dropping view; then it
// follows the ball (proportional approach, or a dead-zone band with YoshiCam), never sinking
// more than m_allowFallDistance below the highest height it has reached, so a ball that
// falls further leaves the screen. After death or the finish line it holds its target. The
// shake of the CameraShake on the same rig is added on top.
//
//   if (auto* cam = FollowBall::Instance()) cam->SnapBack(100);
//
// Heights here are world heights: a snap-back moves the rig, its target and m_highestPoint
// down together.
#include "core/MonoSingleton.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "run/CameraShake.h"

namespace cc {

class FollowBall : public MonoSingleton<FollowBall> {
  public:
    float m_followSpeed = 10;            // per second, times the gap, while the ball is above
    float m_fallSpeed = 10;              // the same while the target is below the camera
    float m_allowFallDistance = 10;      // how far the camera may sink below its highest height
    float m_highestPoint = 0;            // highest camera height of this run
    float YOffset = 0;                   // height of the camera's aim above the ball
    float m_yoshiFollowSpeed = 10;       // dead-zone catch-up rate while the ball flies
    float m_yoshiHeldSpeed = 4;          // dead-zone catch-up rate while a player barrel holds it
    Vec2 m_YLimits{-3, 3};               // dead-zone band: lower and upper edge around the camera
    bool YoshiCam = false;               // dead-zone mode instead of the proportional follow
    Vec3 m_droppingPosition{0, 1, -40};  // the rig before the run's first fire
    Ref<CameraShake> m_cameraShake;      // found on the rig when not set
    Vec3 m_destination{0, 0, 0};         // the unshaken target position
    Vec3 m_startPosition{0, 0, 0};       // the rig's position when first active

    static void Fields(FieldList<FollowBall>& f);

    // Back to the start of a run: the start position, and a highest point that keeps the
    // camera at height 0 or above until it has climbed.
    void Reset();
    // Onto the ball at once (revive).
    void SnapTo();
    // Endless mode's world move: the rig, its target and the highest point go down by height.
    void SnapBack(float height);
    // The bottom edge of the lowest view the camera can still reach.
    float GetLowestPossibleHeight() const;
    float GetHeighestPoint() const { return m_highestPoint; }

    void Start() override;
    void LateUpdate() override;
    void HashState(StateHasher& h) const override;

  private:
    float NextHeight(float ballY, float dt) const;
    // Puts the rig at `p` with the level top limit and the shake applied.
    void Place(Vec3 p);

    bool startRecorded_ = false;
};

}  // namespace cc
