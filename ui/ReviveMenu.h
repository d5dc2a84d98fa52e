#pragma once
// The revive offer: opened by GameManager::ShowGameOver when the dead ball may come back. A
// countdown runs (TimerUI); before it ends the player revives by spending a life (shown only
// while one is held) or by watching a rewarded video (shown only while one is ready), or
// declines. Declining, or the countdown running out, hands the run back to GameManager once
// the menu has closed (ReviveClosed ends the run). A revive puts the ball back into its last
// barrel and recreates the HUD.
//
// Close attempts: the countdown's expiry closes the offer only while no revive has been
// started; once a video was asked for, only the decline button or the reward closes it.
//
// Buttons below it call the actions "ReviveLives", "ReviveAd" and "Close" (decline). The
// built-in player presses the button tagged "AutoPlayPress": the life button when a life is
// held, else the decline button (the menu moves the tag).
#include <string>

#include "platform/Ref.h"
#include "ui/GameMenu.h"

namespace cc {

class TimerUI;
class UiButton;

class ReviveMenu : public GameMenu {
  public:
    static constexpr const char* kAutoPlayTag = "AutoPlayPress";
    // Tallies (world counters) for the run report.
    static constexpr const char* kRevivesByLife = "revives_by_life";
    static constexpr const char* kRevivesByVideo = "revives_by_video";

    // --- Fields, after the menu's own.
    Ref<UiButton> ReviveHeartsButton;                  // revives by spending a life
    std::string AD_PLACEMENT_ID = "PLACEMENT_REVIVE";  // the video's placement
    Ref<UiButton> m_adButton;                          // revives by watching a video
    bool m_watchedAd = false;                          // a video was completed in this menu
    bool m_reviveClosed = false;    // declined or ran out: the run ends once the menu closed
    bool m_reviving = false;        // a revive was started (video asked for, or carried out)
    bool m_closingAttempt = false;  // the countdown has expired at least once
    Ref<TimerUI> m_timer;           // the countdown; its expiry calls TimerExpired
    Ref<UiButton> m_declineButton;  // declines (carries the built-in player's tag without a life)

    static void Fields(FieldList<ReviveMenu>& f);

    void TimerExpired();
    void Close();
    void ReviveAd();
    void ReviveLives();
    std::string GetRequirednapshot() const;
    void TransitionOutComplete() override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    void RewardedVideoSuccess(int qty);
    // Shows the life and video buttons as the store and the ad manager allow.
    void UpdateButtons();
};

}  // namespace cc
