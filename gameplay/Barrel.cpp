/*
 * Catches the ball, holds it and shoots it onward. A trigger entry leads to Catch, which makes the
 * ball's body kinematic and arms the countdowns; UpdateLock then draws the ball to the barrel's
 * position and chooses between a pressed shot, an automatic one and a drop. Fire may start a
 * guided glide on the target barrel, whose UpdateLock moves the ball until the time is up or a
 * catch cancels it. Both movements share one start position, timer and duration, so Catch ends a
 * running glide before it sets them.
 */
#include "gameplay/Barrel.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/EffectSpawn.h"
#include "gameplay/PredictionLine.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "run/InputRecoredPlayer.h"

namespace cc {

CC_COMPONENT(Barrel)

namespace {
constexpr float kBlinkWindow = 2.0f;  // seconds before the end of a countdown that blink

// An exploding barrel blows up: the blast and the debris at its pose, then it switches off.
// Effects riding on it (the catch flash) go back to the cache first: switched off with it they
// would stay taken, and a rebuilt stage would destroy them.
void explode(Barrel& barrel) {
    World& world = barrel.world();
    GameObject& self = barrel.gameObject();
    SpawnEffect(world, barrel.ExplosionPrefab, self);
    AudioManager::PlayAt(barrel, AudioType::cannonDestroy);
    SpawnEffect(world, barrel.ExplosionPlacePrefab, self);
    ReturnAttachedEffects(world, self);
    self.SetActive(false);
}
}  // namespace

// --- Registration.

void Barrel::Awake() {
    // References already set are kept; only empty ones are looked up, the visual as the first
    // child.
    if (!m_animation) m_animation = gameObject().GetComponentInChildren<Animator>(true);
    if (!m_visualChild && gameObject().childCount() > 0) m_visualChild = gameObject().child(0);
    if (m_visualChild) m_visualChild->SetActive(true);
    if (m_warningCannon) m_warningCannon->SetActive(false);
    SetPredictionVisible(false);
    Register();
}

void Barrel::OnEnable() {
    OnSpawn();
}

void Barrel::OnSpawn() {
    SetPredictionVisible(false);
    Register();
}

void Barrel::OnDisable() {
    Unregister();
    // UpdateLock no longer runs on a switched-off barrel, so a ball still held would never be let
    // go.
    DropBall();
    // The zone goes away: whoever is inside when it comes back enters it anew.
    if (auto* ball = CharacterBall::InstanceIn(world())) ball->ForgetZone(*this);
}

// Awake and OnSpawn both come here, so a first activation can add the same barrel twice with no
// Remove between.
void Barrel::Register() {
    CopyChunkOffset(gameObject());
    m_canMultiply = true;
    if (auto* bm = BarrelManager::Instance()) bm->Add(this);
}

void Barrel::Unregister() {
    if (auto* bm = BarrelManager::Instance()) bm->Remove(this);
}

void Barrel::SetPredictionVisible(bool on) {
    // UpdateLock asks for this each frame; the comparison limits SetActive to real changes.
    if (PredictionVisual && PredictionVisual->activeSelf() != on) PredictionVisual->SetActive(on);
}

// The normal look and the warning look swap, so one replaces the other during a blink.
void Barrel::ShowVisual(bool visualOn) {
    if (m_visualChild) m_visualChild->SetActive(visualOn);
    if (m_warningCannon) m_warningCannon->SetActive(!visualOn);
}

void Barrel::SetTrigger(const std::string& trigger) {
    if (!trigger.empty() && m_animation) m_animation->SetTrigger(trigger);
}

// --- Catch.

void Barrel::OnTriggerEnter2D(Collider2D& other) {
    // After a drop the barrel ignores the ball until its disabled time has run out.
    if (m_disabledTimer > 0) return;
    if (!other.gameObject().compareTag(CharacterBall::kTagPlayer)) return;
    auto* ball = other.gameObject().GetComponentInParent<CharacterBall>();
    if (!ball) return;
    // Let go inside this zone: caught only once it has left (a guided shot into this barrel is
    // caught whatever the start).
    if (ball->MustLeaveZoneOf(*this) && ball->m_lerpingBarrel != this) return;
    if (!ball->m_introSequenceActive && ball->m_levelStarted) Catch(ball);
}

void Barrel::OnTriggerExit2D(Collider2D& other) {
    if (!other.gameObject().compareTag(CharacterBall::kTagPlayer)) return;
    if (auto* ball = other.gameObject().GetComponentInParent<CharacterBall>())
        ball->ZoneExited(*this);
}

// Child colliders count too, as long as their rigidbody sits on the barrel's object.
bool Barrel::IsCatchZone(const Collider2D& c) const {
    if (!c.isTrigger) return false;
    if (&c.gameObject() == &gameObject()) return true;
    const Rigidbody2D* body = c.attachedRigidbody();
    return body && &body->gameObject() == &gameObject();
}

Barrel* Barrel::OwnerOfZone(const Collider2D& c) {
    if (!c.isTrigger) return nullptr;
    // The collider's own object goes first, so a barrel there wins over one on the rigidbody's
    // object.
    if (auto* b = c.gameObject().GetComponent<Barrel>()) return b;
    if (const Rigidbody2D* body = c.attachedRigidbody())
        return body->gameObject().GetComponent<Barrel>();
    return nullptr;
}

void Barrel::Catch(CharacterBall* ball) {
    if (!ball || !ball->CanBeCaught()) return;
    // The glide may belong to this barrel or another. Ending it gives the body its constraints
    // back and stops that barrel from moving the ball any further.
    if (Barrel* gliding = ball->m_lerpingBarrel.get()) gliding->CancelLerping();

    m_caughtObject = ball;
    m_lerpingBall.reset();
    if (ball->m_body) {
        ball->m_body->setKinematic(true);
        ball->m_body->angularVelocity = 0;
    }
    m_autoFireTimer = m_autoFireDelay;
    m_dropTimer = m_dropDelay;

    // Revive point, ANIM_CAUGHT and (endless mode) the snap-back, which may move the ball.
    ball->SetCaughtBarrel(this);

    // Read only after SetCaughtBarrel, which may have moved the ball; an earlier reading would
    // pull it back to the old place.
    m_lerpStartPos = ball->gameObject().position();
    m_lerping = true;
    m_lerpingTimer = 0;
    m_lerpingDuration = BarrelLerpTime;

    SpawnEffectOn(world(), CaughtParticle, gameObject());
    AudioManager::PlayAt(*this, AudioType::CannonLand);
    SetTrigger(CaughtAnimation);

    // UpdateLock shows the prediction while a ball is held, so a hidden one marks a fresh catch. A
    // barrel without PredictionVisual skips this whole block.
    if (PredictionVisual && !PredictionVisual->activeSelf()) {
        if (auto* gm = GameManager::Instance()) {
            // The line's length grows with the force: at 16.2 it is PredictionDistance() itself,
            // at 8.1 half of it.
            if (auto* line = PredictionVisual->GetComponent<PredictionLine>())
                line->SetupDistance(m_shootingForce,
                                    m_shootingForce / 16.2f * gm->PredictionDistance(),
                                    m_barrelTarget.get());
            // Register sets the flag and it is cleared here, so catching the same barrel again
            // passes false until it is registered anew.
            gm->BarrelCaught(m_canMultiply);
            m_canMultiply = false;
        }
    }
    CatchCallback();
}

// --- Frame step.

void Barrel::UpdateLock() {
    const float dt = world().time().deltaTime;
    // Movement uses plain frame time while countdowns use the scaled one: with a modifier of 0.5,
    // a delay of 3 seconds lasts 6.
    const float scaledDt = dt * GetDtModifier();

    if (m_disabledTimer > 0) {
        // Nothing else runs while disabled. The frame that ends the countdown still hides the
        // visuals; the next one shows them again through the branch without a ball.
        m_disabledTimer -= scaledDt;
        if (m_visualChild) m_visualChild->SetActive(false);
        if (m_warningCannon) m_warningCannon->SetActive(false);
        return;
    }

    CharacterBall* ball = m_caughtObject.get();
    SetPredictionVisible(ball != nullptr);
    NextBarrelGlideStep(dt);
    ball = m_caughtObject.get();  // the glide step never catches, but stay safe

    if (!ball) {
        // This also undoes a blink that was cut short on its warning look.
        if (m_visualChild) ShowVisual(true);
        return;
    }

    if (ball->m_body) {
        ball->m_body->velocity = {};
        ball->m_body->setRotation(gameObject().rotation());
    }
    const Vec3 here = gameObject().position();
    // The target is taken anew each frame so that the ball follows a moving barrel; its depth
    // stays what it was at the start.
    const Vec3 target{here.x, here.y, m_lerpStartPos.z};
    if (m_lerping) {
        // With a duration of 0.2, t is 0.25 after 0.05 seconds. A BarrelLerpTime of 0 keeps t at 0
        // for this one frame, and the next puts the ball on the target.
        m_lerpingTimer += dt;
        float t = BarrelLerpTime > 0 && m_lerpingDuration > 0
                      ? clamp01(m_lerpingTimer / m_lerpingDuration)
                      : 0.f;
        ball->gameObject().setPosition(m_lerpStartPos + (target - m_lerpStartPos) * t);
        if (m_lerpingTimer >= m_lerpingDuration) m_lerping = false;
    } else {
        ball->gameObject().setPosition(target);
    }

    // With both delays at 0 the timers keep the 0 that Catch gave them, so an m_autoFire barrel
    // shoots as soon as the ball has arrived.
    if (m_autoFireDelay > 0 || m_dropDelay > 0) BlinkStep(scaledDt);

    // A press wins over both countdowns and may come while the ball is still being drawn in; the
    // automatic shot waits for its arrival. Only a pressed shot reports BarrelFired.
    if (!m_autoFireOnly && FirePressed()) {
        Fire();
        if (auto* gm = GameManager::Instance()) {
            gm->GameStarted();
            gm->BarrelFired();
        }
    } else if (m_autoFireTimer <= 0 && m_autoFire && !m_lerping) {
        Fire();
        if (auto* gm = GameManager::Instance()) gm->GameStarted();
    } else if (m_dropTimer <= 0 && m_dropsPlayer) {
        DisableFor(m_disableForDuration);
    }
}

void Barrel::BlinkStep(float scaledDt) {
    const bool drop = m_dropsPlayer;
    // One countdown runs per call: the drop timer when m_dropsPlayer is set, otherwise the
    // auto-fire timer.
    float& countdown = drop ? m_dropTimer : m_autoFireTimer;
    const float delay = drop ? m_dropDelay : m_autoFireDelay;

    const float next = countdown - scaledDt;
    const float window = std::min(delay, kBlinkWindow);
    // For a delay of 3 the window is 2 seconds: p stays 1 while at least 2 seconds remain, then
    // falls to 0. A delay of 1 uses the whole second as its window.
    const float p = window > 0 ? clamp01(next / window) : 0.f;

    if (!m_autoFire && !m_dropsPlayer) {
        m_autoFireTimer = next;
        return;
    }
    if (!m_autoFireOnly && m_visualChild) {
        if (p == 0 || p == 1) {
            ShowVisual(true);
        } else {
            const float period = p > 0.6f ? 4.f / 15.f : (p >= 0.3f ? 2.f / 15.f : 1.f / 15.f);
            // The look flips when the countdown crosses a multiple of the period. With a 2 second
            // window and a period of 4/15, going from 1.62 to 1.59 takes the quotient from 6 to 5
            // and flips it.
            if (static_cast<int>(countdown / period) != static_cast<int>(next / period)) {
                const bool shown = !m_visualChild->activeSelf();
                ShowVisual(shown);
                if (shown) AudioManager::PlayAt(*this, AudioType::cannonFlash);
            }
        }
    }
    countdown = next;
}

bool Barrel::FirePressed() const {
    const Input& in = world().input();
    // The first touch that began this frame decides alone: over the UI it returns false and the
    // mouse is not asked. Likewise, a recorder, when present, replaces the Space key.
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began) return !in.IsPointerOverUI(t.fingerId);
    if (in.GetMouseButtonDown(0)) return !in.IsPointerOverUI(-1);
    if (auto* rec = InputRecoredPlayer::Instance()) return rec->IsInputDown();
    return in.GetKeyDown(Key::Space);
}

// --- Fire, glides, drop.

void Barrel::Fire() {
    SpawnEffect(world(), ShootParticle, gameObject());
    AudioManager::PlayAt(*this, AudioType::CannonFire);
    SetTrigger(ShootAnimation);

    if (CharacterBall* ball = m_caughtObject.get()) {
        ball->SetCaughtBarrel(nullptr);
        const Vec2 up = gameObject().up();
        ball->Fire(Vec3(up * m_shootingForce));
        if (m_barrelTarget && m_shootingForce > 0) {
            if (Barrel* next = m_barrelTarget->GetComponentInChildren<Barrel>()) {
                // The glide takes the time a ball at speed m_shootingForce would need: 8 units at
                // 16 take 0.5 seconds. The test for a positive force above keeps the division
                // valid.
                const float d =
                    Vec3::distance(gameObject().position(), next->gameObject().position());
                next->LerpToAsNextBarrel(ball, d / m_shootingForce);
            }
        }
        // Must be cleared before explode, which switches the barrel off: OnDisable calls DropBall,
        // and that would drop the ball just fired.
        m_caughtObject.reset();
    }

    if (m_explodesOnFire) explode(*this);
}

void Barrel::LerpToAsNextBarrel(CharacterBall* ball, float duration) {
    if (!ball || !ball->CanBeCaught()) return;
    m_lerpingBall = ball;
    ball->m_lerpingBarrel = this;
    if (ball->m_body) {
        // The body is frozen so that physics does not compete with the positions set by the glide;
        // CancelLerping restores the constraints saved here.
        m_lerpingConstraints = ball->m_body->constraints();
        ball->m_body->setConstraints(RigidbodyConstraints2D::all());
        ball->m_body->angularVelocity = 0;
    }
    m_lerpingDuration = duration;
    m_lerpStartPos = ball->gameObject().position();
    m_lerpingTimer = 0;
}

void Barrel::NextBarrelGlideStep(float dt) {
    CharacterBall* ball = m_lerpingBall.get();
    if (!ball) return;
    m_lerpingTimer += dt;
    float t = 0;
    // A duration of 0, from two barrels at one spot, counts as finished instead of being divided
    // by.
    if (BarrelLerpTime > 0)
        t = m_lerpingDuration > 0 ? clamp01(m_lerpingTimer / m_lerpingDuration) : 1.f;
    const Vec3 here = gameObject().position();
    const Vec3 target{here.x, here.y, m_lerpStartPos.z};
    ball->gameObject().setPosition(m_lerpStartPos + (target - m_lerpStartPos) * t);
    // Running out of time only ends the guidance; holding the ball still takes a Catch.
    if (m_lerpingTimer >= m_lerpingDuration) CancelLerping();
}

void Barrel::CancelLerping() {
    CharacterBall* ball = m_lerpingBall.get();
    if (ball) {
        if (ball->m_body) ball->m_body->setConstraints(m_lerpingConstraints);
        // Another barrel may have taken over the ball since, and its link must stay.
        if (ball->m_lerpingBarrel == this) ball->m_lerpingBarrel.reset();
    }
    m_lerpingBall.reset();
}

void Barrel::DropBall() {
    CharacterBall* ball = m_caughtObject.get();
    if (!ball) return;
    CancelLerping();
    ball->Drop();
    m_caughtObject.reset();
}

// The ball is let go first, before the barrel either blows up for good or starts its disabled
// time.
void Barrel::DisableFor(float time) {
    DropBall();
    if (m_explodesOnFire) {
        explode(*this);
    } else {
        m_disabledTimer = time;
        SpawnEffect(world(), ExplosionPrefab, gameObject());
    }
}

void Barrel::LateUpdate() {
    // After every mover: the angle about the screen axis is pinned, the other two are kept.
    if (m_lockAtAngle) gameObject().setRotation(m_lockedAngle);
}

void Barrel::HashState(StateHasher& h) const {
    // These constraints go back to the ball when a glide ends, so states that differ only here
    // would play out differently.
    h.value(m_lerpingConstraints);
}

}  // namespace cc
