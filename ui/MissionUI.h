#pragma once
// The mission panel: the current mission's icon, objective and coin reward, refreshed every
// frame from the mission chain; "no mission available" when there is none (or no mission chain
// in the game yet). Plays its idle, complete and new-mission animation states.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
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
    Ref<GameObject> CompleteSFX;    // carries the completion sound's player
    Ref<GameObject> NewMissionSFX;  // carries the new mission sound's player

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
    WidgetText m_title, m_reward;
};

}  // namespace cc
