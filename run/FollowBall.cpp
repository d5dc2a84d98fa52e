#include "run/FollowBall.h"

#include <algorithm>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(FollowBall)

namespace {
constexpr float kLevelTopMargin = 4;  // the camera's highest point below a level's top
}

void FollowBall::Fields(FieldList<FollowBall>& f) {
    using F = FollowBall;
    f.add("m_followSpeed", &F::m_followSpeed)
        .add("m_fallSpeed", &F::m_fallSpeed)
        .add("m_allowFallDistance", &F::m_allowFallDistance)
        .add("m_highestPoint", &F::m_highestPoint)
        .add("YOffset", &F::YOffset)
        .add("m_yoshiFollowSpeed", &F::m_yoshiFollowSpeed)
        .add("m_yoshiHeldSpeed", &F::m_yoshiHeldSpeed)
        .add("m_YLimits", &F::m_YLimits)
        .add("YoshiCam", &F::YoshiCam)
        .add("m_droppingPosition", &F::m_droppingPosition)
        .add("m_cameraShake", &F::m_cameraShake)
        .add("m_destination", &F::m_destination)
        .add("m_startPosition", &F::m_startPosition);
}

void FollowBall::Start() {
    MonoSingleton::Start();
    Reset();
}

void FollowBall::Reset() {
    if (!m_cameraShake) m_cameraShake = gameObject().GetComponent<CameraShake>();
    if (!startRecorded_) {
        m_startPosition = gameObject().position();
        startRecorded_ = true;
    }
    m_highestPoint = m_allowFallDistance;  // height 0 is the floor until the camera climbs
    gameObject().setPosition(m_startPosition);
    m_destination = m_startPosition;
}

void FollowBall::SnapTo() {
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    if (!ball) return;
    const float h = ball->gameObject().position().y + YOffset;
    m_destination.y = h;
    m_highestPoint = h;
}

void FollowBall::SnapBack(float height) {
    if (!CharacterBall::InstanceIn(world())) return;
    gameObject().translate({0, -height, 0});
    // The unshaken target moves with the rig, so the shake never leaks into it.
    m_destination.y -= height;
    m_highestPoint -= height;
}

float FollowBall::GetLowestPossibleHeight() const {
    return m_highestPoint - m_allowFallDistance - 0.5f * GameManager::OrthographicScreenHeight();
}

void FollowBall::LateUpdate() {
    const GameManager* gm = GameManager::InstanceIn(world());
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    if (!gm || !gm->m_startedGame) {
        // Before the first fire: the dropping view, unshaken.
        if (ball) gameObject().setPosition(m_droppingPosition);
        return;
    }
    if (!ball || ball->IsDead() || ball->IsFinished()) {
        Place(m_destination);
        return;
    }
    const float dt = world().time().deltaTime;
    float h = NextHeight(ball->gameObject().position().y, dt);
    h = std::max(h, m_highestPoint - m_allowFallDistance);
    m_highestPoint = std::max(m_highestPoint, h);
    m_destination.y = h;
    Place(m_destination);
}

float FollowBall::NextHeight(float ballY, float dt) const {
    if (!YoshiCam) {
        const float gap = ballY + YOffset - m_destination.y;
        const float rate = gap < 0 ? m_fallSpeed : m_followSpeed;
        return m_destination.y + rate * gap * dt;
    }
    // Dead zone: the ball moves the camera only once it leaves the band around it, except
    // that a barrel the player fires is brought down to the band's bottom edge.
    const float c = gameObject().position().y;
    const float bottom = c + m_YLimits.x;
    const float top = c + m_YLimits.y;
    const Barrel* held = CharacterBall::InstanceIn(world())->CaughtBarrel();
    float d = 0;
    float rate = m_yoshiFollowSpeed;
    if (held && !held->m_autoFire) {
        d = ballY - bottom;
        rate = m_yoshiHeldSpeed;
    } else if (ballY > top) {
        d = ballY - top;
    } else if (ballY < bottom) {
        d = ballY - bottom;
    }
    return lerp(m_destination.y, c + d, clamp01(rate * dt));
}

void FollowBall::Place(Vec3 p) {
    // In a level run the camera stops 4 units below the level's top; endless runs climb on.
    if (const GameManager* gm = GameManager::InstanceIn(world());
        gm && !gm->IsEndlessMode() && gm->HasLevelTop())
        p.y = std::min(p.y, gm->MaxLevelHeight() - kLevelTopMargin);
    if (const CameraShake* shake = m_cameraShake.get()) p += shake->ShakeOffset;
    gameObject().setPosition(p);
}

void FollowBall::HashState(StateHasher& h) const {
    h.value(startRecorded_);
}

}  // namespace cc
