#pragma once
// The mission panel: the current mission's icon, objective and coin reward, refreshed every
// frame from the mission chain (ui/MissionFeed.h); "no mission available" when there is none.
// Plays its idle, complete and new-mission animation states. Optional parts: a progress text
// ("320 / 500") and bar, a mark shown while the mission is complete, and a progress state
// played each time the progress passes one of ProgressSteps equal steps of the target (the
// HUD's toast: shown at the start of a run, again at each quarter, and on completion).
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/MissionFeed.h"
#include "ui/WidgetText.h"

namespace cc {

class Animator;
class UiLabel;
class UiSprite;

class MissionUI : public Component {
  public:
    Ref<UiSprite> Icon;
    Ref<UiLabel> Title;
    Ref<UiLabel> Reward;
    Ref<Animator> m_animator;
    std::string IdleAnimation;
    std::string CompleteAnimation;
    std::string NewMissionAnimation;
    std::string NoMissionsTerm = "MISSIONS_NONE_AVAILABLE";
    Ref<GameObject> CompleteSFX;       // carries the completion sound's player
    Ref<GameObject> NewMissionSFX;     // carries the new mission sound's player
    Ref<UiLabel> Progress;             // "value / target"; hidden without a mission
    Ref<UiSprite> ProgressFill;        // a filled image: value / target
    Ref<GameObject> CompleteMark;      // shown while the mission is complete
    std::string ProgressAnimation;     // played when the progress passes a step
    int ProgressSteps = 0;             // equal steps of the target (0: no progress state)
    bool IdleOnlyWithMission = false;  // no idle state without a mission (the HUD's toast)

    static void Fields(FieldList<MissionUI>& f);  // in the .cpp

    void PlayIdle();
    void PlayComplete();
    void PlayNewMission();
    void LoadNewMission();

    void Awake() override;
    void Start() override;
    void Update() override { Refresh(); }

  private:
    void Refresh();
    void PlayState(const std::string& state);
    WidgetText m_title, m_reward, m_progress;
    MissionFeed::Objective m_objective;  // the objective last read
    int m_shownIndex = -1;               // chain position of the mission last shown
    int m_shownStep = 0;                 // progress step last shown
};

}  // namespace cc
