#pragma once
// The strip at the bottom of the menus with a home button and a retry button. It follows the
// active menu (MenuManager shows it for menus with m_showLowerBar and points its retry button at
// the active menu); an open bar collapses when the player touches the screen above it.
//
// Its buttons call the actions "Home", "Retry", "Leaderboard" and "ToggleBar".
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class GameMenu;
class UiButton;
class UiTweenToggle;

class LowerBar : public Component, public UiActionReceiver {
  public:
    Ref<GameObject> m_referencePoint;  // its screen height is the top edge of the bar
    Ref<UiTweenToggle> m_animation;    // slides the bar open and closed
    Ref<GameObject> m_homeButton;
    Ref<UiButton> m_retryButton;
    float m_timer = 0;          // seconds since the last toggle
    Ref<GameMenu> m_retryMenu;  // the menu the retry button acts on

    static void Fields(FieldList<LowerBar>& f);  // in the .cpp

    void ToggleBar();
    void ShowRetry(GameMenu* retryMenu);
    void ShowLeaderboardUI();
    void RetryButtonPressed();
    void HomeButtonPressed();

    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
