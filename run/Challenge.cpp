#include "run/Challenge.h"

#include "gameplay/Barrel.h"
#include "gameplay/Collectible.h"
#include "gameplay/MovementModifier.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/World.h"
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

// Switches on and respawns every T below `root` (switched-off ones included) but `skip`. They are
// listed first, held weakly, in the world's kept working list: switching one on runs enable steps
// that may change the hierarchy.
template <class T, class Respawn>
void RespawnAll(const GameObject& root, const Component* skip, Respawn&& respawn) {
    auto lease = root.world().scratchComponents().take();
    std::vector<Ref<Component>>& list = lease.list;
    root.EachComponentInChildren<T>(true, [&](T& c) {
        list.emplace_back(&c);
        return true;
    });
    for (const Ref<Component>& ref : list)
        if (Component* c = ref.get(); c && c != skip) {
            T& t = *c->as<T>();
            t.gameObject().SetActive(true);
            respawn(t);
        }
}

}  // namespace

void Challenge::OnSpawn() {
    const GameObject& self = gameObject();
    // Nested chunks first; each respawns its own content again.
    RespawnAll<Challenge>(self, this, [](Challenge& c) { c.OnSpawn(); });
    RespawnAll<Barrel>(self, nullptr, [](Barrel& b) { b.OnSpawn(); });
    RespawnAll<MovementModifier>(self, nullptr, [](MovementModifier& m) { m.OnSpawn(); });
    RespawnAll<Collectible>(self, nullptr, [](Collectible& pickup) { pickup.OnSpawn(); });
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
    const bool higherInside = !gameObject().EachComponentInChildren<Challenge>(
        false,
        [&](const Challenge& nested) { return &nested == this || lowest > nested.TopHeight(); });
    if (higherInside) return;
    gameObject().SetActive(false);
}

}  // namespace cc
