#include "gameplay/PowerupManager.h"

#include "gameplay/Balloon.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/RunStats.h"
#include "run/StageBuilder.h"

namespace cc {

void PowerupManager::Fields(FieldList<PowerupManager>& f) {
    f.add("SpawnHeightRange", &PowerupManager::SpawnHeightRange)
        .add("SpawnHeightRangeLevels", &PowerupManager::SpawnHeightRangeLevels)
        .add("SpawnXRange", &PowerupManager::SpawnXRange)
        .add("PowerupPrefabs", &PowerupManager::PowerupPrefabs)
        .add("m_nextSpawnPosition", &PowerupManager::m_nextSpawnPosition)
        .add("m_balloons", &PowerupManager::m_balloons);
}

bool PowerupManager::IsEndlessMode() const {
    // LevelManager (levels mode): IsEndlessMode. Until the level manager exists, a run that
    // climbs a level stage is the levels mode.
    return !StageBuilder::PlaysALevel(world());
}

void PowerupManager::OnEnable() {
    m_nextSpawnPosition = {0, 0, 0};
    for (const Ref<Balloon>& b : m_balloons)
        if (Balloon* balloon = b.get()) world().Destroy(balloon->gameObject());
    m_balloons.clear();
    // Each run reset re-enables the manager: the run's first balloon goes up. Enables while the
    // scene is still being set up place nothing; Start takes care of the first run.
    if (started_ && PlacesThisRun()) StartPlacing();
}

void PowerupManager::Start() {
    MonoSingleton::Start();
    started_ = true;
    // A run that began before this manager started (its reset found it not started yet).
    const GameManager* gm = GameManager::InstanceIn(world());
    if (m_balloons.empty() && gm && gm->GameCount() > 0 && gm->IsPlaying() && PlacesThisRun())
        StartPlacing();
}

bool PowerupManager::PlacesThisRun() const {
    // LevelManager (levels mode): balloons go up in a level only when its instance exists.
    // Without one, only endless play has balloons.
    return IsEndlessMode();
}

void PowerupManager::HashState(StateHasher& h) const {
    h.value(started_);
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

void PowerupManager::MoveDown(float height) {
    for (const Ref<Balloon>& b : m_balloons)
        if (Balloon* balloon = b.get()) balloon->gameObject().translate({0, -height, 0});
}

void PowerupManager::NextSpawnPosition() {
    Random& r = world().random();
    const float x = r.range(SpawnXRange.x, SpawnXRange.y);  // x is drawn first
    const Vec2 step = IsEndlessMode() ? SpawnHeightRange : SpawnHeightRangeLevels;
    const float dy = r.range(step.x, step.y);
    m_nextSpawnPosition = {x, m_nextSpawnPosition.y + dy, 0};
}

Balloon* PowerupManager::SpawnPowerup() {
    if (PowerupPrefabs.empty()) return nullptr;
    const int picked = Utils::WeightedDraw(
        PowerupPrefabs, [](Powerup& p) -> Utils::ProbabilityRegrowth& { return p.Chance; },
        [](const Powerup& p) { return static_cast<bool>(p.Prefab); }, world().random());
    const cc::Prefab* prefab = PowerupPrefabs[static_cast<size_t>(picked)].Prefab.get();
    if (!prefab) return nullptr;  // the draw fell back to an entry without a template

    const GameManager* gm = GameManager::InstanceIn(world());
    const Vec3 at = m_nextSpawnPosition + (gm ? gm->m_levelOffset : Vec3{});
    const float rotation = prefab->nodes()[static_cast<size_t>(prefab->roots().front())].euler.z;
    GameObject* made = nullptr;
    {
        World::CreationTag tag(world(), RunStats::kTagBalloon);
        made = &Instantiate(world(), *prefab, at, rotation, &gameObject());
    }
    GameObject& copy = *made;
    Balloon* balloon = copy.GetComponent<Balloon>();
    if (!balloon) balloon = copy.GetComponentInChildren<Balloon>(true);
    if (!balloon) {  // not a balloon template: nothing to place
        world().DestroyImmediate(copy);
        return nullptr;
    }
    m_balloons.emplace_back(balloon);
    world().counters().add(RunStats::kBalloonsPlaced);
    NextSpawnPosition();
    return balloon;
}

CC_COMPONENT(PowerupManager)

}  // namespace cc
