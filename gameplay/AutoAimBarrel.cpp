#include "gameplay/AutoAimBarrel.h"

#include <cmath>

#include "gameplay/BarrelManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(AutoAimBarrel)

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
    if (m_balloonParent) {
        if (const BarrelManager* bm = BarrelManager::Instance()) {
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
    // Off the balloon: under GameManager's object, keeping the world pose. Without a
    // GameManager the barrel becomes a root object.
    GameManager* gm = GameManager::Instance();
    gameObject().SetParent(gm ? &gm->gameObject() : nullptr, true);
}

}  // namespace cc
