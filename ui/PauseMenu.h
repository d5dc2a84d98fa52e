#pragma once
// The pause menu: opened by the HUD's pause button (or Escape) with the game frozen (global
// time scale 0 until the menu is gone). It muffles the mix (the pause snapshot), switches music
// and sound effects on and off (statistics DISABLED_MUSIC, DISABLED_SFX: the snapshots are the
// only place where the switches act), and resumes, restarts the run or goes home. While it is
// open the ad manager's background handling is off: leaving the application and coming back
// neither unfreezes the game nor counts a session.
//
// Buttons below it call the actions "UnPause", "Retry", "Home", "ToggleMusic" and "ToggleSFX";
// Escape resumes.
#include <string>

#include "platform/Ref.h"
#include "ui/GameMenu.h"

namespace cc {

class World;

class PauseMenu : public GameMenu {
  public:
    // --- Fields, after the menu's own.
    Ref<GameObject> m_musicOn, m_musicOff;  // icons of the music switch; one is shown
    Ref<GameObject> m_sfxOn, m_sfxOff;      // icons of the sound-effects switch
    bool m_restartGame = false;             // restart the run once the menu has closed
    bool m_showMenu = false;                // go to the title menu once the menu has closed

    static void Fields(FieldList<PauseMenu>& f);

    // The muffled snapshot for the stored switches ("Ads" with both off).
    static std::string RequiredSnapshot(const World& world);
    // Flips a stored music or sound switch and moves the mix to the snapshot it asks for (the
    // title, the character menu and this menu share it). False without statistics.
    static bool FlipSwitch(World& world, int stat);  // a StatisticManager::STAT

    void UnPausePressed();
    void RetryPressed();
    void HomePressed();
    void ToggleMusic();
    void ToggleSFX();
    std::string GetRequirednapshot() const { return RequiredSnapshot(world()); }
    void TransitionOutComplete() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    void UpdateIcons();
    void Toggle(int stat);
    bool m_resumed = false;  // resume pressed: Escape does nothing more
};

}  // namespace cc
