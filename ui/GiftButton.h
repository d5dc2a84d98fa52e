#pragma once
// The title's gift: once its timer has run out and a rewarded video is ready, a press plays the
// video; when it has paid, the prize wheel opens (a free spin with the delay entry's factor) and
// the timer restarts with the entry's wait. Each claim moves to the next, longer entry of
// m_minuteDelays; the last one repeats. The entry index is stored under the timer's key
// followed by "idx".
//
// Ready: the video badge (m_adBacking) shows and the button presses while a video is ready.
// Waiting: the title (m_title) and the time left (m_timerText) show. Action: "Claim".
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class RewardTimer;
class UiButton;
class UiLabel;

class GiftButton : public Component, public UiActionReceiver {
  public:
    struct TimerDelays {
        int minuteDelays = 0;      // the wait after this claim, minutes
        float rewardModifier = 1;  // the wheel's factor for this claim
        static void Fields(StructFieldList<TimerDelays>& f);
    };

    Ref<RewardTimer> m_timer;
    Ref<UiLabel> m_timerText;
    Ref<UiButton> m_button;  // found when first active
    Ref<GameObject> m_adBacking;
    Ref<GameObject> m_title;
    std::string AD_PLACEMENT_ID = "PLACEMENT_DOUBLE_GIFT";
    std::vector<TimerDelays> m_minuteDelays;

    static void Fields(FieldList<GiftButton>& f);

    // The stored key of the entry index.
    std::string IndexKey() const;
    bool IsReady() const;
    void Claim();
    void RewardedVideoSuccess(int qty);

    void Awake() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
