#include "gameplay/AutoAimBarrel.h"

#include <cmath>

#include "gameplay/BarrelManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/CacheDepot.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(AutoAimBarrel)

namespace {
constexpr float kBelowViewMargin = 2;  // its catch zone is well out of sight by then
}

void AutoAimBarrel::Fields(FieldList<AutoAimBarrel>& f) {
    AddBarrelFields(f);
    f.add("m_balloonParent", &AutoAimBarrel::m_balloonParent);
}

void AutoAimBarrel::Awake() {
    GameObject& o = gameObject();
    if (!m_balloonParent && o.parent())
        m_balloonParent = o.parent()->GetComponentInParent<Balloon>();
    if (!m_animation) m_animation = o.GetComponentInChildren<Animator>(true);
    if (!m_visualChild && o.childCount() > 0) m_visualChild = o.child(0);
    if (m_visualChild) m_visualChild->SetActive(true);
    SetPredictionVisible(false);
    Register();
}

void AutoAimBarrel::AimAt(Vec3 target) {
    const Vec3 d = target - gameObject().position();
    gameObject().setRotation(std::atan2(d.y, d.x) * kRad2Deg - 90.f);  // up points at it
}

void AutoAimBarrel::Update() {
    if (released_) {
        const GameManager* gm = GameManager::InstanceIn(world());
        const FollowBall* follow = FollowBall::InstanceIn(world());
        const bool newRun = gm && gm->GameCount() != releasedInRun_;
        const bool belowView = follow && follow->GetLowestPossibleHeight() >
                                             gameObject().position().y + kBelowViewMargin;
        if (newRun || belowView) {
            world().Destroy(gameObject());
            return;
        }
    }
    if (m_balloonParent) {
        if (const BarrelManager* bm = BarrelManager::InstanceIn(world())) {
            if (const Barrel* next = bm->GetClosestNextBarrel(this))
                AimAt(next->gameObject().position());
        }
    }
    UpdateLock();
}

void AutoAimBarrel::CatchCallback() {
    Balloon* balloon = m_balloonParent.get();
    if (!balloon) return;
    balloon->Collectible.reset();  // the balloon now carries nothing and floats off faster
    // Off the balloon, keeping the world pose: under the cache depot's object, which moves down
    // with the world at a snap-back (GameManager's object stays where it is, and a barrel left
    // there would stand at the same screen height through every snap-back, inside whatever
    // chunk comes by). Without a depot, under GameManager's object; without either, a root.
    GameManager* gm = GameManager::InstanceIn(world());
    GameObject* home = nullptr;
    if (CacheDepot* depot = CacheDepot::InstanceIn(world()))
        home = &depot->gameObject();
    else if (gm)
        home = &gm->gameObject();
    gameObject().SetParent(home, true);
    released_ = true;
    releasedInRun_ = gm ? gm->GameCount() : 0;
}

}  // namespace cc
