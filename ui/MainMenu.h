#pragma once
// The title menu (slot MAIN): where every launch begins and every run returns. Each time it
// opens it sets the game up for an endless run and shows the level progress and the music and
// sound switches; its play button starts the run. On first use it opens the tutorial above it.
//
// Button actions: "PlayGame", "ToggleMusic", "ToggleSFX", "OpenPrivacyPolicy" (the in-game
// privacy page), "ClosePrivacyPolicy", "ShowLeaderboardUI".
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/GameMenu.h"

namespace cc {

class UiButton;
class UiLabel;

class MainMenu : public GameMenu {
  public:
    Ref<UiLabel> LevelCompleteText;                            // "levels completed / levels"
    Ref<GameObject> m_musicOn, m_musicOff, m_sfxOn, m_sfxOff;  // switch icons
    Ref<UiButton> m_playButton;     // interactable once the game is prepared
    Ref<GameObject> m_privacyPage;  // the privacy page (hidden until asked for)
    int m_levelCount = 0;           // entries of the level list

    static void Fields(FieldList<MainMenu>& f);

    void PlayGame();
    void ShowLeaderboardUI() {}  // no games-services platform on this system
    void OpenPrivacyPolicy();
    void ClosePrivacyPolicy();
    void ToggleMusic();
    void ToggleSFX();
    // The level progress text and the switches' icons.
    void TitleLoaded();
    void UpdateButtons();

    void OnEnable() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    bool m_tutorialCheck = false;
    void Toggle(int stat);
};

}  // namespace cc
