#include "ui/MissionUI.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "ui/MenuAudio.h"
#include "ui/MissionFeed.h"

namespace cc {

void MissionUI::Fields(FieldList<MissionUI>& f) {
    f.add("Icon", &MissionUI::Icon)
        .add("Title", &MissionUI::Title)
        .add("Reward", &MissionUI::Reward)
        .add("m_animator", &MissionUI::m_animator)
        .add("IdleAnimation", &MissionUI::IdleAnimation)
        .add("CompleteAnimation", &MissionUI::CompleteAnimation)
        .add("NewMissionAnimation", &MissionUI::NewMissionAnimation)
        .add("NoMissionsTerm", &MissionUI::NoMissionsTerm)
        .add("CompleteSFX", &MissionUI::CompleteSFX)
        .add("NewMissionSFX", &MissionUI::NewMissionSFX);
}

CC_COMPONENT(MissionUI)

void MissionUI::Awake() {
    if (UiLabel* t = Title.get()) m_title.Find(t->gameObject());
    if (UiLabel* r = Reward.get()) m_reward.Find(r->gameObject());
}

void MissionUI::Start() {
    Refresh();
    PlayIdle();
}

void MissionUI::Refresh() {
    const MissionFeed* feed = MissionFeed::InstanceIn(world());
    const auto mission = feed ? feed->GetCurrentObjective() : std::nullopt;
    GameObject* rewardParent = Reward ? Reward->gameObject().parent() : nullptr;
    if (mission) {
        m_title.Set(mission->text);
        if (rewardParent) rewardParent->SetActive(true);
        m_reward.Set(WidgetText::Number(world(), mission->reward));
        if (UiSprite* icon = Icon.get()) {
            icon->gameObject().SetActive(true);
            icon->sprite = mission->icon;
        }
    } else {
        m_title.SetTerm(NoMissionsTerm);
        if (rewardParent) rewardParent->SetActive(false);
        if (UiSprite* icon = Icon.get()) icon->gameObject().SetActive(false);
    }
}

void MissionUI::PlayState(const std::string& state) {
    if (Animator* anim = m_animator.get(); anim && !state.empty()) anim->Play(state);
}

void MissionUI::PlayIdle() {
    PlayState(IdleAnimation);
}

void MissionUI::PlayNewMission() {
    PlayState(NewMissionAnimation);
}

void MissionUI::PlayComplete() {
    if (MenuSoundPlayer* sfx = MenuSoundPlayer::On(CompleteSFX.get())) sfx->Play();
    PlayState(CompleteAnimation);
}

void MissionUI::LoadNewMission() {
    if (MissionFeed* feed = MissionFeed::InstanceIn(world())) feed->StartNewMission();
    if (MenuSoundPlayer* sfx = MenuSoundPlayer::On(NewMissionSFX.get())) sfx->Play();
}

}  // namespace cc
