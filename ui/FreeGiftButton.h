#pragma once
// The title's daily gift: while its timer has run out, a press opens the free-gift popup with
// the coins of the day (m_coinRewards, indexed by "RewardDay" mod 5) and restarts the timer for
// m_hours. Waiting, it shows the time left (m_timerText) instead of its badge (m_readyBadge).
// Action: "OpenFreeGift".
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class RewardTimer;
class UiButton;
class UiLabel;

class FreeGiftButton : public Component, public UiActionReceiver {
  public:
    Ref<RewardTimer> m_timer;
    Ref<UiButton> m_button;  // found when first active
    Ref<UiLabel> m_timerText;
    Ref<GameObject> m_readyBadge;
    std::vector<int> m_coinRewards{50, 75, 100, 150, 0};
    int m_hours = 20;  // the wait after a gift

    static void Fields(FieldList<FreeGiftButton>& f);

    void OpenFreeGift();

    void Awake() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
