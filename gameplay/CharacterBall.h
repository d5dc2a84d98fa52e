#pragma once
// The player's ball: one per run. It owns the scripted launch at the start of a level, the free
// flight between barrels, sideways steering with a held finger once past the apex, the boost,
// magnet and shield power-ups, contacts with walls, bumpers and hazards, death, the finish line,
// wind and revival. Barrels catch, hold and fire it (gameplay/Barrel.h).
//
// The ball runs on plain frame time and the physics step; the world time scale does not apply.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Animator;
class Barrel;
class CircleCollider2D;
class Collider2D;
class ObjectTimerFlasher;
class Rigidbody2D;
class TrailRenderer;

class CharacterBall : public MonoSingleton<CharacterBall> {
  public:
    enum class DEATH_TYPE { FALL = 0, SHARP = 1, FIRE = 2, SQUASH = 3 };
    enum class BallAnimations {
        ANIM_CAUGHT = 0,
        ANIM_SHOOT = 1,
        ANIM_IMPACT = 2,
        ANIM_APEX = 3,
        ANIM_DIE = 4,
        ANIM_BOOST = 5,
        ANIM_FLYING = 6,
        ANIM_INITIAL_JUMP = 7,
    };

    // --- Contact tags: the game's complete tag vocabulary.
    static constexpr const char* kTagPlayer = "Player";
    static constexpr const char* kTagHazard = "Hazard";
    static constexpr const char* kTagHazardFire = "HazardFire";
    static constexpr const char* kTagHazardSharp = "HazardSharp";
    static constexpr const char* kTagBumper = "Bumper";
    static constexpr const char* kTagCoin = "Coin";
    static constexpr const char* kTagTreasureChest = "TreasureChest";
    static constexpr const char* kTagFinish = "Finish";
    static constexpr const char* kTagBalloon = "Balloon";
    static constexpr const char* kTagWind = "Wind";

    // --- Fields, in declaration order.
    Curve HeightCurve;    // intro: height offset from the start point over normalised time
    Curve SidewaysCurve;  // intro: sideways offset
    Curve DepthCurve;     // intro: depth (z) offset
    float SequenceDuration = 1.5f;
    float m_introSequenceTimer = 0;
    bool m_introSequenceActive = false;
    Vec2 m_introStartPosition;
    float m_introStartDepth = 0;
    bool m_levelStarted = false;
    TemplateRef HitWallParticle;
    TemplateRef DeathParticle;
    TemplateRef DeathFireParticle;
    TemplateRef DeathSharpParticle;
    TemplateRef FinishedLevelParticle;
    TemplateRef ShieldBreakParticle;
    float TerminalVelocity = 2;
    Ref<Barrel> m_lastBarrel;     // the revive point: last non-auto-fire barrel that caught us
    Ref<Barrel> m_caughtBarrel;   // the barrel holding the ball now (write through SetCaughtBarrel)
    Ref<Barrel> m_lerpingBarrel;  // the barrel gliding the ball towards itself
    Rigidbody2D* m_body = nullptr;  // found at first activation
    float m_destroyDelay = 2;
    float m_destroyTimer = 0;
    bool m_dead = false;
    Ref<GameObject> m_visualContainer;
    Ref<GameObject> m_visual;
    Ref<TrailRenderer> m_trail;
    std::string animCaught;
    std::string animShoot;
    std::string animWallimpact;
    std::string animApex;
    std::string animDie;
    std::string animBoost;
    std::string animFlying;
    float ImpactAnimVelocity = 5;
    float ShootShakeFriction = 0.8f;
    float ShootShakeAmplitude = 0.02f;
    float WallShakeDuration = 0.25f;
    float WallShakeAmplitude = 0.05f;
    float DeathShakeDuration = 0.5f;
    float DeathShakeAmplitude = 0.1f;
    float BoostShakeAmplitude = 0.01f;
    Ref<Animator> m_anim;
    bool m_canPlayApex = true;
    bool m_finishedLevel = false;
    float m_boostDuration = 0;
    float m_boostSpeed = 0;
    float m_boostGraceTimer = 0;
    bool m_boostInvincibility = false;
    Ref<GameObject> BoostPFX;
    TemplateRef BoostEndPFX;
    float BoostGraceTime = 1;
    float BoostSteerMod = 1;
    float FallSteerMod = 4;
    float BoostXLimit = 2.8f;
    float SteerDistMaxVel = 0.5f;
    float BoostXLimitVel = 3;
    Ref<Collider2D> m_collider;
    float BoostRotateSpeed = 360;
    Ref<GameObject> MagnetContainer;
    Ref<GameObject> MagnetPFX;
    std::vector<TemplateRef> MagnetPFXs = std::vector<TemplateRef>(5);
    float m_magnetDuration = 0;
    Ref<CircleCollider2D> m_magnetCollider;
    Ref<GameObject> m_magnetLoop;  // the object of the playing loop voice (AudioManager)
    Ref<GameObject> m_windLoop;    // the object of the playing loop voice (AudioManager)
    Ref<GameObject> ShieldPFX;
    Ref<ObjectTimerFlasher> m_shieldFlasher;
    float m_shieldDuration = 0;
    float m_shieldInvincibility = 0;
    float m_invulnerableTimer = 0;
    float m_bounceForce = 1;
    bool m_canInfluence = false;

    static void Fields(FieldList<CharacterBall>& f);

    // --- Properties.
    bool IntroSequenceActive() const { return m_introSequenceActive || !m_levelStarted; }
    Barrel* CaughtBarrel() const { return m_caughtBarrel.get(); }
    // With a barrel: ANIM_CAUGHT, the revive point and the snap-back test (non-auto-fire
    // barrels). With none: ANIM_SHOOT. The field is written last.
    void SetCaughtBarrel(Barrel* barrel);
    bool IsDead() const { return m_dead; }
    bool IsBoosting() const { return m_boostDuration > 0; }
    bool IsMagnetEnabled() const { return m_magnetDuration > 0; }
    bool IsShieldEnabled() const { return m_shieldDuration > 0 || m_shieldInvincibility > 0; }
    bool IsFinished() const { return m_finishedLevel; }
    bool CanOfferRevive() const;
    bool CanBeCaught() const;

    // --- Operations.
    void StartLevel();
    void Fire(Vec3 vel);
    void Drop();
    void Boost(float speed, float duration);
    void EnableMagnet(float radius, float duration);
    void EnableShield(float duration);
    void ApplyWind(Vec2 force);
    void Revive();
    void Die(DEATH_TYPE type);
    void PlayAnimation(BallAnimations anim);

    // Input as the ball reads it: any live touch, else the held pointer off the UI, else the
    // input player. Position in screen pixels ((0, 0) when nothing is down).
    bool IsInputDown() const;
    Vec2 GetInputPosition() const;
    // The steering keys (arrows, A/D, the gamepad's stick and pad): -1 while only Left is
    // held, 1 while only Right is, else 0. A held key steers like a finger held at that edge
    // of the screen, from the moment steering is permitted (the key never fired the barrel,
    // so there is nothing to lift first); a finger on the screen goes first.
    int KeySteerSide() const;

    // Endless mode's world move: GameManager, the chunk depot, the balloons, the camera and
    // the ball itself go down by `height` in this frame.
    void SnapBackWorld(float height);

    // The cause of the last death (FALL until the ball has died).
    DEATH_TYPE LastDeathType() const { return m_lastDeath; }

    // --- Zones the ball was let go in. A held ball is kinematic and out of contact with every
    // catch zone; when it is fired or dropped, each zone it sits in sees it "enter" although it
    // never left. A barrel whose zone held the ball at that moment catches it only once it has
    // left that zone (and come back), so a shot always leaves along the firing barrel.
    bool MustLeaveZoneOf(const Barrel& barrel) const;
    // The ball left `barrel`'s zone, as the zone reports it: forgotten if the ball's own
    // collider no longer touches the zone.
    void ZoneExited(const Barrel& barrel);
    // The zone is gone (barrel disabled): whoever is inside when it comes back enters it anew.
    void ForgetZone(const Barrel& barrel);

    // --- Engine hooks.
    void Reserve() override;
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& c) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
    void HashState(StateHasher& h) const override;

  private:
    void IntroStep(float dt);
    void BoostStep(float dt);
    void Steer(float dt);
    void MagnetEnd();
    void ShieldEnd(bool withSound);
    void FinishLevel();
    void SnapBackTest();
    // Whether `other` touches the ball's own collider, where this physics step found its
    // contacts or where the ball is now (a zone that only the magnet zone reaches does not).
    bool TouchesBall(Collider2D& other);
    Vec2 ColliderCentre() const;
    void SetColliderTrigger(bool trigger);
    float ScreenWidthPixels() const;
    // Colliders touching the ball's own collider where it is now (a kept list, valid until the
    // next call).
    const std::vector<Collider2D*>& OverlapsNow();
    static constexpr size_t kReservedZones = 32;
    std::vector<Collider2D*> m_overlapsNow;
    bool OverlapsZoneOf(const Barrel& barrel, const std::vector<Collider2D*>& overlaps) const;
    // At a fire or drop: every barrel whose zone holds the ball now.
    void NoteReleaseZones();
    // In free flight: forgets the zones the ball is no longer in.
    void PruneReleaseZones();

    DEATH_TYPE m_lastDeath = DEATH_TYPE::FALL;
    std::vector<Ref<Barrel>> m_releaseZones;  // barrels whose zone the ball must leave first
    Vec2 m_stepStartCentre{};                 // the collider's centre as this step began
    bool m_hasStepStart = false;
    std::vector<const Collider2D*> m_windPushedBy;  // fan zones that pushed in this step
};

}  // namespace cc

CC_ENUM_NAMES(cc::CharacterBall::DEATH_TYPE, "FALL", "SHARP", "FIRE", "SQUASH")
CC_ENUM_NAMES(cc::CharacterBall::BallAnimations, "ANIM_CAUGHT", "ANIM_SHOOT", "ANIM_IMPACT",
              "ANIM_APEX", "ANIM_DIE", "ANIM_BOOST", "ANIM_FLYING", "ANIM_INITIAL_JUMP")
