/*
 * Resets the rig to its start view each frame until the run begins, then eases its height towards
 * the ball while m_highestPoint, raised by each climb, sets how far it may sink.
 */
#include "run/RunCamera.h"

#include <algorithm>

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(RunCamera)

void RunCamera::Awake() {
    m_startPosition = gameObject().position();
    m_highestPoint = m_startPosition.y + m_allowFallDistance;
}

void RunCamera::LateUpdate() {
    const GameManager* gm = GameManager::Instance();
    const CharacterBall* ball = CharacterBall::Instance();
    GameObject& rig = gameObject();
    if (!gm || !gm->HasGameStarted()) {
        // Before the first fire: the start view, below which the camera never sinks until it
        // has climbed.
        if (ball) {
            rig.setPosition(m_startPosition);
            m_highestPoint = m_startPosition.y + m_allowFallDistance;
        }
        return;
    }
    if (!ball || ball->IsDead() || ball->IsFinished()) return;

    const float dt = world().time().deltaTime;
    const Vec3 at = rig.position();
    const float gap = ball->gameObject().position().y + YOffset - at.y;
    // The step shrinks with the gap: 6 units at rate 10 and dt 0.02 move the rig 1.2.
    const float rate = gap < 0 ? m_fallSpeed : m_followSpeed;
    float h = at.y + rate * gap * dt;
    // With a start height of 0 and an allowance of 10, the floor stays at 0 until the camera
    // passes 10; a peak of 14 lifts it to 4.
    h = std::max(h, m_highestPoint - m_allowFallDistance);
    m_highestPoint = std::max(m_highestPoint, h);
    rig.setPosition({at.x, h, at.z});
}

}  // namespace cc
