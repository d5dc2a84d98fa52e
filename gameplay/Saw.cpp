/*
 * Update turns the blade's distance from the camera follower into a volume request, and makes none
 * when either singleton is absent.
 */
#include "gameplay/Saw.h"

#include <cmath>

#include "gameplay/SawAudioManager.h"
#include "platform/GameObject.h"
#include "run/FollowBall.h"

namespace cc {

float Saw::VolumeAt(float d) const {
    // Rejecting a range of 0 also protects the division. With range 15, d = 6 gives 0.6.
    if (distance <= 0 || d > distance) return -1;
    return 1 - d / distance;
}

void Saw::Update() {
    FollowBall* follower = FollowBall::Instance();
    SawAudioManager* audio = SawAudioManager::Instance();
    if (!follower || !audio) return;
    const Vec3 a = gameObject().position();
    const Vec3 b = follower->gameObject().position();
    const float d = std::hypot(a.x - b.x, a.y - b.y);  // in the screen plane
    const float volume = VolumeAt(d);
    if (volume >= 0) audio->SetVolume(volume);
}

CC_COMPONENT(Saw)

}  // namespace cc
