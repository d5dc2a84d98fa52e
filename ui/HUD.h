#pragma once
// The in-run display: score, multiplier ring, run coins, lives, the mission panel, the level
// progress bar (levels mode), the tap hint, the head-start button and the pause button. It is
// a GameMenu kept apart from the stack: MenuManager::ShowHud makes or re-shows it, CloseHud
// destroys it, HideHud hides it. GameManager drives its reactions: OpenCoinsUI and Pulse for
// the flying coins, ApexReached, HideTap after the first shot, PlayMissionComplete.
//
// Buttons below it call the actions "Pause" (PauseGame); Escape pauses too.
#include <string>

#include "platform/Ref.h"
#include "platform/Routine.h"
#include "ui/GameMenu.h"

namespace cc {

class Animator;
class MissionUI;
class UiRect;
class UiSprite;
class UiTweenToggle;

class HUD : public GameMenu {
  public:
    // --- Fields, after the menu's own.
    Ref<Animator> DistanceAnimator;    // animates the score display
    std::string DistancePulseTrigger;  // set when the ball reaches the apex of a flight
    Ref<GameObject> CoinDestination;   // where collected coins fly to
    Ref<UiTweenToggle> CoinTween;      // slides the run-coin panel in and out
    Ref<Animator> CoinHUDAnimator;     // the coin icon
    std::string CoinPulseTrigger;
    Ref<Animator> CoinHUDTextAnimator;  // the coin counter
    std::string CoinTextPulseTrigger;
    Ref<MissionUI> MissionToast;        // the mission panel
    Ref<UiSprite> m_progressBar;        // level progress bar (levels mode)
    float m_startingHeight = 100;       // full height of the bar
    Ref<UiRect> m_progressRect;         // the bar's rectangle (taken when first active)
    bool m_coinsUIOpen = false;         // the run-coin panel is open
    float m_coinsUITimer = 0;           // seconds until the run-coin panel closes
    Ref<GameObject> m_tapObject;        // the tap hint
    Ref<GameObject> m_headStartObject;  // carries the HeadStartButton

    static void Fields(FieldList<HUD>& f);  // in the .cpp

    void StartSequence();
    void Play();
    void HideTap();
    void OpenCoinsUI();
    void CloseCoinsUI();
    void Pulse();
    void ApexReached();
    void PlayMissionComplete();
    void PauseGame();
    void AnimateCountDown();

    // Hands the flying coins still under the HUD back to the effect cache (before the HUD goes).
    void ReleasePooled();

    // The progress bar's fill for a highest point and a level height (the last fill for a
    // height of 0 or less).
    static float ProgressFill(float highestPoint, float levelHeight, float last);

    void Awake() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    // The start sequence: launch the ball 0.75 s after the HUD opens, show the hint and the
    // head-start button 1 s later. Runs on the menu manager (it outlives a pause, which hides
    // the HUD), while the HUD exists.
    static Routine StartCountDown(Ref<HUD> hud);
    float m_progressFill = 0;
    RoutineHandle m_sequence;
};

}  // namespace cc
