/*
 * Polls the world's mission feed each frame and copies the mission into labels, icon, bar and
 * completion mark, so a change in the chain shows without any notification. The feed is looked up
 * again on each use, so the panel holds no pointer to it and copes with there being none. Refresh
 * also remembers the chain position and progress step last shown, and plays the progress state
 * when the step rises. The idle, new-mission and complete states are separate calls, which leave
 * the displayed data alone.
 */
#include "ui/MissionUI.h"

#include <algorithm>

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
        .add("NewMissionSFX", &MissionUI::NewMissionSFX)
        .add("Progress", &MissionUI::Progress)
        .add("ProgressFill", &MissionUI::ProgressFill)
        .add("CompleteMark", &MissionUI::CompleteMark)
        .add("ProgressAnimation", &MissionUI::ProgressAnimation)
        .add("ProgressSteps", &MissionUI::ProgressSteps)
        .add("IdleOnlyWithMission", &MissionUI::IdleOnlyWithMission);
}

CC_COMPONENT(MissionUI)

void MissionUI::Awake() {
    if (UiLabel* t = Title.get()) m_title.Find(t->gameObject());
    if (UiLabel* r = Reward.get()) m_reward.Find(r->gameObject());
    if (UiLabel* p = Progress.get()) m_progress.Find(p->gameObject());
}

void MissionUI::Start() {
    // Fills the panel before the idle state can start, so the first animation does not run over
    // unset labels.
    Refresh();
    const MissionFeed* feed = MissionFeed::InstanceIn(world());
    if (!IdleOnlyWithMission || (feed && feed->CurrentObjective())) PlayIdle();
}

void MissionUI::Refresh() {
    const MissionFeed* feed = MissionFeed::InstanceIn(world());
    // Read into a kept objective: its text keeps its storage from frame to frame.
    const MissionFeed::Objective* mission =
        feed && feed->CurrentObjective(m_objective) ? &m_objective : nullptr;
    GameObject* rewardParent = Reward ? Reward->gameObject().parent() : nullptr;
    // Refresh runs every frame, so the active flag is written only when it differs; an unset
    // optional part is skipped.
    auto show = [](auto& ref, bool on) {
        if (auto* c = ref.get(); c && c->gameObject().activeSelf() != on)
            c->gameObject().SetActive(on);
    };
    if (GameObject* mark = CompleteMark.get()) {
        const bool on = mission && mission->complete;
        if (mark->activeSelf() != on) mark->SetActive(on);
    }
    if (!mission) {
        m_title.SetTerm(NoMissionsTerm);
        if (rewardParent) rewardParent->SetActive(false);
        show(Icon, false);
        show(Progress, false);
        show(ProgressFill, false);
        // Forgets the position, so the next mission counts as new even if it has the same index as
        // before.
        m_shownIndex = -1;
        return;
    }
    m_title.Set(mission->text);
    if (rewardParent) rewardParent->SetActive(true);
    m_reward.Set(WidgetText::Number(world(), mission->reward));
    if (UiSprite* icon = Icon.get()) {
        show(Icon, true);
        icon->sprite = mission->icon;
    }
    // Both the fill and the step divide by the target, so anything below 1 counts as 1. The value
    // is clamped too: 620 of 500 shows as 500 and fills the bar to exactly 1.
    const int target = std::max(1, mission->target);
    const int value = std::clamp(mission->value, 0, target);
    show(Progress, true);
    m_progress.Set(WidgetText::Number(world(), value) + " / " +
                   WidgetText::Number(world(), mission->target));
    if (UiSprite* fill = ProgressFill.get()) {
        show(ProgressFill, true);
        fill->fillAmount = static_cast<float>(value) / static_cast<float>(target);
    }
    // The progress state: each time the progress passes a step of a new mission's target.
    const int step = ProgressSteps > 0
                         ? static_cast<int>(static_cast<long long>(value) * ProgressSteps / target)
                         : 0;
    // With 4 steps and a target of 500, a value of 320 is step 2 (1280 / 500, rounded down) and
    // 375 is step 3. A mission seen for the first time only stores its step, so progress it
    // already had plays nothing.
    if (mission->index != m_shownIndex) {
        m_shownIndex = mission->index;
        m_shownStep = step;
    } else if (step != m_shownStep) {
        // A completed mission plays no progress state here. A fall in progress is stored silently,
        // so climbing past the same step plays it again.
        if (step > m_shownStep && !mission->complete) PlayState(ProgressAnimation);
        m_shownStep = step;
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

// Only advances the chain and plays the sound: the next Refresh shows the new mission, and its
// animation needs a separate PlayNewMission call.
void MissionUI::LoadNewMission() {
    if (MissionFeed* feed = MissionFeed::InstanceIn(world())) feed->StartNewMission();
    if (MenuSoundPlayer* sfx = MenuSoundPlayer::On(NewMissionSFX.get())) sfx->Play();
}

}  // namespace cc
