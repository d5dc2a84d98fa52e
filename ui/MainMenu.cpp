/*
 * Runs the title screen: enabling it prepares the game through LevelManager, fills in the progress
 * text and switch icons, and arms a one-time tutorial check. Update then waits for two things, the
 * game being prepared (which unlocks the play button) and the title being on top of the menu stack
 * (which lets the tutorial open). Button actions arrive in OnUiAction, and those not handled here
 * go on to GameMenu.
 */
#include "ui/MainMenu.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"
#include "ui/PauseMenu.h"

namespace cc {

void MainMenu::Fields(FieldList<MainMenu>& f) {
    AddMenuFields(f);
    f.add("LevelCompleteText", &MainMenu::LevelCompleteText)
        .add("m_musicOn", &MainMenu::m_musicOn)
        .add("m_musicOff", &MainMenu::m_musicOff)
        .add("m_sfxOn", &MainMenu::m_sfxOn)
        .add("m_sfxOff", &MainMenu::m_sfxOff)
        .add("m_playButton", &MainMenu::m_playButton)
        .add("m_privacyPage", &MainMenu::m_privacyPage)
        .add("m_levelCount", &MainMenu::m_levelCount);
}

CC_COMPONENT(MainMenu)

namespace {
using STAT = StatisticManager::STAT;

// Returns `def` when the world has no StatisticManager, so the title also works without stored
// progress.
int ReadStat(World& w, STAT s, int def) {
    auto* stats = StatisticManager::InstanceIn(w);
    return stats ? stats->GetInt(s, def) : def;
}

void Show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}
}  // namespace

// Also runs when the title is switched on again after a menu above it closes, so progress and
// icons are fresh and the privacy page starts hidden.
void MainMenu::OnEnable() {
    TitleLoaded();
    GameMenu::OnEnable();
    UpdateButtons();
    Show(m_privacyPage, false);
    m_tutorialCheck = true;
}

void MainMenu::Update() {
    // Only ever unlocks the button, and stops asking once it is interactable. A world without a
    // GameManager counts as prepared.
    if (UiButton* play = m_playButton.get(); play && !play->interactable) {
        const GameManager* gm = GameManager::InstanceIn(world());
        play->interactable = !gm || gm->IsPrepared();
    }
    // First use: once the title is the active menu, the tutorial opens above it until it has
    // been paged through once.
    if (!m_tutorialCheck) return;
    auto* menus = MenuManager::InstanceIn(world());
    // MenuManager puts a menu on its stack only after creating it, so the title may not be the
    // active menu yet when OnEnable runs. The check stays armed until it is.
    if (!menus || menus->GetActiveMenu() != this) return;
    // Cleared before the popup opens, so each enabling of the title makes at most one attempt.
    m_tutorialCheck = false;
    if (ReadStat(world(), STAT::TUTORIAL_LEVEL_SEEN, 0) <= 0 &&
        menus->MenuTemplate(GAME_MENU::TUTORIAL))
        PopupMenu(GAME_MENU::TUTORIAL);
}

void MainMenu::TitleLoaded() {
    LevelManager* levels = LevelManager::InstanceIn(world());
    if (levels) levels->TitleLoaded();
    // MissionManager, once it exists: StartNewMission().
    if (UiLabel* text = LevelCompleteText.get()) {
        // Playable levels completed out of all playable levels (gift nodes are not levels).
        const int completed = ReadStat(world(), STAT::MAX_LEVEL_COMPLETED, -1);
        // Without a LevelManager the index is turned into a count: -1 gives 0, and 2 gives 3 for
        // entries 0, 1 and 2.
        const int done = levels ? levels->LevelNumberOf(completed) : completed + 1;
        const int count = levels ? levels->PlayableCount() : m_levelCount;
        text->setText(std::to_string(done) + "/" + std::to_string(count));
    }
}

void MainMenu::UpdateButtons() {
    // The statistics store "disabled", so a missing value reads 0 and means switched on.
    const bool musicOn = ReadStat(world(), STAT::DISABLED_MUSIC, 0) == 0;
    const bool sfxOn = ReadStat(world(), STAT::DISABLED_SFX, 0) == 0;
    Show(m_musicOn, musicOn);
    Show(m_musicOff, !musicOn);
    Show(m_sfxOn, sfxOn);
    Show(m_sfxOff, !sfxOn);
}

void MainMenu::Toggle(int which) {
    // The icons are read again from the statistics only when FlipSwitch reports success.
    if (PauseMenu::FlipSwitch(world(), which)) UpdateButtons();
}

void MainMenu::ToggleMusic() {
    Toggle(static_cast<int>(STAT::DISABLED_MUSIC));
}

void MainMenu::ToggleSFX() {
    Toggle(static_cast<int>(STAT::DISABLED_SFX));
}

void MainMenu::OpenPrivacyPolicy() {
    Show(m_privacyPage, true);
}

void MainMenu::ClosePrivacyPolicy() {
    Show(m_privacyPage, false);
}

void MainMenu::PlayGame() {
    auto* gm = GameManager::InstanceIn(world());
    // Checked here as well as on the button, since the action can arrive by another way than an
    // interactable button.
    if (gm && gm->IsPrepared()) gm->PlayGame();
}

bool MainMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "PlayGame") {
        PlayGame();
    } else if (action == "ToggleMusic") {
        ToggleMusic();
    } else if (action == "ToggleSFX") {
        ToggleSFX();
    } else if (action == "OpenPrivacyPolicy") {
        OpenPrivacyPolicy();
    } else if (action == "ClosePrivacyPolicy") {
        ClosePrivacyPolicy();
    } else if (action == "ShowLeaderboardUI") {
        ShowLeaderboardUI();
    } else {
        return GameMenu::OnUiAction(action, source);
    }
    return true;
}

}  // namespace cc
