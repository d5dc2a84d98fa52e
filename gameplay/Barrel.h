#pragma once
// A cannon placed in a level. The ball entering its trigger zone is caught, glided into the mouth
// and held while the aiming line shows; a tap (or the barrel itself, for auto-fire barrels) fires
// it along the barrel's up direction. Some barrels explode once they fire, some drop the ball if
// the player waits, some guide the shot into a target barrel.
//
// Timers (auto-fire, drop, blinking, disabled time) run on scaled frame time (core/ScaledTime.h);
// the glides run on plain frame time. MovingBarrel, PivotingBarrel and AutoAimBarrel derive from
// it: they override the virtual steps and call UpdateLock from their own frame update.
#include <string>

#include "core/ScaledTime.h"
#include "gameplay/CharacterBall.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"
#include "platform/anim/Animator.h"

namespace cc {

class Barrel : public Component, public TimeScaled {
  public:
    // --- Fields, in declaration order (DtModifier first and m_dtAdjust last, from TimeScaled).
    Ref<CharacterBall> m_caughtObject;  // the ball held now
    Ref<CharacterBall> m_lerpingBall;   // the ball this barrel is gliding in (guided shot)
    std::string ShootAnimation;
    std::string CaughtAnimation;
    TemplateRef ShootParticle;
    TemplateRef CaughtParticle;
    float m_shootingForce = 10;
    bool m_autoFireOnly = false;
    bool m_autoFire = false;
    float m_autoFireDelay = 0.5f;
    float m_autoFireTimer = 0;
    bool m_dropsPlayer = false;
    float m_disableForDuration = 0;
    float m_dropDelay = 6;
    float m_dropTimer = 0;
    Ref<Animator> m_animation;
    bool m_explodesOnFire = false;
    TemplateRef ExplosionPrefab;
    TemplateRef ExplosionPlacePrefab;
    float m_disabledTimer = 0;
    bool m_lerping = false;
    float BarrelLerpTime = 0.125f;
    RigidbodyConstraints2D m_lerpingConstraints;  // the gliding ball's own constraints
    float m_lerpingTimer = 0;
    float m_lerpingDuration = 0;
    Vec3 m_lerpStartPos;
    bool m_canMultiply = true;
    bool m_lockAtAngle = false;
    float m_lockedAngle = 0;
    Ref<GameObject> PredictionVisual;  // the aiming line object (PredictionLine)
    Ref<GameObject> m_barrelTarget;    // guided shots: the first Barrel on it or below it
    Ref<GameObject> m_visualChild;     // the barrel's first child
    Ref<GameObject> m_warningCannon;   // shown while the visual blinks off

    static void Fields(FieldList<Barrel>& f);
    // Adds Barrel's fields to a derived kind's field list (derived fields follow).
    template <class T>
    static void AddBarrelFields(FieldList<T>& f);

    // --- Overridable steps, in slot order.
    // Restores the start state when enabled or reused: hides the aiming line and registers.
    virtual void OnSpawn();
    // Fires the held ball along the barrel's up direction.
    virtual void Fire();
    // Called at the end of a catch.
    virtual void CatchCallback() {}
    float GetDtModifier() const override { return TimeScaled::GetDtModifier(); }

    // --- Operations.
    void Catch(CharacterBall* ball);
    void LerpToAsNextBarrel(CharacterBall* ball, float duration);
    void DropBall();
    void CancelLerping();
    void DisableFor(float time);

    bool IsHolding() const { return static_cast<bool>(m_caughtObject); }
    // Whether `c` is this barrel's catch zone: a trigger on the barrel's object, or on a body
    // whose object is the barrel's (the zones whose events the barrel receives).
    bool IsCatchZone(const Collider2D& c) const;
    // The barrel whose catch zone `c` is, if any.
    static Barrel* OwnerOfZone(const Collider2D& c);
    bool IsDisabled() const { return m_disabledTimer > 0; }

    // The frame step of a plain barrel: disabled time, aiming line, glides, blinking and the
    // fire / auto-fire / drop decision.
    void UpdateLock();
    // A fire press this frame: the first touch that began (off the UI), else a pointer press
    // (off the UI), else the input player, else the space key.
    bool FirePressed() const;

    // --- Engine hooks.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { UpdateLock(); }
    void LateUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
    void HashState(StateHasher& h) const override;

  protected:
    void Register();
    void Unregister();
    void SetPredictionVisible(bool on);
    // Advances the running countdown by the scaled frame time and blinks the visual.
    void BlinkStep(float scaledDt);
    // Advances a next-barrel glide by the frame time.
    void NextBarrelGlideStep(float dt);
    void ShowVisual(bool visualOn);
    void SetTrigger(const std::string& trigger);
};

template <class T>
void Barrel::AddBarrelFields(FieldList<T>& f) {
    f.template add<float>("DtModifier", &T::DtModifier);
    f.template add<Ref<CharacterBall>>("m_caughtObject", &T::m_caughtObject);
    f.template add<Ref<CharacterBall>>("m_lerpingBall", &T::m_lerpingBall);
    f.template add<std::string>("ShootAnimation", &T::ShootAnimation);
    f.template add<std::string>("CaughtAnimation", &T::CaughtAnimation);
    f.template add<TemplateRef>("ShootParticle", &T::ShootParticle);
    f.template add<TemplateRef>("CaughtParticle", &T::CaughtParticle);
    f.template add<float>("m_shootingForce", &T::m_shootingForce);
    f.template add<bool>("m_autoFireOnly", &T::m_autoFireOnly);
    f.template add<bool>("m_autoFire", &T::m_autoFire);
    f.template add<float>("m_autoFireDelay", &T::m_autoFireDelay);
    f.template add<float>("m_autoFireTimer", &T::m_autoFireTimer);
    f.template add<bool>("m_dropsPlayer", &T::m_dropsPlayer);
    f.template add<float>("m_disableForDuration", &T::m_disableForDuration);
    f.template add<float>("m_dropDelay", &T::m_dropDelay);
    f.template add<float>("m_dropTimer", &T::m_dropTimer);
    f.template add<Ref<Animator>>("m_animation", &T::m_animation);
    f.template add<bool>("m_explodesOnFire", &T::m_explodesOnFire);
    f.template add<TemplateRef>("ExplosionPrefab", &T::ExplosionPrefab);
    f.template add<TemplateRef>("ExplosionPlacePrefab", &T::ExplosionPlacePrefab);
    f.template add<float>("m_disabledTimer", &T::m_disabledTimer);
    f.template add<bool>("m_lerping", &T::m_lerping);
    f.template add<float>("BarrelLerpTime", &T::BarrelLerpTime);
    // m_lerpingConstraints has no data form: it is run-time state, hashed in HashState.
    f.template add<float>("m_lerpingTimer", &T::m_lerpingTimer);
    f.template add<float>("m_lerpingDuration", &T::m_lerpingDuration);
    f.template add<Vec3>("m_lerpStartPos", &T::m_lerpStartPos);
    f.template add<bool>("m_canMultiply", &T::m_canMultiply);
    f.template add<bool>("m_lockAtAngle", &T::m_lockAtAngle);
    f.template add<float>("m_lockedAngle", &T::m_lockedAngle);
    f.template add<Ref<GameObject>>("PredictionVisual", &T::PredictionVisual);
    f.template add<Ref<GameObject>>("m_barrelTarget", &T::m_barrelTarget);
    f.template add<Ref<GameObject>>("m_visualChild", &T::m_visualChild);
    f.template add<Ref<GameObject>>("m_warningCannon", &T::m_warningCannon);
    f.template add<float>("m_dtAdjust", &T::m_dtAdjust);
}

inline void Barrel::Fields(FieldList<Barrel>& f) {
    AddBarrelFields(f);
}

}  // namespace cc
