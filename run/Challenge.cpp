#include "run/Challenge.h"

#include "gameplay/Barrel.h"
#include "gameplay/Collectible.h"
#include "gameplay/MovementModifier.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "run/FollowBall.h"

namespace cc {

CC_COMPONENT(Challenge)

void Challenge::Fields(FieldList<Challenge>& f) {
    f.add("m_height", &Challenge::m_height)
        .add("m_spawnHeightOffset", &Challenge::m_spawnHeightOffset)
        .add("m_crowd", &Challenge::m_crowd)
        .add("m_dtAdjust", &Challenge::m_dtAdjust);
}

Challenge* Challenge::GetChallengeParent(const GameObject& child) {
    for (const GameObject* o = child.parent(); o; o = o->parent())
        if (auto* c = o->GetComponent<Challenge>()) return c;
    return nullptr;
}

namespace {

// Every T below `root` (switched-off ones included), held weakly: switching one on runs
// enable steps that may change the hierarchy.
template <class T>
std::vector<Ref<T>> RespawnList(const GameObject& root) {
    std::vector<Ref<T>> out;
    for (T* c : root.GetComponentsInChildren<T>(true)) out.emplace_back(c);
    return out;
}

}  // namespace

void Challenge::OnSpawn() {
    const GameObject& self = gameObject();
    // Nested chunks first; each respawns its own content again.
    for (const Ref<Challenge>& nested : RespawnList<Challenge>(self)) {
        Challenge* c = nested.get();
        if (!c || c == this) continue;
        c->gameObject().SetActive(true);
        c->OnSpawn();
    }
    for (const Ref<Barrel>& ref : RespawnList<Barrel>(self)) {
        if (Barrel* b = ref.get()) {
            b->gameObject().SetActive(true);
            b->OnSpawn();
        }
    }
    for (const Ref<MovementModifier>& ref : RespawnList<MovementModifier>(self)) {
        if (MovementModifier* m = ref.get()) {
            m->gameObject().SetActive(true);
            m->OnSpawn();
        }
    }
    for (const Ref<Collectible>& ref : RespawnList<Collectible>(self)) {
        if (Collectible* pickup = ref.get()) {
            pickup->gameObject().SetActive(true);
            pickup->OnSpawn();
        }
    }
}

float Challenge::TopHeight() const {
    return gameObject().position().y + m_height;
}

void Challenge::Update() {
    const FollowBall* follow = FollowBall::InstanceIn(world());
    if (!follow) return;
    const float lowest = follow->GetLowestPossibleHeight();
    if (lowest <= TopHeight()) return;
    // A switched-on chunk inside that reaches higher (a stage built on top of the start chunk)
    // keeps this one in the world until it goes itself.
    for (const Challenge* nested : gameObject().GetComponentsInChildren<Challenge>(false))
        if (nested != this && lowest <= nested->TopHeight()) return;
    gameObject().SetActive(false);
}

}  // namespace cc
