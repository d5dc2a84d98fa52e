/*
 * Runs a balloon through a repeatable cycle. Awake records the load it was made with, OnEnable
 * resets it to waiting, and Update holds it still until WaitUntilSeen lets it go. From then on
 * each Update runs the wind and float timers, eases the velocity, moves the object and tests
 * whether it has gone. PopBalloon only changes state and reports the pop; the fall itself comes
 * from the following Updates. GoBack ends the cycle, and the next enable starts it again.
 */
#include "gameplay/Balloon.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "gameplay/PowerupManager.h"
#include "gameplay/PrefabInstance.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "progression/MissionManager.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "run/RunStats.h"

namespace cc {

namespace {
// Share of the gap to the wanted velocity closed each frame.
constexpr float kVelocitySmoothing = 0.05f;
// How far below the lowest view a balloon's centre must be before it goes back: the balloon
// reaches about half a unit above its centre (its load hangs below it).
constexpr float kBelowViewMargin = 1;
}  // namespace

void Balloon::Fields(FieldList<Balloon>& f) {
    f.add("Visual", &Balloon::Visual)
        .add("PopPFX", &Balloon::PopPFX)
        .add("Collectible", &Balloon::Collectible)
        .add("FloatModifiedWithoutObj", &Balloon::FloatModifiedWithoutObj)
        .add("FallSpeed", &Balloon::FallSpeed)
        .add("FloatSpeedRange", &Balloon::FloatSpeedRange)
        .add("FloatChangeTimes", &Balloon::FloatChangeTimes)
        .add("m_floatSpeed", &Balloon::m_floatSpeed)
        .add("m_floatTimer", &Balloon::m_floatTimer)
        .add("WindRange", &Balloon::WindRange)
        .add("WindChangeTimes", &Balloon::WindChangeTimes)
        .add("m_wind", &Balloon::m_wind)
        .add("m_windTimer", &Balloon::m_windTimer)
        .add("XRange", &Balloon::XRange)
        .add("ActivateHeight", &Balloon::ActivateHeight)
        .add("m_velocity", &Balloon::m_velocity)
        .add("m_canMove", &Balloon::m_canMove)
        .add("m_popped", &Balloon::m_popped)
        .add("CleanupDistance", &Balloon::CleanupDistance);
}

void Balloon::Awake() {
    // Collectible can be cleared during play, as AutoAimBarrel does on a catch, so the original is
    // kept apart. hadLoad_ later tells a load that was destroyed from a balloon made without one.
    authoredLoad_ = Collectible;
    hadLoad_ = static_cast<bool>(Collectible);
    if (GameObject* load = authoredLoad_.get()) loadLocalPosition_ = load->localPosition();
}

void Balloon::OnEnable() {
    // The start state, each time it is switched on (a reused balloon starts afresh).
    m_canMove = false;
    m_popped = false;
    m_velocity = {0, 0, 0};
    if (GameObject* v = Visual.get()) v->SetActive(true);
    if (CanCarryAgain()) {
        Collectible = authoredLoad_;
        if (GameObject* load = authoredLoad_.get()) {
            load->setLocalPosition(loadLocalPosition_);
            load->SetActive(true);  // a collected power-up switched itself off
        }
    }
    NewWind();
    NewFloat();
}

bool Balloon::CanCarryAgain() const {
    if (!hadLoad_) return true;
    if (!authoredLoad_) return false;  // its load was destroyed
    // The load may hang at any depth, so the walk goes up through its parents. A barrel moved
    // under the cache depot never reaches this balloon and counts as lost.
    for (const GameObject* o = authoredLoad_.get(); o; o = o->parent())
        if (o == &gameObject()) return !authoredLoad_->destroying();
    return false;  // it has left the balloon
}

bool Balloon::HasGone() const {
    const float y = gameObject().position().y;
    const Rect view = GameManager::OrthographicBounds();
    if (y > view.top() + CleanupDistance) return true;
    // Below the lowest view the camera can still sink to (the view itself without a follower).
    const FollowBall* follow = FollowBall::InstanceIn(world());
    // The lower of the two heights counts: with a reachable height of -3 and a view bottom of -5,
    // the balloon goes once its y is below -6.
    const float lowest =
        follow ? std::min(follow->GetLowestPossibleHeight(), view.bottom()) : view.bottom();
    return y + kBelowViewMargin < lowest;
}

void Balloon::GoBack() {
    // Without a manager, or when TakeBack returns false, the balloon is switched off instead.
    if (auto* powerups = PowerupManager::InstanceIn(world()); powerups && powerups->TakeBack(*this))
        return;
    gameObject().SetActive(false);
}

// Value and lifetime are drawn in a fixed order from the world's random source; changing the order
// would change what later draws from it give.
void Balloon::NewWind() {
    Random& r = world().random();
    m_wind = r.range(WindRange.x, WindRange.y);
    m_windTimer = r.range(WindChangeTimes.x, WindChangeTimes.y);
}

void Balloon::NewFloat() {
    Random& r = world().random();
    m_floatSpeed = r.range(FloatSpeedRange.x, FloatSpeedRange.y);
    m_floatTimer = r.range(FloatChangeTimes.x, FloatChangeTimes.y);
}

bool Balloon::IsCarriedObjectGone() const {
    GameObject* carried = Collectible.get();
    if (!carried || carried->destroying() || !carried->activeSelf()) return true;
    // The carried object can be a placeholder whose real content is a separate copy. The
    // placeholder may still be active after the copy was collected, so the copy decides.
    if (auto* placed = carried->GetComponent<PrefabInstance>()) {
        GameObject* copy = placed->instance.get();
        return !copy || copy->destroying() || !copy->activeSelf();
    }
    return false;
}

bool Balloon::WaitUntilSeen() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    const float top = GameManager::OrthographicBounds().top();
    // With the view's top at 5 and ActivateHeight 4, the balloon waits while its y is above 1.
    if (gameObject().position().y > top - ActivateHeight) return false;
    if (!gm->IsPlaying() || !gm->HasGameStarted()) return false;
    if (auto* powerups = PowerupManager::InstanceIn(world())) powerups->PowerupSeen(*this);
    m_canMove = true;
    return true;
}

void Balloon::Update() {
    // m_canMove stays set until the next enable, so PowerupSeen is reported once per use.
    if (!m_canMove && !WaitUntilSeen()) return;
    const float dt = world().time().deltaTime;

    m_windTimer -= dt;
    if (m_windTimer <= 0) NewWind();
    m_floatTimer -= dt;
    if (m_floatTimer <= 0) NewFloat();

    float rise = m_floatSpeed;
    if (m_popped)
        rise = FallSpeed;
    else if (IsCarriedObjectGone())
        rise *= FloatModifiedWithoutObj;
    // Starting from 0 with a wanted speed of 1, the first frames give 0.05 and then 0.0975. A pop
    // therefore bends the rise into a fall instead of reversing it at once.
    m_velocity += (Vec3{m_wind, rise, 0} - m_velocity) * kVelocitySmoothing;

    Vec3 p = gameObject().position() + m_velocity * dt;
    p.x = clampf(p.x, XRange.x, XRange.y);
    gameObject().setPosition(p);

    // Tested last, on the position just set, because going back may switch this object off.
    if (HasGone()) GoBack();
}

void Balloon::PopBalloon() {
    // A second hit must not count another popped balloon or advance the mission again.
    if (m_popped) return;
    if (GameObject* v = Visual.get()) v->SetActive(false);
    m_popped = true;
    world().counters().add(RunStats::kBalloonsPopped);
    if (auto* missions = MissionManager::InstanceIn(world())) missions->PopBalloon();
    AudioManager::PlayAt(*this, AudioType::Pop);
    if (auto* pm = ParticleManager::Instance())
        pm->SpawnParticle(PopPFX, gameObject().position(), gameObject().rotation());
}

CC_COMPONENT(Balloon)

}  // namespace cc
