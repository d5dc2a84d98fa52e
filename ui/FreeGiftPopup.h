#pragma once
// The free gift (slot FREE_GIFT_REWARD): a five-day cycle, coins on days 1 to 4 and a free spin
// of the prize wheel on day 5. Every opening advances the cycle ("RewardDay", the number of
// openings; the day shown is RewardDay mod 5), whether or not anything is claimed, and a missed
// day changes nothing. The opener sets the coins with SetReward; a rewarded video triples them
// (once, not on the wheel day). Closing pays the coins unless it is the wheel day; choosing the
// spin opens the wheel (factor 1) once the popup has closed.
//
// Actions: "DoubleWithAd", "ClaimReward", "ClaimSpin", "CloseByBacking".
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "ui/GameMenu.h"

namespace cc {

class UiLabel;

class FreeGiftPopup : public GameMenu {
  public:
    static constexpr const char* kDayKey = "RewardDay";
    static constexpr int kDays = 5;

    // --- Fields, after the menu's own.
    std::string m_doubleTrigger;  // fired on the menu's animator after the video
    Ref<UiLabel> m_rewardQtyText;
    Ref<GameObject> m_adButton;
    std::string AD_PLACEMENT_ID = "PLACEMENT_DOUBLE_GIFT";
    int m_reward = 0;
    bool m_watchedAd = false;
    std::vector<Ref<GameObject>> m_highlights = std::vector<Ref<GameObject>>(kDays);
    Ref<GameObject> m_spinWheelButton;
    Ref<GameObject> m_collectButton;
    Ref<GameObject> m_CurrencyPrize;
    Ref<GameObject> m_WheelPrize;
    bool m_spinWheel = false;
    int m_day = 0;        // the day shown, 0 to 4
    bool m_paid = false;  // the coins went to the wallet (a close pays once)

    static void Fields(FieldList<FreeGiftPopup>& f);

    void SetReward(int reward);
    void DoubleWithAd();
    void RewardedVideoSuccess(int qty);
    void DoubleAdGive();
    void ClaimReward();
    void ClaimSpin();
    void CloseByBacking();
    void CloseMenu() override;
    void TransitionOutComplete() override;

    void Start() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    void ShowDay(int day);
    void ShowReward();
};

}  // namespace cc
