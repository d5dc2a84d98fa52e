#include "run/RunStats.h"

#include <algorithm>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

namespace {
constexpr float kMovingSpeed = 0.5f;  // a released ball faster than this was fired
}

void RunStats::Observe(const World& world) {
    if (const GameManager* gm = GameManager::InstanceIn(world)) {
        maxMultiplier_ = std::max(maxMultiplier_, gm->CurrentMultiplier());
        // The shift only ever drops within a run; the run reset puts it back to 0.
        if (gm->m_levelOffset.y < levelOffsetY_) ++snapbacks_;
        levelOffsetY_ = gm->m_levelOffset.y;
    }

    CharacterBall* ball = CharacterBall::InstanceIn(world);
    if (ball != ball_.get()) {
        ball_ = ball;
        held_.reset();
        dead_ = finished_ = false;
        if (ball) ++runs_;
    }
    if (!ball) return;

    Barrel* held = ball->CaughtBarrel();
    if (held && held != held_.get()) ++catches_;
    if (!held && held_) {
        const float speed = ball->m_body ? ball->m_body->velocity.length() : 0.f;
        if (ball->IsDead()) {
            // Let go because it died: neither a fire nor a drop.
        } else if (speed > kMovingSpeed) {
            ++fires_;
        } else {
            ++drops_;
        }
    }
    held_ = held;

    if (ball->IsDead() && !dead_) {
        ++deaths_;
        if (ball->LastDeathType() == CharacterBall::DEATH_TYPE::FALL)
            ++fallDeaths_;
        else
            ++hazardDeaths_;
    }
    dead_ = ball->IsDead();
    if (ball->IsFinished() && !finished_) {
        ++finishes_;
        if (firstFinishFrame_ < 0) firstFinishFrame_ = world.time().frameCount;
    }
    finished_ = ball->IsFinished();

    // The highest point of play: not the launch, nor the coast past the finish line.
    if (!ball->IntroSequenceActive() && !ball->IsFinished()) {
        const GameManager* gm = GameManager::InstanceIn(world);
        const float offset = gm ? gm->m_levelOffset.y : 0.f;
        maxHeight_ = std::max(maxHeight_, ball->gameObject().position().y - offset);
    }
}

}  // namespace cc
