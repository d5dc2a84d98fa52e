/*
 * Freezes the run by setting the world's time scale to 0 while the menu is enabled, and switches
 * the mixer to a pause snapshot chosen from the two mute switches. Those switches live in the
 * statistics, so the icons and the snapshot are derived from the same stored values. Resume, Retry
 * and Home all start by closing the menu. Resume brings back the HUD and the time scale at once,
 * whereas Retry and Home only set a flag that TransitionOutComplete acts on when the menu has
 * gone.
 */
#include "ui/PauseMenu.h"

#include "online/AdManager.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"

namespace cc {

void PauseMenu::Fields(FieldList<PauseMenu>& f) {
    AddMenuFields(f);
    f.add("m_musicOn", &PauseMenu::m_musicOn)
        .add("m_musicOff", &PauseMenu::m_musicOff)
        .add("m_sfxOn", &PauseMenu::m_sfxOn)
        .add("m_sfxOff", &PauseMenu::m_sfxOff)
        .add("m_restartGame", &PauseMenu::m_restartGame)
        .add("m_showMenu", &PauseMenu::m_showMenu);
}

CC_COMPONENT(PauseMenu)

namespace {

// The statistics store "disabled", so 0, an unset value or no statistics manager all mean the
// sound is on.
bool SwitchedOff(const World& w, StatisticManager::STAT stat) {
    auto* stats = StatisticManager::InstanceIn(w);
    return stats && stats->GetInt(stat, 0) != 0;
}

void SetShown(const Ref<GameObject>& obj, bool on) {
    if (GameObject* o = obj.get()) o->SetActive(on);
}

void ToPauseSnapshot(const World& w) {
    if (MenuAudio* audio = MenuAudio::InstanceIn(w))
        audio->TransitionToSnapshot(PauseMenu::RequiredSnapshot(w), 0);
}

}  // namespace

// The case with both off is tested first, because either single test would also match it. Music
// off with effects on gives "PauseMenuSFXOnly".
std::string PauseMenu::RequiredSnapshot(const World& w) {
    const bool musicOff = SwitchedOff(w, StatisticManager::DISABLED_MUSIC);
    const bool sfxOff = SwitchedOff(w, StatisticManager::DISABLED_SFX);
    if (musicOff && sfxOff) return "Ads";
    if (musicOff) return "PauseMenuSFXOnly";
    if (sfxOff) return "PauseMenuMusicOnly";
    return "PauseMenu";
}

void PauseMenu::OnEnable() {
    GameMenu::OnEnable();
    m_resumed = false;
    UpdateIcons();
    if (auto* ads = AdManager::InstanceIn(world())) ads->SetBackgroundStuff(false);
    world().time().timeScale = 0;
    ToPauseSnapshot(world());
}

// Undoes OnEnable for every way of closing: background work and time resume, and the mixer blends
// back to the snapshot the menu manager asks for, where pausing switched with a time of 0.
void PauseMenu::OnDisable() {
    if (auto* ads = AdManager::InstanceIn(world())) ads->SetBackgroundStuff(true);
    world().time().timeScale = 1;
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        if (const auto* mm = MenuManager::InstanceIn(world()))
            audio->TransitionToSnapshot(mm->GetRequiredGameSnapshot(), 0.5f);
}

// The time scale belongs to the world and outlives this menu, so destruction must not leave it at
// 0.
void PauseMenu::OnDestroy() {
    world().time().timeScale = 1;
}

void PauseMenu::Update() {
    // All three closing buttons set m_resumed, so Escape cannot turn a Retry or Home already under
    // way into a resume.
    if (!m_resumed && m_canClose && world().input().GetKeyDown(Key::Escape)) UnPausePressed();
}

void PauseMenu::UpdateIcons() {
    const bool musicOff = SwitchedOff(world(), StatisticManager::DISABLED_MUSIC);
    const bool sfxOff = SwitchedOff(world(), StatisticManager::DISABLED_SFX);
    SetShown(m_musicOn, !musicOff);
    SetShown(m_musicOff, musicOff);
    SetShown(m_sfxOn, !sfxOff);
    SetShown(m_sfxOff, sfxOff);
}

// Turns 0 into 1 and anything else into 0, then applies the matching snapshot at once so the
// change is heard while still paused. Being static, it needs no live pause menu, but it does not
// update icons; Toggle adds that. Without a statistics manager it changes nothing and returns
// false.
bool PauseMenu::FlipSwitch(World& world, int stat) {
    auto* stats = StatisticManager::InstanceIn(world);
    if (!stats) return false;
    const auto which = static_cast<StatisticManager::STAT>(stat);
    stats->Set(which, stats->GetInt(which, 0) == 0 ? 1 : 0);
    ToPauseSnapshot(world);
    return true;
}

void PauseMenu::Toggle(int stat) {
    FlipSwitch(world(), stat);
    UpdateIcons();
}

void PauseMenu::ToggleMusic() {
    Toggle(static_cast<int>(StatisticManager::DISABLED_MUSIC));
}

void PauseMenu::ToggleSFX() {
    Toggle(static_cast<int>(StatisticManager::DISABLED_SFX));
}

void PauseMenu::UnPausePressed() {
    if (!m_canClose) return;  // as every close, only once the menu is in
    m_resumed = true;
    CloseMenu();
    if (auto* mm = MenuManager::InstanceIn(world())) mm->ShowHud(false);
    // Time runs again from the press, without waiting for OnDisable at the end of the close.
    world().time().timeScale = 1;
}

void PauseMenu::RetryPressed() {
    if (!m_canClose) return;
    m_restartGame = true;
    m_resumed = true;
    CloseMenu();
}

void PauseMenu::HomePressed() {
    if (!m_canClose) return;
    m_showMenu = true;
    m_resumed = true;
    CloseMenu();
}

// Takes the menu off the stack before the game manager restarts or shows the title menu. A plain
// resume has neither flag set and ends here; if both were set, the restart would win.
void PauseMenu::TransitionOutComplete() {
    if (auto* ads = AdManager::InstanceIn(world())) ads->SetBackgroundStuff(true);
    if (auto* mm = MenuManager::InstanceIn(world())) mm->RemoveMenu(this);
    GameManager* gm = GameManager::InstanceIn(world());
    if (!gm) return;
    if (m_restartGame)
        gm->RestartGame();
    else if (m_showMenu)
        gm->ShowMainMenu();
}

// Returns true for its own actions even when the press was ignored because the menu cannot close
// yet; other names go to the base menu.
bool PauseMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "UnPause") {
        UnPausePressed();
    } else if (action == "Retry") {
        RetryPressed();
    } else if (action == "Home") {
        HomePressed();
    } else if (action == "ToggleMusic") {
        ToggleMusic();
    } else if (action == "ToggleSFX") {
        ToggleSFX();
    } else {
        return GameMenu::OnUiAction(action, source);
    }
    return true;
}

}  // namespace cc
