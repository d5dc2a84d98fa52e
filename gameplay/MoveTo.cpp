/*
 * Flies an icon along curves, then pays its reward and retires the object. Begin() rewinds the
 * flight, Update() advances the timer and lets Place() set scale and position, and Arrive()
 * follows once progress reaches 1. Place() runs before Arrive(), so the arrival effect appears at
 * the final position.
 */
#include "gameplay/MoveTo.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/LockToScreenPoint.h"
#include "run/ParticleManager.h"

namespace cc {

void MoveTo::Fields(FieldList<MoveTo>& f) {
    f.add("m_movementDuration", &MoveTo::m_movementDuration)
        .add("m_targetMovement", &MoveTo::m_targetMovement)
        .add("m_arcMovement", &MoveTo::m_arcMovement)
        .add("m_scaleCurve", &MoveTo::m_scaleCurve)
        .add("m_PFXScale", &MoveTo::m_PFXScale)
        .add("m_arrivePFX", &MoveTo::m_arrivePFX)
        .add("m_start", &MoveTo::m_start)
        .add("m_destination", &MoveTo::m_destination)
        .add("m_reward", &MoveTo::m_reward)
        .add("m_addToTotal", &MoveTo::m_addToTotal)
        .add("m_timer", &MoveTo::m_timer)
        .add("m_arcValue", &MoveTo::m_arcValue);
}

float MoveTo::Progress() const {
    // A zero or negative duration counts as finished, which avoids the division and lands the icon
    // on its first Update().
    if (m_movementDuration <= 0) return 1;
    return clamp01(m_timer / m_movementDuration);
}

void MoveTo::OnEnable() {
    Begin();
}

void MoveTo::Start() {
    // Rewinds a second time and reads m_start afresh, so a start point assigned between OnEnable()
    // and Start() still takes effect.
    Begin();
}

void MoveTo::Begin() {
    m_timer = 0;
    const float s = m_scaleCurve(0);
    gameObject().setLocalScale({s, s, s});
    gameObject().setPosition(m_start);
    m_arcValue = world().effectsRandom().range(-1.f, 1.f);  // a look only: the effects stream
}

void MoveTo::Update() {
    m_timer += world().time().deltaTime;
    const float t = Progress();
    Place(t);
    if (t >= 1) Arrive();
}

void MoveTo::Place(float t) {
    const float s = m_scaleCurve(t);
    gameObject().setLocalScale({s, s, s});
    const GameObject* dest = m_destination.get();
    // With no destination the icon stays at its start, apart from the bow, and still arrives and
    // pays.
    const Vec3 to = dest ? dest->position() : m_start;
    Vec3 p = m_start + (to - m_start) * clamp01(m_targetMovement(t));
    // The bow: sideways by the arc value's sign and size, in depth by what is left of it.
    const float e = m_arcMovement(t);
    // With e = 40 and an arc value of -0.25, the icon shifts by -10 in x and by -30 in z.
    p += Vec3{e * m_arcValue, 0, -e * (1 - std::fabs(m_arcValue))};
    gameObject().setPosition(p);
}

void MoveTo::Arrive() {
    const Vec3 at = gameObject().position();
    ParticleManager* pm = ParticleManager::InstanceIn(world());
    if (pm && m_arrivePFX) {
        if (GameObject* fx = pm->SpawnParticle(m_arrivePFX, at, gameObject().rotation())) {
            const Prefab& p = *m_arrivePFX;
            // Scaled from the prefab's root rather than from the copy, so a reused copy does not
            // multiply m_PFXScale again at each landing.
            const Vec3 authored = p.nodes()[static_cast<size_t>(p.roots().front())].scale;
            fx->setLocalScale(authored * m_PFXScale);
            if (auto* pin = fx->GetComponent<LockToScreenPoint>()) pin->ScreenPosition = at;
        }
    }
    if (m_reward > 0) {
        // The wallet is credited without a GameManager instance; a run reward needs one in this
        // world and is dropped otherwise.
        if (m_addToTotal) {
            GameManager::SetWalletCount(GameManager::GetWalletCount() + m_reward);
        } else if (auto* gm = GameManager::InstanceIn(world())) {
            gm->AddCoins(m_reward);  // the run's coins; the results screen banks them
        }
    }
    if (pm) gameObject().SetParent(&pm->gameObject());
    gameObject().SetActive(false);
}

CC_COMPONENT(MoveTo)

}  // namespace cc
