// The ball's power-ups: boost, magnet and shield, and the wind push.
#include <algorithm>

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
    // AudioManager.PlaySound(Boost).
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
    // AudioManager.PlaySound(MagnetOn); the loop MagnetLP (fade-in 0.25 s) into m_magnetLoop.
}

void CharacterBall::MagnetEnd() {
    // Hidden, and back in the cache rather than left on the ball.
    if (MagnetPFX) ReturnEffect(world(), *MagnetPFX);
    MagnetPFX.reset();
    if (MagnetContainer) MagnetContainer->SetActive(false);
    if (m_magnetLoop) {
        // AudioSourceObject.StopAudioAfterFade(0.25) on the loop;
        // AudioManager.PlaySound(MagnetOff).
        m_magnetLoop.reset();
    }
}

// --- Shield.

void CharacterBall::EnableShield(float duration) {
    if (ShieldPFX) ShieldPFX->SetActive(true);
    m_shieldDuration = duration;
    // AudioManager.PlaySound(ShieldOn).
}

void CharacterBall::ShieldEnd(bool withSound) {
    if (ShieldPFX) ShieldPFX->SetActive(false);
    m_shieldDuration = 0;
    if (withSound) {
        // AudioManager.PlaySound(ShieldOff).
    }
}

// --- Wind.

void CharacterBall::ApplyWind(Vec2 force) {
    // Without a wind loop playing: AudioManager.PlaySound(the wind loop, fade-in 0.25 s) into
    // m_windLoop.
    if (m_body) m_body->AddForce(force);
}

}  // namespace cc
