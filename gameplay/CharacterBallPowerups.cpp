// The ball's power-ups: boost, magnet and shield, and the wind push.
#include <algorithm>

#include "audio/AudioManager.h"
#include "audio/AudioSourceObject.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/EffectSpawn.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "progression/InventoryManager.h"
#include "run/CameraShake.h"

namespace cc {

// --- Boost.

void CharacterBall::Boost(float speed, float duration) {
    if (Barrel* b = m_caughtBarrel.get()) b->DropBall();
    if (BoostPFX) BoostPFX->SetActive(true);
    if (auto* shake = CameraShake::InstanceIn(world()))
        shake->ShakeCamera(BoostGraceTime + duration, BoostShakeAmplitude);
    AudioManager::PlayAt(*this, AudioType::Boost);
    m_canPlayApex = true;
    m_boostDuration = duration;
    m_boostSpeed = speed;
    SetColliderTrigger(true);  // passes through walls and hazards
    // Towards the camera for the first frame; the first boost step puts it back.
    if (m_visualContainer) m_visualContainer->setLocalPosition({0, 0, -20});
    PlayAnimation(BallAnimations::ANIM_BOOST);
}

void CharacterBall::BoostStep(float dt) {
    m_boostDuration -= dt;
    m_boostGraceTimer = BoostGraceTime;
    m_boostInvincibility = true;

    if (m_body)
        m_body->setRotation(0);
    else
        gameObject().setRotation(0);
    if (GameObject* c = m_visualContainer.get()) {
        c->setLocalPosition({});
        Vec3 e = c->localEulerAngles();
        e.y += BoostRotateSpeed * dt;  // spins about its own vertical axis
        c->setLocalEulerAngles(e);
    }
    // The boost overrides gravity and the terminal speed.
    if (m_body) m_body->velocity = {m_body->velocity.x, m_boostSpeed};

    if (m_boostDuration <= 0) {
        if (GameObject* c = m_visualContainer.get()) {
            c->setLocalEulerAngles({});
            c->setLocalPosition({});
        }
        if (BoostPFX) BoostPFX->SetActive(false);
        SpawnEffect(world(), BoostEndPFX, gameObject());
        PlayAnimation(BallAnimations::ANIM_FLYING);
    }
}

// --- Magnet.

void CharacterBall::EnableMagnet(float radius, float duration) {
    m_magnetDuration = duration;
    if (m_magnetCollider) m_magnetCollider->radius = radius;
    // A new magnet replaces the running effect.
    if (MagnetPFX) ReturnEffect(world(), *MagnetPFX);
    MagnetPFX.reset();
    // The effect of the player's magnet upgrade level, riding on the ball.
    if (!MagnetPFXs.empty()) {
        const auto* inventory = InventoryManager::InstanceIn(world());
        const int qty = inventory ? inventory->GetQty(InventoryManager::POWERUP_MAGNET) : 0;
        const int level = std::clamp(qty, 0, static_cast<int>(MagnetPFXs.size()) - 1);
        MagnetPFX = SpawnEffectOn(world(), MagnetPFXs[static_cast<size_t>(level)], gameObject());
    }
    if (MagnetContainer) MagnetContainer->SetActive(true);
    AudioManager::PlayAt(*this, AudioType::MagnetOn);
    if (auto* loop = AudioManager::PlayAt(*this, AudioType::MagnetLP, 0.25f))
        m_magnetLoop = &loop->gameObject();
}

void CharacterBall::MagnetEnd() {
    // Hidden, and back in the cache rather than left on the ball.
    if (MagnetPFX) ReturnEffect(world(), *MagnetPFX);
    MagnetPFX.reset();
    if (MagnetContainer) MagnetContainer->SetActive(false);
    if (m_magnetLoop) {
        if (auto* loop = m_magnetLoop->GetComponent<AudioSourceObject>())
            loop->StopAudioAfterFade(0.25f);
        AudioManager::PlayAt(*this, AudioType::MagnetOff);
        m_magnetLoop.reset();
    }
}

// --- Shield.

void CharacterBall::EnableShield(float duration) {
    if (ShieldPFX) ShieldPFX->SetActive(true);
    m_shieldDuration = duration;
    AudioManager::PlayAt(*this, AudioType::ShieldOn);
}

void CharacterBall::ShieldEnd(bool withSound) {
    if (ShieldPFX) ShieldPFX->SetActive(false);
    m_shieldDuration = 0;
    if (withSound) {
        AudioManager::PlayAt(*this, AudioType::ShieldOff);
    }
}

// --- Wind.

void CharacterBall::ApplyWind(Vec2 force) {
    if (!m_windLoop)
        if (auto* loop = AudioManager::PlayAt(*this, AudioType::fanAffectedLP, 0.25f))
            m_windLoop = &loop->gameObject();
    if (m_body) m_body->AddForce(force);
}

}  // namespace cc
