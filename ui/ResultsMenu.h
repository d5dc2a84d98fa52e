#pragma once
// The results screen after a run, for both modes (POST_GAME_ENDLESS and POST_GAME_LEVELS are
// two templates of this menu). When it first becomes active it settles the run at once and
// stores it: the bonus coins (m_extraCoinsMod per point of score, within m_extraCoinsClamp)
// join the run's coins, the purse is doubled and added to the wallet (CURRENCY), the run's
// experience is stored through the experience bar, and an endless run's completed mission is
// paid (PayMissionReward). Only then does the presentation play: the score counts up, a new
// best shows, the bonus counts onto the coins, the x2 lands, the bar counts the experience up
// with its level moments, the mission payout shows and the buttons appear. A tap finishes the
// count-ups at once. Whichever button leaves the screen, and whenever the program closes, the
// store already holds exactly what the run earned, once.
//
// The presentation is resumable: its progress is kept in m_stage and the shown values, so a
// screen hidden under another menu and shown again carries on instead of starting over.
//
// Buttons (their actions): "Retry" (RetryPressed; the lower bar's retry as well), "NextLevel",
// "Endless" (JumpToEndless), "Home" (ClaimPressed: the title menu; with no title menu the next
// run starts) and "TripleWithAd". Each disables itself on the first press. "Skip" (the
// backdrop, until the buttons show) finishes the count-ups, as any new press does.
//
// The services this screen uses when they exist are reached in ResultsMenuServices.cpp only:
// the level manager (level number, level index, final level), the rewarded videos (the coin
// tripling offer) and the missions (the payout).
#include <string>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "ui/GameMenu.h"

namespace cc {

class UiButton;
class UiLabel;
class UiTweenToggle;
class XPBar;

class ResultsMenu : public GameMenu {
  public:
    // Presentation steps, in order (m_stage is the next one to play).
    enum STAGE { SCORE = 0, NEW_BEST, BONUS, DOUBLE, XP, MISSION, BUTTONS, DONE };

    // --- Fields, in declaration order.
    bool m_levelsResults = false;  // the levels-mode screen (else endless)
    std::string AD_PLACEMENT_ID = "PLACEMENT_DOUBLE_GIFT";
    float m_extraCoinsMod = 0.35f;   // bonus coins per point of score
    Vec2 m_extraCoinsClamp{5, 300};  // least and most bonus coins
    float m_stepSeconds = 0.05f;     // pause between two count-up steps
    Ref<UiLabel> Title;
    Ref<UiLabel> ScoreText;        // the counted score
    Ref<UiLabel> BestText;         // the stored best
    Ref<UiLabel> CoinsText;        // the counted coins
    Ref<UiLabel> MissionText;      // the counted mission payout
    Ref<GameObject> MissionPanel;  // shown when a mission paid
    Ref<GameObject> NewBestTitle;
    Ref<UiTweenToggle> NewBestAnimator;  // opens the new-best badge
    Ref<GameObject> DoubleIcon;          // "x2"
    Ref<UiTweenToggle> DoubleAnimator;   // pops the x2 in
    Ref<GameObject> ButtonContainer;     // shown at the end of the presentation
    Ref<GameObject> AdButton;            // triples the coins with a rewarded video
    Ref<UiButton> m_retryButton;         // its object shows unless a level was completed
    Ref<UiButton> m_nextButton;          // shows for a completed level that is not the last
    Ref<UiButton> m_endlessButton;       // levels: jump to endless play
    // The opening sound's players: an endless result, a level completed, a level failed.
    Ref<GameObject> completeSFX;
    Ref<GameObject> levelCompleteSFX;
    Ref<GameObject> failedSFX;
    Ref<UiButton> m_homeButton;
    Ref<UiButton> m_skipButton;  // the backdrop: a press finishes the count-ups
    Ref<XPBar> m_xpBar;
    // --- Run-time state.
    int m_scoreTarget = 0;     // the run's score, truncated
    int m_bonusCoins = 0;      // bonus coins of this run
    int m_runCoins = 0;        // coins collected in the run
    int m_bankedCoins = 0;     // coins put in the wallet for the run (purse x 2)
    int m_xpGranted = 0;       // experience stored for the run
    int m_missionCoins = 0;    // mission reward paid with this screen
    bool m_settled = false;    // the run has been stored
    bool m_watchedAd = false;  // the rewarded video was watched
    bool m_skipAnim = false;   // the player tapped: count-ups finish at once
    int m_stage = SCORE;
    int m_shownScore = 0;
    int m_shownCoins = 0;
    int m_shownMission = 0;

    static void Fields(FieldList<ResultsMenu>& f);

    // --- Buttons.
    void RetryButtonPressed() override;
    void RetryPressed();
    void NextLevelPressed();
    void GoToEndlessModePressed();
    void ClaimPressed();
    void TripleWithAd();
    // The rewarded video's reward: the banked coins are tripled (stored at once), once.
    void RewardedVideoSuccess(int qty);

    // --- What the run earns (pure; used by the settlement).
    // clamp(trunc(score x mod), trunc(x), trunc(y)).
    static int BonusCoins(float score, float mod, Vec2 clamp);
    // Steps of a count-up of `total`: max(1, trunc(total x 0.05)).
    static int CountStep(int total);

    bool LevelCompleted() const;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void TransitionInComplete() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  protected:
    // --- Services (ResultsMenuServices.cpp).
    // The level number shown in the title (0: unknown, the title goes without it).
    int LevelNumber() const;
    // The level index that scales a completed level's experience.
    int LevelIndex() const;
    bool IsFinalLevel() const;
    // A rewarded video is ready for AD_PLACEMENT_ID.
    bool RewardedVideoReady() const;
    // Plays one for AD_PLACEMENT_ID; RewardedVideoSuccess once it rewarded and closed.
    void ShowRewardedVideo();
    // Endless only, once per screen, at the settlement: pays the completed mission's reward
    // into the wallet (stored at once), starts the next mission and returns the coins paid;
    // 0 without a completed mission or a mission manager.
    int PayMissionReward();

  private:
    void Settle();
    void ShowTexts();
    void Disable(UiButton* b);
    Routine Sequence();
    bool sequenceRunning_ = false;
    bool heldLastFrame_ = false;
};

}  // namespace cc
