/*
 * Runs the chain of missions, keeping at most one live Mission object under this manager and the
 * chain position in the preference store. Run events pass through Counted, which lets them reach
 * the live mission only in endless mode. Completion merely announces itself; StartNewMission later
 * pays the reward, advances the index and creates the next mission. RunStarted and RunEnded
 * bracket a run, resetting single-run progress and saving cumulative progress. Widgets and reports
 * read copies of the live mission's state.
 */
#include "progression/MissionManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "progression/InventoryManager.h"
#include "progression/Mission.h"
#include "run/GameManager.h"

namespace cc {

namespace {
const bool kKeysDeclared = [] {
    PrefStore::DeclareKey(MissionManager::kMissionIdxKey, PrefStore::Type::Int);
    return true;
}();
}  // namespace

void MissionManager::Fields(FieldList<MissionManager>& f) {
    f.add("AvailableMissions", &MissionManager::AvailableMissions);
}

CC_COMPONENT(MissionManager)

Mission* MissionManager::MissionObjective::InstantiateMission(GameObject& parent) const {
    if (!m_mission) return nullptr;
    World& w = parent.world();
    GameObject& made = Instantiate(w, *m_mission, &parent);
    Mission* mission = made.GetComponent<Mission>();
    // A template without a Mission is useless here, so the fresh object is destroyed rather than
    // left under the parent.
    if (!mission) {
        w.DestroyImmediate(made);
        return nullptr;
    }
    made.setName(name);
    mission->m_target = m_missionTarget;
    mission->m_singleRun = m_singleRun;
    // A chain reward of 0 or less keeps the template's own reward.
    if (m_missionReward > 0) mission->m_reward = m_missionReward;
    // Must follow the m_singleRun assignment: naming the mission loads its stored progress unless
    // it is single-run.
    mission->SetObjectiveName(name);
    return mission;
}

// ------------------------------------------------------------------ lifecycle

void MissionManager::Awake() {
    MonoSingleton::Awake();
    if (IsInstance()) MissionFeed::Register(*this);
}

void MissionManager::Start() {
    MonoSingleton::Start();
    // A duplicate stops here, so it neither registers as the feed nor creates a mission.
    if (!KeepAliveOrDestroyDuplicate()) return;
    MissionFeed::Register(*this);
    // The player always has the chain's current mission, from the start.
    if (!m_currentObjective) StartNewMission();
}

void MissionManager::OnDestroy() {
    world().clearSingleton(typeid(MissionFeed), this);
    MonoSingleton::OnDestroy();
}

// ------------------------------------------------------------------ the chain

int MissionManager::CurrentIndex() const {
    // Clamped because the result indexes AvailableMissions; a negative stored value means the
    // first mission.
    return std::max(0, world().prefs().GetInt(kMissionIdxKey, 0));
}

// Does nothing while the live mission is unfinished. With a completed one it pays and advances:
// index 4 with a reward of 50 becomes index 5 and 50 more coins. With none live it recreates the
// mission at the stored index and pays nothing.
void MissionManager::StartNewMission() {
    Mission* live = m_currentObjective.get();
    if (live && !live->IsComplete()) return;
    int index = CurrentIndex();
    if (live) {
        // The index and the reward reach the store together: a reward is never paid twice,
        // nor lost. What the results have not paid yet is paid here.
        PrefStore& prefs = world().prefs();
        // The index goes in before the coins because AddQty saves the store itself; the other
        // order could save the coins with the old index.
        prefs.SetInt(kMissionIdxKey, ++index);
        const int reward = std::max(0, live->m_reward);
        live->m_reward = 0;
        if (reward > 0) {
            if (auto* inventory = InventoryManager::InstanceIn(world()))
                inventory->AddQty(InventoryManager::CURRENCY, reward);
            else
                prefs.SetInt(
                    InventoryManager::KeyOf(InventoryManager::CURRENCY),
                    prefs.GetInt(InventoryManager::KeyOf(InventoryManager::CURRENCY), 0) + reward);
        }
        // Still needed after AddQty's own save: with no reward or no inventory, nothing has been
        // saved yet.
        prefs.Save();
        world().counters().add(kPaidTally);
    }
    ClearObjective();
    // An index past the end of the chain leaves no live mission.
    if (index < static_cast<int>(AvailableMissions.size()))
        m_currentObjective = Ref<Mission>(
            AvailableMissions[static_cast<size_t>(index)].InstantiateMission(gameObject()));
}

int MissionManager::PayCompletedMission() {
    const Mission* live = m_currentObjective.get();
    if (!live || !live->IsComplete()) return 0;
    // Read before StartNewMission, which zeroes the reward and destroys the mission.
    const int reward = std::max(0, live->m_reward);
    StartNewMission();
    return reward;
}

void MissionManager::ClearObjective() {
    // The whole object made from the template goes, not just its Mission component.
    if (Mission* live = m_currentObjective.get()) world().DestroyImmediate(live->gameObject());
    m_currentObjective = nullptr;
}

// Reached once per mission, through Mission::CompleteObjective. The finished mission stays live
// and unpaid until StartNewMission runs.
void MissionManager::CompleteObjective() {
    world().counters().add(kCompletedTally);
    if (auto* gm = GameManager::InstanceIn(world())) gm->PlayMissionComplete();
}

void MissionManager::SaveProgress() {
    if (Mission* live = m_currentObjective.get()) live->SaveProgress();
    // Saves even without a live mission, so other pending store changes are written too.
    world().prefs().Save();
}

void MissionManager::ClearRunProgress() {
    // Cumulative missions keep their value, since they count across runs.
    if (Mission* live = m_currentObjective.get(); live && live->m_singleRun) live->m_value = 0;
}

void MissionManager::RunStarted(bool endless) {
    if (!endless) {
        // The stored index is untouched, so the next endless run recreates the mission from it,
        // with cumulative progress read back from the store.
        ClearObjective();
        return;
    }
    if (!m_currentObjective) StartNewMission();
    ClearRunProgress();
}

void MissionManager::RunEnded() {
    ClearRunProgress();
    SaveProgress();
}

// ------------------------------------------------------------------ counted events

bool MissionManager::IsCounting() const {
    const GameManager* gm = GameManager::InstanceIn(world());
    return m_currentObjective && gm && gm->IsEndlessMode();
}

// The common gate for the event methods below: null drops the event, both outside endless mode and
// when no mission is live.
Mission* MissionManager::Counted() const {
    return IsCounting() ? m_currentObjective.get() : nullptr;
}

void MissionManager::CollectCoin(int value) {
    if (Mission* m = Counted()) m->CollectCoin(value);
}
void MissionManager::CollectTreasure(int value) {
    if (Mission* m = Counted()) m->CollectTreasure(value);
}
void MissionManager::PopBalloon() {
    if (Mission* m = Counted()) m->PopBalloon();
}
void MissionManager::Revive() {
    if (Mission* m = Counted()) m->Revive();
}
void MissionManager::HitBumper() {
    if (Mission* m = Counted()) m->HitBumper();
}
void MissionManager::HitWall() {
    if (Mission* m = Counted()) m->HitWall();
}

// ------------------------------------------------------------------ the widgets' view

std::optional<MissionFeed::Objective> MissionManager::CurrentObjective() const {
    Objective o;
    if (!CurrentObjective(o)) return std::nullopt;
    return o;
}

// Returns false without touching o when no mission is live, so the caller must check the result
// before reading it.
bool MissionManager::CurrentObjective(Objective& o) const {
    const Mission* m = m_currentObjective.get();
    if (!m) return false;
    o.text = m->GetObjectiveString();
    o.reward = m->m_reward;
    o.icon = m->m_icon;
    o.value = m->m_value;
    o.target = m->m_target;
    o.singleRun = m->m_singleRun;
    o.complete = m->IsComplete();
    o.index = CurrentIndex();
    return true;
}

// Yields null without a manager. With one, the index and chain length are always given, and "live"
// is null when there is no current mission, as after the chain's end.
nlohmann::ordered_json MissionManager::ReportOf(const World& world) {
    const MissionManager* missions = InstanceIn(world);
    if (!missions) return nullptr;
    nlohmann::ordered_json j;
    j["index"] = missions->CurrentIndex();
    j["chain_length"] = missions->AvailableMissions.size();
    const Mission* m = missions->GetCurrentObjective();
    if (!m) {
        j["live"] = nullptr;
        return j;
    }
    j["live"] = {{"name", m->GetObjectiveName()}, {"value", m->m_value},
                 {"target", m->m_target},         {"single_run", m->m_singleRun},
                 {"complete", m->IsComplete()},   {"reward", m->m_reward}};
    return j;
}

}  // namespace cc
