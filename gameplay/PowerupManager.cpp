#include "gameplay/PowerupManager.h"

#include <algorithm>

#include "gameplay/Balloon.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/RunStats.h"

namespace cc {

void PowerupManager::Fields(FieldList<PowerupManager>& f) {
    f.add("SpawnHeightRange", &PowerupManager::SpawnHeightRange)
        .add("SpawnHeightRangeLevels", &PowerupManager::SpawnHeightRangeLevels)
        .add("SpawnXRange", &PowerupManager::SpawnXRange)
        .add("PowerupPrefabs", &PowerupManager::PowerupPrefabs)
        .add("m_nextSpawnPosition", &PowerupManager::m_nextSpawnPosition)
        .add("m_balloons", &PowerupManager::m_balloons);
}

void PowerupManager::OnEnable() {
    m_nextSpawnPosition = {0, 0, 0};
    // The last run's balloons come back (a copy of the list: taking back edits it).
    const std::vector<Ref<Balloon>> inPlay = m_balloons;
    for (const Ref<Balloon>& b : inPlay)
        if (Balloon* balloon = b.get()) TakeBack(*balloon);
    m_balloons.clear();
    // Each run reset re-enables the manager: the run's first balloon goes up. Enables while the
    // scene is still being set up place nothing; Start takes care of the first run.
    if (started_) StartPlacing();
}

void PowerupManager::Start() {
    MonoSingleton::Start();
    started_ = true;
    // A run that began before this manager started (its reset found it not started yet).
    const GameManager* gm = GameManager::InstanceIn(world());
    if (m_balloons.empty() && gm && gm->GameCount() > 0 && gm->IsPlaying()) StartPlacing();
}

void PowerupManager::HashState(StateHasher& h) const {
    h.value(started_);
    h.value(CopyCount());
    h.value(FreeCopyCount());
}

void PowerupManager::Update() {
    for (size_t i = m_balloons.size(); i-- > 0;)
        if (!m_balloons[i]) m_balloons.erase(m_balloons.begin() + static_cast<long>(i));
}

void PowerupManager::StartPlacing() {
    NextSpawnPosition();
    SpawnPowerup();
}

void PowerupManager::PowerupSeen() {
    SpawnPowerup();
}

void PowerupManager::PowerupSeen(const Balloon& seen) {
    // Only a balloon of this manager's that is in play stands in the chain of placements.
    const bool placed = std::any_of(m_balloons.begin(), m_balloons.end(),
                                    [&](const Ref<Balloon>& b) { return b.get() == &seen; });
    if (placed) PowerupSeen();
}

void PowerupManager::MoveDown(float height) {
    for (const Ref<Balloon>& b : m_balloons)
        if (Balloon* balloon = b.get()) balloon->gameObject().translate({0, -height, 0});
}

void PowerupManager::NextSpawnPosition() {
    Random& r = world().random();
    const float x = r.range(SpawnXRange.x, SpawnXRange.y);  // x is drawn first
    const bool endless = GameManager::IsEndlessModeIn(world());
    const Vec2 step = endless ? SpawnHeightRange : SpawnHeightRangeLevels;
    const float dy = r.range(step.x, step.y);
    m_nextSpawnPosition = {x, m_nextSpawnPosition.y + dy, 0};
}

Balloon* PowerupManager::SpawnPowerup() {
    if (PowerupPrefabs.empty()) return nullptr;
    const int picked = Utils::WeightedDraw(
        PowerupPrefabs, [](Powerup& p) -> Utils::ProbabilityRegrowth& { return p.Chance; },
        [](const Powerup& p) { return static_cast<bool>(p.Prefab); }, world().random());
    const size_t kind = static_cast<size_t>(picked);
    const cc::Prefab* prefab = PowerupPrefabs[kind].Prefab.get();
    if (!prefab) return nullptr;  // the draw fell back to an entry without a template
    if (copies_.size() < PowerupPrefabs.size()) copies_.resize(PowerupPrefabs.size());

    const GameManager* gm = GameManager::InstanceIn(world());
    const Vec3 at = m_nextSpawnPosition + (gm ? gm->m_levelOffset : Vec3{});
    const float rotation = prefab->nodes()[static_cast<size_t>(prefab->roots().front())].euler.z;
    Copy* copy = FreeCopy(kind, *prefab);
    if (copy) {
        GameObject& root = *copy->root;
        root.setPosition(at);
        root.setRotation(rotation);
        // Switching on restores the balloon's start state; a load placed through a placeholder
        // is made again, and that copy belongs to the balloon, not to the run.
        World::CreationTag tag(world(), RunStats::kTagBalloon);
        root.SetActive(true);
    } else {
        copy = MakeCopy(kind, *prefab, at, rotation);
        if (!copy) return nullptr;  // not a balloon template: nothing to place
    }
    Balloon* balloon = copy->balloon.get();
    m_balloons.emplace_back(balloon);
    world().counters().add(RunStats::kBalloonsPlaced);
    NextSpawnPosition();
    return balloon;
}

PowerupManager::Copy* PowerupManager::FreeCopy(size_t kind, const Prefab& prefab) {
    std::vector<Copy>& list = copies_[kind];
    std::erase_if(list, [](const Copy& c) { return !c.root || !c.balloon; });
    for (Copy& c : list)
        if (c.prefab == &prefab && !c.root->activeSelf()) return &c;
    return nullptr;
}

PowerupManager::Copy* PowerupManager::MakeCopy(size_t kind, const Prefab& prefab, Vec3 at,
                                               float rotation) {
    GameObject* made = nullptr;
    {
        World::CreationTag tag(world(), RunStats::kTagBalloon);
        made = &Instantiate(world(), prefab, at, rotation, &gameObject());
    }
    Balloon* balloon = made->GetComponent<Balloon>();
    if (!balloon) balloon = made->GetComponentInChildren<Balloon>(true);
    if (!balloon) {
        world().DestroyImmediate(*made);
        return nullptr;
    }
    copies_[kind].push_back({Ref<GameObject>(made), Ref<Balloon>(balloon), &prefab});
    return &copies_[kind].back();
}

PowerupManager::Copy* PowerupManager::Find(const Balloon& balloon) {
    for (std::vector<Copy>& list : copies_)
        for (Copy& c : list)
            if (c.balloon.get() == &balloon && c.root) return &c;
    return nullptr;
}

bool PowerupManager::Owns(const Balloon& balloon) const {
    return const_cast<PowerupManager*>(this)->Find(balloon) != nullptr;
}

bool PowerupManager::TakeBack(Balloon& balloon) {
    Copy* copy = Find(balloon);
    if (!copy) return false;
    std::erase_if(m_balloons, [&](const Ref<Balloon>& b) { return !b || b.get() == &balloon; });
    GameObject& root = *copy->root;
    if (balloon.CanCarryAgain()) {
        root.SetActive(false);
        return true;
    }
    // Its hanging barrel has left it: nothing to carry, so it is not used again.
    for (std::vector<Copy>& list : copies_)
        std::erase_if(list, [&](const Copy& c) { return c.balloon.get() == &balloon; });
    world().Destroy(root);
    return true;
}

int PowerupManager::CopyCount() const {
    int n = 0;
    for (const std::vector<Copy>& list : copies_)
        for (const Copy& c : list)
            if (c.root && c.balloon) ++n;
    return n;
}

int PowerupManager::FreeCopyCount() const {
    int n = 0;
    for (const std::vector<Copy>& list : copies_)
        for (const Copy& c : list)
            if (c.root && c.balloon && !c.root->activeSelf()) ++n;
    return n;
}

CC_COMPONENT(PowerupManager)

}  // namespace cc
