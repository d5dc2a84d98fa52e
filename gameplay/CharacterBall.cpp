// The ball's life: first activation, the intro, the frame update, steering, catches and shots,
// contacts and death, revival and the snap-back. The power-ups are in CharacterBallPowerups.cpp.
#include "gameplay/CharacterBall.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/AudioSourceObject.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/Collectible.h"
#include "gameplay/EffectSpawn.h"
#include "gameplay/FinishLine.h"
#include "gameplay/ObjectTimerFlasher.h"
#include "gameplay/PowerupManager.h"
#include "gameplay/Wind.h"
#include "platform/Collider2D.h"
#include "platform/Collision2D.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/TrailRenderer.h"
#include "progression/CharacterManager.h"
#include "progression/MissionManager.h"
#include "run/CacheDepot.h"
#include "run/CameraShake.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"
#include "run/InputRecoredPlayer.h"

namespace cc {

CC_COMPONENT(CharacterBall)

namespace {
constexpr float kSnapBackHeight = 100;  // endless mode: the world moves down this far
constexpr const char* kInitialJumpTrigger = "BarrelEnterFirst";
// Added to the ball's radius when telling its own contacts from its magnet zone's (a box's skin).
constexpr float kTouchSlop = 0.02f;

bool isHazardTag(const std::string& tag) {
    return tag == CharacterBall::kTagHazard || tag == CharacterBall::kTagHazardFire ||
           tag == CharacterBall::kTagHazardSharp;
}

// The magnet effect rides on the ball, which the next run destroys: when this run of the ball
// is over (death, finish) the copy goes back to the cache instead of going down with it.
void handBackMagnetEffect(CharacterBall& ball) {
    if (GameObject* fx = ball.MagnetPFX.get()) ReturnEffect(ball.world(), *fx);
    ball.MagnetPFX.reset();
}
}  // namespace

void CharacterBall::Fields(FieldList<CharacterBall>& f) {
    using B = CharacterBall;
    f.add("HeightCurve", &B::HeightCurve)
        .add("SidewaysCurve", &B::SidewaysCurve)
        .add("DepthCurve", &B::DepthCurve)
        .add("SequenceDuration", &B::SequenceDuration)
        .add("m_introSequenceTimer", &B::m_introSequenceTimer)
        .add("m_introSequenceActive", &B::m_introSequenceActive)
        .add("m_introStartPosition", &B::m_introStartPosition)
        .add("m_introStartDepth", &B::m_introStartDepth)
        .add("m_levelStarted", &B::m_levelStarted)
        .add("HitWallParticle", &B::HitWallParticle)
        .add("DeathParticle", &B::DeathParticle)
        .add("DeathFireParticle", &B::DeathFireParticle)
        .add("DeathSharpParticle", &B::DeathSharpParticle)
        .add("FinishedLevelParticle", &B::FinishedLevelParticle)
        .add("ShieldBreakParticle", &B::ShieldBreakParticle)
        .add("TerminalVelocity", &B::TerminalVelocity)
        .add("m_lastBarrel", &B::m_lastBarrel)
        .add("m_caughtBarrel", &B::m_caughtBarrel)
        .add("m_lerpingBarrel", &B::m_lerpingBarrel)
        // m_body is found at first activation; the body hashes its own state.
        .add("m_destroyDelay", &B::m_destroyDelay)
        .add("m_destroyTimer", &B::m_destroyTimer)
        .add("m_dead", &B::m_dead)
        .add("m_visualContainer", &B::m_visualContainer)
        .add("m_visual", &B::m_visual)
        .add("m_trail", &B::m_trail)
        .add("animCaught", &B::animCaught)
        .add("animShoot", &B::animShoot)
        .add("animWallimpact", &B::animWallimpact)
        .add("animApex", &B::animApex)
        .add("animDie", &B::animDie)
        .add("animBoost", &B::animBoost)
        .add("animFlying", &B::animFlying)
        .add("ImpactAnimVelocity", &B::ImpactAnimVelocity)
        .add("ShootShakeFriction", &B::ShootShakeFriction)
        .add("ShootShakeAmplitude", &B::ShootShakeAmplitude)
        .add("WallShakeDuration", &B::WallShakeDuration)
        .add("WallShakeAmplitude", &B::WallShakeAmplitude)
        .add("DeathShakeDuration", &B::DeathShakeDuration)
        .add("DeathShakeAmplitude", &B::DeathShakeAmplitude)
        .add("BoostShakeAmplitude", &B::BoostShakeAmplitude)
        .add("m_anim", &B::m_anim)
        .add("m_canPlayApex", &B::m_canPlayApex)
        .add("m_finishedLevel", &B::m_finishedLevel)
        .add("m_boostDuration", &B::m_boostDuration)
        .add("m_boostSpeed", &B::m_boostSpeed)
        .add("m_boostGraceTimer", &B::m_boostGraceTimer)
        .add("m_boostInvincibility", &B::m_boostInvincibility)
        .add("BoostPFX", &B::BoostPFX)
        .add("BoostEndPFX", &B::BoostEndPFX)
        .add("BoostGraceTime", &B::BoostGraceTime)
        .add("BoostSteerMod", &B::BoostSteerMod)
        .add("FallSteerMod", &B::FallSteerMod)
        .add("BoostXLimit", &B::BoostXLimit)
        .add("SteerDistMaxVel", &B::SteerDistMaxVel)
        .add("BoostXLimitVel", &B::BoostXLimitVel)
        .add("m_collider", &B::m_collider)
        .add("BoostRotateSpeed", &B::BoostRotateSpeed)
        .add("MagnetContainer", &B::MagnetContainer)
        .add("MagnetPFX", &B::MagnetPFX)
        .add("MagnetPFXs", &B::MagnetPFXs)
        .add("m_magnetDuration", &B::m_magnetDuration)
        .add("m_magnetCollider", &B::m_magnetCollider)
        .add("m_magnetLoop", &B::m_magnetLoop)
        .add("m_windLoop", &B::m_windLoop)
        .add("ShieldPFX", &B::ShieldPFX)
        .add("m_shieldFlasher", &B::m_shieldFlasher)
        .add("m_shieldDuration", &B::m_shieldDuration)
        .add("m_shieldInvincibility", &B::m_shieldInvincibility)
        .add("m_invulnerableTimer", &B::m_invulnerableTimer)
        .add("m_bounceForce", &B::m_bounceForce)
        .add("m_canInfluence", &B::m_canInfluence);
}

// --- First activation.

void CharacterBall::Reserve() {
    // The zones and colliders the ball is in at once: a handful.
    m_overlapsNow.reserve(kReservedZones);
    m_releaseZones.reserve(kReservedZones);
    m_windPushedBy.reserve(kReservedZones);
}

// Fills in the parts the template did not set (colliders, trail, animator), looks up the body
// afresh, and leaves the ball kinematic. Nothing but the intro's curves should move it until
// IntroStep hands it over to physics.
void CharacterBall::Awake() {
    MonoSingleton::Awake();
    m_levelStarted = false;
    GameObject& self = gameObject();
    m_body = self.GetComponent<Rigidbody2D>();
    if (!m_body) m_body = self.GetComponentInChildren<Rigidbody2D>(true);
    if (!m_collider) {
        Collider2D* c = self.GetComponent<Collider2D>();
        m_collider = c ? c : self.GetComponentInChildren<Collider2D>(true);
    }
    if (!m_magnetCollider && MagnetContainer)
        m_magnetCollider = MagnetContainer->GetComponent<CircleCollider2D>();
    if (BoostPFX) BoostPFX->SetActive(false);

    MagnetEnd();
    ShieldEnd(false);

    // The ball hangs at its start position until the intro.
    if (m_body) m_body->setKinematic(true);

    // The equipped character's look, made under m_visualContainer at local position 0 and kept
    // in m_visual; the look the template carries is switched off in its favour. Without a
    // character manager (or any look in it) the template's own look stays.
    if (GameObject* holder = m_visualContainer.get(); holder && !m_visual) {
        const CharacterManager* cm = CharacterManager::InstanceIn(world());
        const TemplateRef* look =
            cm ? cm->GetVisualPrefab(cm->GetEquippedCharacterHash()) : nullptr;
        if (look && *look) {
            // Runs before the new look is made: a loop over the children afterwards would switch
            // that one off as well.
            for (GameObject* own : holder->children()) own->SetActive(false);
            m_visual = &Instantiate(world(), **look, holder);
            m_visual->setLocalPosition({0, 0, 0});
            // Replaces a trail set earlier, which may belong to a look that was just switched off.
            // If the new look has no trail, the search below covers the whole container.
            m_trail = m_visual->GetComponentInChildren<TrailRenderer>(true);
        }
    }
    if (m_visualContainer && !m_trail)
        m_trail = m_visualContainer->GetComponentInChildren<TrailRenderer>(true);
    // Searched after the look is in place, so that an animator on it can be found too.
    if (!m_anim) m_anim = self.GetComponentInChildren<Animator>(true);
    // The trail shows only in flight: the shoot animation switches it on and the caught animation
    // switches it off.
    if (m_trail) m_trail->setEnabled(false);
}

// --- Properties and animations.

bool CharacterBall::CanOfferRevive() const {
    // SetCaughtBarrel records only barrels that are not auto-fire, but the flag and the active
    // state are read again here because either may have changed since the catch.
    const Barrel* b = m_lastBarrel.get();
    return b && !b->m_autoFire && b->gameObject().activeInHierarchy();
}

// The grace timer is part of the test, so the ball stays uncatchable while that timer still runs,
// even when IsBoosting is already false.
bool CharacterBall::CanBeCaught() const {
    return !m_caughtBarrel && !m_dead && !m_finishedLevel && !IsBoosting() &&
           m_boostGraceTimer <= 0;
}

// Takes the ball into a barrel, or releases it when given null. The animation is played before
// m_caughtBarrel changes, because the shoot case still reads the old holder to decide on the
// camera shake. Assigning the field first would make a shot from an auto-fire barrel shake the
// camera.
void CharacterBall::SetCaughtBarrel(Barrel* barrel) {
    if (barrel) {
        m_releaseZones.clear();  // taken anew when the ball is let go
        PlayAnimation(BallAnimations::ANIM_CAUGHT);
        if (!barrel->m_autoFire) {
            // Auto-fire barrels are passed over, so a revival returns the ball to the last barrel
            // that waited for the player. The endless-mode shift is tested at the same moment,
            // when the ball is at rest in a barrel.
            m_lastBarrel = barrel;
            SnapBackTest();
        }
    } else {
        PlayAnimation(BallAnimations::ANIM_SHOOT);
    }
    m_caughtBarrel = barrel;
}

// Does more than set an animator trigger: the cases also change the collider, the trail and the
// flags that control steering and immunity. These side effects happen even when there is no
// animator or the trigger name is empty, so a call cannot be dropped just because nothing visible
// plays.
void CharacterBall::PlayAnimation(BallAnimations anim) {
    const std::string* trigger = nullptr;
    static const std::string initialJump = kInitialJumpTrigger;
    switch (anim) {
        case BallAnimations::ANIM_CAUGHT:
            trigger = &animCaught;
            // Makes the collider solid again, which undoes the trigger state that Update gives a
            // dead ball.
            SetColliderTrigger(false);
            m_boostInvincibility = false;
            if (m_trail) m_trail->setEnabled(false);
            break;
        case BallAnimations::ANIM_SHOOT:
            trigger = &animShoot;
            // Arms the apex animation, and by the same flag takes steering away: Steer refuses
            // input while this is true, unless the ball is boosting or boost-immune. A shot
            // therefore flies its own path until it starts to fall.
            m_canPlayApex = true;
            if (auto* shake = CameraShake::InstanceIn(world())) {
                Barrel* holder = m_caughtBarrel.get();
                // Only a shot from an auto-fire barrel leaves the camera still; a release with no
                // holder shakes it as well.
                if (!holder || !holder->m_autoFire)
                    shake->BumpCamera(ShootShakeAmplitude, ShootShakeFriction,
                                      Vec3(gameObject().up()));
            }
            if (m_trail) m_trail->setEnabled(true);
            break;
        case BallAnimations::ANIM_IMPACT:
            trigger = &animWallimpact;
            break;
        case BallAnimations::ANIM_APEX:
            trigger = &animApex;
            SetColliderTrigger(false);
            // Stops Update from playing the apex again on each falling frame, and opens steering
            // for the way down.
            m_canPlayApex = false;
            break;
        case BallAnimations::ANIM_DIE:
            trigger = &animDie;
            break;
        case BallAnimations::ANIM_BOOST:
            trigger = &animBoost;
            break;
        case BallAnimations::ANIM_FLYING:
            trigger = &animFlying;
            break;
        case BallAnimations::ANIM_INITIAL_JUMP:
            trigger = &initialJump;
            break;
    }
    if (trigger && !trigger->empty() && m_anim) m_anim->SetTrigger(*trigger);
}

void CharacterBall::SetColliderTrigger(bool trigger) {
    if (m_collider) m_collider->isTrigger = trigger;
}

// --- Intro.

void CharacterBall::StartLevel() {
    // The body is still kinematic from Awake, so from here the curves in IntroStep place the ball.
    m_levelStarted = true;
    m_introSequenceTimer = 0;
    m_introSequenceActive = true;
    // The curves are offsets from this start point. Depth is kept apart because the body's
    // position has only x and y.
    m_introStartPosition = m_body ? m_body->position() : gameObject().position().xy();
    m_introStartDepth = gameObject().position().z;
    PlayAnimation(BallAnimations::ANIM_INITIAL_JUMP);
}

// Places the ball on the intro curves for this frame. The curves are read at a share of the
// duration from 0 to 1: with a duration of 2 and 0.5 elapsed, t is 0.25. A duration of 0 or less
// gives t = 1, so the intro ends in its first step.
void CharacterBall::IntroStep(float dt) {
    m_introSequenceTimer += dt;
    const float t = SequenceDuration > 0 ? clamp01(m_introSequenceTimer / SequenceDuration) : 1.f;
    if (m_introSequenceTimer >= SequenceDuration) {
        m_introSequenceActive = false;
        // Without this, steering would stay locked and Update could play the apex animation as
        // soon as the ball starts to fall.
        m_canPlayApex = false;
        if (m_body) m_body->setKinematic(false);  // falls from rest
    }
    // Also runs on the step that ends the intro, with t at 1, so the fall starts exactly at the
    // end of the curves however long the last frame was.
    const Vec2 p = m_introStartPosition + Vec2(SidewaysCurve(t), HeightCurve(t));
    gameObject().setPosition({p.x, p.y, m_introStartDepth + DepthCurve(t)});
}

// --- Frame update.

void CharacterBall::Update() {
    const float dt = world().time().deltaTime;

    // A dead ball skips everything below: power-up timers, steering and animations stand still
    // until Revive clears m_dead.
    if (m_dead) {
        SetColliderTrigger(true);  // the dead ball falls through everything
        // The game over shows once, on the frame where the timer crosses zero. With 0.5 left and
        // frames of 0.25 that is the second frame; after it the timer is no longer above zero and
        // this block is passed over. Revive sets the timer to 0 and so cancels a pending game
        // over.
        if (m_destroyTimer > 0) {
            m_destroyTimer -= dt;
            if (m_destroyTimer <= 0)
                if (auto* gm = GameManager::Instance()) gm->ShowGameOver();
        }
        return;
    }

    if (m_introSequenceActive) IntroStep(dt);

    // Falling below the lower edge of the view kills the ball. The one second that Revive puts on
    // m_invulnerableTimer holds this off while the ball is brought back to its barrel.
    if (gameObject().position().y < GameManager::OrthographicBounds().bottom() &&
        m_invulnerableTimer <= 0)
        Die(DEATH_TYPE::FALL);

    // These timers run on plain frame time and can end slightly below zero, so test them with > 0
    // or <= 0 and never for equality with 0.
    if (m_invulnerableTimer > 0) m_invulnerableTimer -= dt;
    if (m_boostGraceTimer > 0) m_boostGraceTimer -= dt;
    if (m_shieldInvincibility > 0) m_shieldInvincibility -= dt;
    if (m_magnetDuration > 0) {
        m_magnetDuration -= dt;
        // Reached only on the frame where the duration crosses zero, so the magnet is ended once
        // for each run-out.
        if (m_magnetDuration <= 0) MagnetEnd();
    }
    if (m_shieldDuration > 0) {
        m_shieldDuration -= dt;
        if (m_shieldFlasher) m_shieldFlasher->UpdateTimer(m_shieldDuration);
        if (m_shieldDuration <= 0) ShieldEnd(true);
    }

    // Caps the speed but keeps the direction: with a limit of 5, a velocity of (6, -8) has length
    // 10 and becomes (3, -4). Steer runs later, so what it adds is not capped until the next
    // frame.
    if (m_body && m_body->velocity.length() > TerminalVelocity)
        m_body->velocity = m_body->velocity.normalized() * TerminalVelocity;

    if (m_boostDuration > 0) BoostStep(dt);

    Steer(dt);

    // Checked only while there are zones left to leave, which saves a physics query on ordinary
    // frames. A catch empties the list, so a held ball has nothing to prune.
    if (!m_releaseZones.empty() && !m_caughtBarrel) PruneReleaseZones();

    // Plays once per shot, on the first frame the ball no longer rises. It comes after Steer, so
    // steering opens on the following frame.
    if (m_canPlayApex && m_body && !m_body->isKinematic() && m_body->velocity.y <= 0 &&
        !m_introSequenceActive && m_levelStarted)
        PlayAnimation(BallAnimations::ANIM_APEX);
}

// --- Input and steering.

bool CharacterBall::IsInputDown() const {
    // Touches are asked first, then the mouse, and the recorded input only when neither is down. A
    // touch that has ended or been cancelled does not count as down.
    const Input& in = world().input();
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
            t.phase == TouchPhase::Stationary)
            return true;
    if (in.GetMouseButton(0) && !in.IsPointerOverUI(-1)) return true;
    if (auto* rec = InputRecoredPlayer::Instance()) return rec->IsInputDown();
    return false;
}

Vec2 CharacterBall::GetInputPosition() const {
    // Asks the sources in the same order as IsInputDown, so a touch in progress wins over the
    // mouse. With no source at all the result is (0, 0), which is also a real screen corner; call
    // it only after IsInputDown has returned true.
    const Input& in = world().input();
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
            t.phase == TouchPhase::Stationary)
            return t.position;
    if (in.GetMouseButton(0)) return in.mousePosition();
    if (auto* rec = InputRecoredPlayer::Instance()) return rec->GetInputPosition().xy();
    return {};
}

float CharacterBall::ScreenWidthPixels() const {
    // Steering maps the finger's screen column onto the playfield, independent of where the
    // camera looks: the width is the main camera's, else the world's screen.
    if (const Camera* cam = Camera::main(world())) return static_cast<float>(cam->pixelWidth());
    return static_cast<float>(world().screenWidth);
}

// Gives 1 for right, -1 for left, and 0 for neither or both together.
int CharacterBall::KeySteerSide() const {
    const Input& in = world().input();
    return (in.GetKey(Key::Right) ? 1 : 0) - (in.GetKey(Key::Left) ? 1 : 0);
}

// Pulls the ball sideways towards the column the player points at. The distance to that column
// sets both the acceleration and the speed limit, so the ball hurries when far off and settles
// when close. Without input the sideways velocity is left as it is.
void CharacterBall::Steer(float dt) {
    const bool permitted = IsBoosting() || m_boostInvincibility || !m_canPlayApex;
    const bool down = IsInputDown();
    if (!down) m_canInfluence = true;  // a fire clears it: the firing finger must lift first
    if (!m_body) return;

    const bool finger = down && m_canInfluence;
    // Keys count only when no finger steers, and they do not wait for m_canInfluence as a finger
    // does.
    const int keys = finger ? 0 : KeySteerSide();
    if (permitted && (finger || keys != 0) && !m_caughtBarrel) {
        // Where the finger is across the screen, -1 (left edge) to 1 (right edge).
        float u = static_cast<float>(keys);
        if (finger) {
            const float halfW = ScreenWidthPixels() / 2;
            // On a screen 1080 wide halfW is 540, so a finger at 810 gives (810 - 540) / 540 =
            // 0.5. A width of 0 steers to the centre instead of dividing by zero.
            u = halfW > 0 ? clampf((GetInputPosition().x - halfW) / halfW, -1, 1) : 0.f;
        }
        const float targetX = u * BoostXLimit;
        const float x = m_body->position().x;
        // The pull is full from SteerDistMaxVel away and weakens in proportion nearer in. With u =
        // 0.5 and BoostXLimit 4 the target is 2; from x = 1 with SteerDistMaxVel 2, s is (2 - 1) /
        // 2 = 0.5.
        const float s = SteerDistMaxVel > 0 ? clampf((targetX - x) / SteerDistMaxVel, -1, 1) : 0.f;
        float a = s * (IsBoosting() ? BoostSteerMod : FallSteerMod);
        Vec2 v = m_body->velocity;
        // Past either limit the ball is set back on the edge, loses its outward speed and can only
        // be accelerated inward. Without the last two it would push over the edge again in the
        // next step.
        if (x < -BoostXLimit) {
            if (v.x < 0) v.x = 0;
            m_body->setPosition({-BoostXLimit, m_body->position().y});
            a = std::max(a, 0.f);
        } else if (x > BoostXLimit) {
            if (v.x > 0) v.x = 0;
            m_body->setPosition({BoostXLimit, m_body->position().y});
            a = std::min(a, 0.f);
        }
        // The limit shrinks with the distance: s = 0.5 and BoostXLimitVel 6 allow a speed of 3,
        // and at the target s = 0 allows none. This brakes the ball so that it does not swing past
        // the column.
        const float vmax = std::fabs(s) * BoostXLimitVel;
        v.x = clampf(v.x + a * dt, -vmax, vmax);
        m_body->velocity = v;
    }
    // A kinematic body is kept inside the limits even without steering input; other bodies are
    // corrected only in the block above.
    if (permitted && m_body->isKinematic()) {
        const Vec2 p = m_body->position();
        const float cx = clampf(p.x, -BoostXLimit, BoostXLimit);
        if (cx != p.x) m_body->setPosition({cx, p.y});
    }
}

// --- Shots.

void CharacterBall::Fire(Vec3 vel) {
    // Taken before the ball moves, while it still stands in the zones it is shot from. Unlike
    // Drop, this method does not clear m_caughtBarrel.
    NoteReleaseZones();
    if (m_body) {
        m_body->setKinematic(false);
        m_body->velocity = {vel.x, vel.y};
    }
    // The finger that fired may still be down, and must not steer the ball straight away.
    m_canInfluence = false;
}

void CharacterBall::Drop() {
    PlayAnimation(BallAnimations::ANIM_APEX);
    // Plays the shoot animation, which arms the apex again after the call above cleared it. As the
    // velocity is set to zero below, the next Update of a live ball in a started level finds it
    // not rising, plays the apex and opens steering again.
    SetCaughtBarrel(nullptr);
    NoteReleaseZones();
    if (m_body) {
        m_body->setKinematic(false);
        m_body->velocity = {};
        m_body->angularVelocity = 0;
    }
    // A drop is not caused by a tap that has to lift first, so a finger already on the screen may
    // steer at once.
    m_canInfluence = true;
}

// --- Contacts.

void CharacterBall::OnCollisionEnter2D(const Collision2D& c) {
    if (m_dead || m_finishedLevel) return;
    const std::string& tag = c.tag;

    if (isHazardTag(tag) && !m_boostInvincibility) {
        // A shield takes the hit in place of the ball, whatever the kind of hazard. Only without
        // one does the tag choose the kind of death.
        if (IsShieldEnabled()) {
            SpawnEffect(world(), ShieldBreakParticle, gameObject());
            if (auto* shake = CameraShake::InstanceIn(world()))
                shake->ShakeCamera(WallShakeDuration, WallShakeAmplitude);
            if (Barrel* b = m_caughtBarrel.get()) b->DropBall();
            ShieldEnd(true);
            m_shieldInvincibility = 0.25f;
        } else if (tag == kTagHazardFire) {
            Die(DEATH_TYPE::FIRE);
        } else if (tag == kTagHazardSharp) {
            Die(DEATH_TYPE::SHARP);
        } else {
            Die(DEATH_TYPE::SQUASH);
        }
        // A hazard hit ends here, with no nudge, score or impact animation. A boost-immune ball
        // skips this block and treats the hazard like a wall.
        return;
    }

    // Any other contact, or a hazard while boost-immune: a nudge towards the centre line.
    if (m_body) m_body->AddForce({m_body->position().x < 0 ? m_bounceForce : -m_bounceForce, 0});

    const float speed = m_body ? m_body->velocity.length() : 0.f;
    // A soft touch gets the nudge above but no score, mission count, sound or shake.
    if (speed < ImpactAnimVelocity) return;
    if (tag == kTagBumper) {
        AudioManager::PlayAt(*this, AudioType::Pinball);
        if (auto* missions = MissionManager::InstanceIn(world())) missions->HitBumper();
        if (auto* gm = GameManager::Instance())
            gm->SetCurrentScore(gm->CurrentScore() + gm->BumperBonus);
    } else {
        if (auto* missions = MissionManager::InstanceIn(world())) missions->HitWall();
        // Each hard wall hit counts for missions, but score, effect and sound need at least 0.2
        // since the last bonus. Two hits 0.1 apart therefore score once, which keeps a ball
        // rattling along a wall from piling up points. Bumpers have no such limit.
        if (auto* gm = GameManager::Instance(); gm && gm->TimeSinceWallBonus() >= 0.2f) {
            gm->SetCurrentScore(gm->CurrentScore() + gm->WallBonus);
            gm->SetTimeSinceWallBonus(0);
            SpawnEffect(world(), HitWallParticle, gameObject());
            AudioManager::PlayAt(*this, AudioType::WallBounce);
        }
    }
    PlayAnimation(BallAnimations::ANIM_IMPACT);
    if (auto* shake = CameraShake::InstanceIn(world()))
        shake->ShakeCamera(WallShakeDuration, WallShakeAmplitude);
}

void CharacterBall::OnTriggerEnter2D(Collider2D& other) {
    if (m_dead || m_finishedLevel) return;
    // The magnet zone rides on the ball's body, so its zones are reported here too: only what
    // the ball's own collider meets counts. The magnet only pulls pickups (MagnetTrigger).
    if (!TouchesBall(other)) return;
    const std::string& tag = other.gameObject().tag();
    if (tag == kTagCoin || tag == kTagTreasureChest) {
        if (auto* pickup = other.gameObject().GetComponent<Collectible>()) pickup->Collect();
    } else if (tag == kTagFinish) {
        // The tag alone ends the level; a FinishLine component is triggered as well if there is
        // one. It goes first, before FinishLevel marks the ball as finished.
        if (auto* line = other.gameObject().GetComponent<FinishLine>()) line->Trigger();
        FinishLevel();
    } else if (tag == kTagBalloon) {
        if (auto* balloon = other.gameObject().GetComponent<Balloon>()) balloon->PopBalloon();
    }
}

void CharacterBall::OnTriggerStay2D(Collider2D& other) {
    if (!other.gameObject().compareTag(kTagWind) || !TouchesBall(other)) return;
    // Once per zone and step, however many of the ball's colliders are inside it.
    if (std::find(m_windPushedBy.begin(), m_windPushedBy.end(), &other) != m_windPushedBy.end())
        return;
    // FixedUpdate empties this list, so the same zone can push again in the next physics step.
    m_windPushedBy.push_back(&other);
    if (Wind* wind = Wind::GetWindFromObject(&other.gameObject())) wind->ApplyWind(*this);
}

void CharacterBall::OnTriggerExit2D(Collider2D& other) {
    // The magnet zone leaving a fan while the ball is still in it is not the ball leaving.
    if (other.gameObject().compareTag(kTagWind) && m_windLoop && !TouchesBall(other)) {
        if (auto* loop = m_windLoop->GetComponent<AudioSourceObject>())
            loop->StopAudioAfterFade(0.25f);
        // Forgotten at once, so that a later exit does not start the fade a second time.
        m_windLoop.reset();
    }
}

void CharacterBall::FinishLevel() {
    SpawnEffect(world(), FinishedLevelParticle, gameObject());
    handBackMagnetEffect(*this);
    if (m_body) m_body->gravityScale = 0;  // coasts on with its velocity
    // From here collisions and trigger entries are ignored and CanBeCaught is false, so no barrel
    // or hazard contact disturbs the ball as it coasts. It is set before the game manager hears of
    // the finish.
    m_finishedLevel = true;
    if (auto* gm = GameManager::Instance()) gm->LevelFinished();
}

// --- Death and revival.

void CharacterBall::Die(DEATH_TYPE type) {
    // A barrel that holds the ball or is gliding it in is told first, before the ball is marked
    // dead, so that neither goes on handling it.
    if (Barrel* b = m_caughtBarrel.get()) b->DropBall();
    if (Barrel* b = m_lerpingBarrel.get()) b->CancelLerping();
    // Falling and being squashed share the plain effect, and the sound below is chosen in the same
    // way.
    const TemplateRef& effect = type == DEATH_TYPE::FIRE    ? DeathFireParticle
                                : type == DEATH_TYPE::SHARP ? DeathSharpParticle
                                                            : DeathParticle;
    SpawnEffect(world(), effect, gameObject());
    handBackMagnetEffect(*this);
    AudioManager::PlayAt(*this, type == DEATH_TYPE::FIRE    ? AudioType::DeathFire
                                : type == DEATH_TYPE::SHARP ? AudioType::DeathSharp
                                                            : AudioType::CharacterDeath);
    m_lastDeath = type;
    PlayAnimation(BallAnimations::ANIM_DIE);
    m_dead = true;
    // Starts the countdown that Update turns into the game over screen, leaving time for the death
    // animation and a revival.
    m_destroyTimer = m_destroyDelay;
    if (m_body) m_body->velocity = {};
    if (auto* shake = CameraShake::InstanceIn(world()))
        shake->ShakeCamera(DeathShakeDuration, DeathShakeAmplitude);
}

void CharacterBall::Revive() {
    // Puts the ball back into the last barrel that was not auto-fire. If that barrel no longer
    // exists nothing changes and the ball stays dead, so ask CanOfferRevive first.
    Barrel* barrel = m_lastBarrel.get();
    if (!barrel) return;
    m_destroyTimer = 0;
    // Cleared before the catch below, because CanBeCaught is false for a dead ball.
    m_dead = false;
    const Vec3 at = barrel->gameObject().position();
    // Only x and y come from the barrel; the ball keeps its own depth.
    gameObject().setPosition({at.x, at.y, gameObject().position().z});
    if (auto* follow = FollowBall::InstanceIn(world())) follow->SnapTo();
    barrel->Catch(this);
    m_invulnerableTimer = 1;
    if (auto* missions = MissionManager::InstanceIn(world())) missions->Revive();
    AudioManager::PlayAt(*this, AudioType::Revive);
    // MenuManager.StartGameMusic().
}

// --- Zones the ball was let go in.

const std::vector<Collider2D*>& CharacterBall::OverlapsNow() {
    // Finds the colliders the ball stands in at this moment. The result is one shared list that
    // the next call overwrites, so finish with it before calling again. Without a circle collider
    // only the ball's position is tested, as a point.
    PhysicsWorld& physics = world().physics();
    const auto* circle = dynamic_cast<const CircleCollider2D*>(m_collider.get());
    if (!circle) {
        m_overlapsNow = physics.OverlapPoint(gameObject().position().xy());
        return m_overlapsNow;
    }
    const Vec3 scale = gameObject().lossyScale();
    // The larger axis sets the size, and its sign is dropped for mirrored objects: radius 0.5
    // under a scale of (2, -3) gives 1.5.
    const float radius = circle->radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    // Copied into a kept list (its storage reused): the physics answer lasts only until its
    // next query.
    m_overlapsNow = physics.OverlapCircle(gameObject().transformPoint(circle->offset), radius);
    return m_overlapsNow;
}

// Takes the overlaps as an argument so that PruneReleaseZones can test several barrels against a
// single physics query.
bool CharacterBall::OverlapsZoneOf(const Barrel& barrel,
                                   const std::vector<Collider2D*>& overlaps) const {
    for (const Collider2D* c : overlaps)
        if (barrel.IsCatchZone(*c)) return true;
    return false;
}

// Starts the list afresh with the barrels whose catch zones the ball is in as it is let go.
// MustLeaveZoneOf stays true for them until the ball has been outside.
void CharacterBall::NoteReleaseZones() {
    m_releaseZones.clear();
    for (Collider2D* c : OverlapsNow()) {
        Barrel* b = Barrel::OwnerOfZone(*c);
        if (!b) continue;
        // One barrel can own several zones that the ball overlaps, but it is listed once.
        // HashState takes in the size of the list, so a duplicate would change the hash.
        const bool listed = std::any_of(m_releaseZones.begin(), m_releaseZones.end(),
                                        [&](const Ref<Barrel>& r) { return r.get() == b; });
        if (!listed) m_releaseZones.emplace_back(b);
    }
}

// Strikes off the barrels whose zones the ball has left, and those that no longer exist.
void CharacterBall::PruneReleaseZones() {
    const std::vector<Collider2D*>& overlaps = OverlapsNow();
    std::erase_if(m_releaseZones,
                  [&](const Ref<Barrel>& r) { return !r || !OverlapsZoneOf(*r, overlaps); });
}

bool CharacterBall::MustLeaveZoneOf(const Barrel& barrel) const {
    return std::any_of(m_releaseZones.begin(), m_releaseZones.end(),
                       [&](const Ref<Barrel>& r) { return r.get() == &barrel; });
}

// Leaving one zone is not enough when the ball is still inside another zone of the same barrel, so
// the overlaps are checked again. The list is asked first, which avoids the query for barrels that
// are not on it.
void CharacterBall::ZoneExited(const Barrel& barrel) {
    if (!MustLeaveZoneOf(barrel) || OverlapsZoneOf(barrel, OverlapsNow())) return;
    ForgetZone(barrel);
}

void CharacterBall::ForgetZone(const Barrel& barrel) {
    std::erase_if(m_releaseZones, [&](const Ref<Barrel>& r) { return !r || r.get() == &barrel; });
}

// --- Snap-back (endless mode).

Vec2 CharacterBall::ColliderCentre() const {
    // Without a circle collider this is the object's own position, the same point OverlapsNow
    // tests.
    const auto* circle = dynamic_cast<const CircleCollider2D*>(m_collider.get());
    return gameObject().transformPoint(circle ? circle->offset : Vec2{});
}

void CharacterBall::FixedUpdate() {
    // Where the ball's collider stands as the physics step begins: the step finds the zones it
    // enters and leaves there.
    m_stepStartCentre = ColliderCentre();
    // Until the first physics step m_stepStartCentre holds no real position, and TouchesBall must
    // not use it.
    m_hasStepStart = true;
    m_windPushedBy.clear();
}

// Tells whether a reported contact belongs to the ball's own collider and not to the magnet zone
// on the same body. It can only do so for a circle; with any other collider each contact counts as
// the ball's.
bool CharacterBall::TouchesBall(Collider2D& other) {
    const auto* circle = dynamic_cast<const CircleCollider2D*>(m_collider.get());
    if (!circle) return true;
    const Vec3 scale = gameObject().lossyScale();
    const float radius =
        circle->radius * std::max(std::fabs(scale.x), std::fabs(scale.y)) + kTouchSlop;
    // Where the step found the contact (the step's start), or where the ball is now.
    PhysicsWorld& physics = world().physics();
    // The ball may have moved since the step found the contact, so both places are tried. Testing
    // only the present one could reject a zone that a fast ball has already passed through.
    const Vec2 now = ColliderCentre();
    for (Collider2D* c : physics.OverlapCircle(now, radius))
        if (c == &other) return true;
    // If the ball has not moved, a second query would give the same answer.
    if (!m_hasStepStart || m_stepStartCentre == now) return false;
    for (Collider2D* c : physics.OverlapCircle(m_stepStartCentre, radius))
        if (c == &other) return true;
    return false;
}

// Shifts by a single step of the fixed height, not by as many as would fit: a ball at 130 goes to
// 30, but one at 230 goes to 130 and is shifted again at its next catch in a barrel that is not
// auto-fire.
void CharacterBall::SnapBackTest() {
    // Only endless play moves the world: a level stays where it was built, however tall.
    if (GameManager::IsEndlessModeIn(world()) && gameObject().position().y >= kSnapBackHeight)
        SnapBackWorld(kSnapBackHeight);
}

// Moves the ball and the world around it down by the same height, so that their distances stay as
// they were. Anything else that keeps a world height has to be shifted here too, or it would end
// up out of line with the ball. Managers that do not exist are passed over.
void CharacterBall::SnapBackWorld(float height) {
    if (auto* gm = GameManager::Instance()) gm->SnapBack(height);
    if (auto* depot = CacheDepot::InstanceIn(world()))
        depot->gameObject().translate({0, -height, 0});
    if (auto* powerups = PowerupManager::InstanceIn(world())) powerups->MoveDown(height);
    if (auto* follow = FollowBall::InstanceIn(world())) follow->SnapBack(height);
    gameObject().translate({0, -height, 0});
}

// Covers run-time state that Fields does not list. Only the number of release zones goes in, not
// which barrels they belong to.
void CharacterBall::HashState(StateHasher& h) const {
    h.value(m_lastDeath);
    h.value(m_releaseZones.size());
}

}  // namespace cc
