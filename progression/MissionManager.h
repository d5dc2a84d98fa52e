#pragma once
// The mission chain: one objective at a time, from a fixed, ordered list, counted only in
// endless runs and paid in coins once it is complete. Lives on a long-lived scene object (kept
// across scene loads; a later copy removes itself); the live mission is a child of it.
//
//   if (auto* missions = MissionManager::InstanceIn(world())) missions->PopBalloon();
//
// Stored (the preference store): "MissionIdx", the index of the current entry of the chain
// (the chain's length once it is finished), and "<name>Progress", the best progress of each
// cumulative mission, written at the end of every run. Progress made in a run that never ends
// is never stored. The store is saved when a run ends and when the chain advances, so an ended
// run's progress and a paid reward survive the program being killed.
//
// Counted events come from the game where they happen: CollectCoin (GameManager::AddCoins),
// CollectTreasure (a chest), PopBalloon, Revive (the ball revived), HitBumper and HitWall (the
// ball's hard contacts); MissionDistance and MissionAutoBarrel look at the run each frame.
// They count only when a game manager runs an endless run and a mission is live.
//
// Life of a mission: made (progress loaded) -> counting -> complete (the HUD's notice plays,
// counting may go on) -> paid by the endless results (PayCompletedMission), which starts the
// next entry of the chain.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/MonoSingleton.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/MissionFeed.h"

namespace cc {

class Mission;

class MissionManager : public MonoSingleton<MissionManager>, public MissionFeed {
  public:
    using MonoSingleton<MissionManager>::InstanceIn;
    using MonoSingleton<MissionManager>::Instance;
    static constexpr const char* kMissionIdxKey = "MissionIdx";
    // The world's tallies (World::counters) this manager bumps.
    static constexpr const char* kCompletedTally = "missions_completed";
    static constexpr const char* kPaidTally = "missions_paid";

    // One entry of the chain.
    struct MissionObjective {
        std::string name = "Mission_01";  // objective name; the stem of its progress key
        TemplateRef m_mission;            // a template carrying a Mission: kind, texts, icon
        int m_missionTarget = 0;          // the target count
        bool m_singleRun = false;         // must be reached within one run
        int m_missionReward = 0;          // coins paid; 0 or less keeps the template's reward

        static void Fields(StructFieldList<MissionObjective>& f) {
            f.add("name", &MissionObjective::name)
                .add("m_mission", &MissionObjective::m_mission)
                .add("m_missionTarget", &MissionObjective::m_missionTarget)
                .add("m_singleRun", &MissionObjective::m_singleRun)
                .add("m_missionReward", &MissionObjective::m_missionReward);
        }
        // A copy of the template under `parent`, set up from this entry (none without a
        // template or when it carries no Mission).
        Mission* InstantiateMission(GameObject& parent) const;
    };

    // --- Fields.
    std::vector<MissionObjective> AvailableMissions;  // the chain, in order

    static void Fields(FieldList<MissionManager>& f);

    // Advances the chain when the live mission is complete (paying what is left of its reward)
    // and makes the current entry's mission live. Nothing when the live one is not complete.
    void StartNewMission() override;
    // Destroys the live mission.
    void ClearObjective();
    Mission* GetCurrentObjective() const { return m_currentObjective.get(); }
    // Called by the live mission when it completes: the HUD's notice.
    void CompleteObjective();
    // The live mission writes its progress; the store is saved.
    void SaveProgress();
    // A single-run mission starts again from 0.
    void ClearRunProgress();

    // The endless results' payout: when the live mission is complete, pays its reward into the
    // wallet and starts the next mission of the chain. The coins paid (0 when there was no
    // complete mission: a second call pays nothing).
    int PayCompletedMission();

    // The run's start and end, called by the game manager. A level run has no live mission; an
    // endless run always has the chain's current one (made when none is live) and a
    // single-run mission starts again from 0. The end: ClearRunProgress, then SaveProgress.
    void RunStarted(bool endless);
    void RunEnded();

    // Counted events: forwarded to the live mission in an endless run, else dropped.
    void CollectCoin(int value);
    void CollectTreasure(int value);
    void PopBalloon();
    void Revive();
    void HitBumper();
    void HitWall();

    // The chain counts now: a game manager runs an endless run and a mission is live.
    bool IsCounting() const;
    // The stored index of the current entry (the chain's length once finished).
    int CurrentIndex() const;
    bool ChainFinished() const {
        return CurrentIndex() >= static_cast<int>(AvailableMissions.size());
    }

    // --- MissionFeed (the mission widgets): the live mission as they show it.
    std::optional<Objective> CurrentObjective() const override;
    bool CurrentObjective(Objective& out) const override;

    // For the run report: the stored chain position and the live mission ({"index", "name",
    // "value", "target", "single_run", "complete"}); null without a mission manager.
    static nlohmann::ordered_json ReportOf(const World& world);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    Mission* Counted() const;
    Ref<Mission> m_currentObjective;  // the live mission, or none
};

}  // namespace cc
