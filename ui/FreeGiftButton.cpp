/*
 * Gates a gift behind a timer and hands the day's coins to the popup it opens. Update mirrors the
 * timer's state into the button, the badge and the countdown label each frame, while OpenFreeGift
 * tests the timer again for itself. The day comes from the stored counter that FreeGiftPopup
 * advances; this class only reads it.
 */
#include "ui/FreeGiftButton.h"

#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "progression/RewardTimer.h"
#include "ui/FreeGiftPopup.h"
#include "ui/MenuManager.h"

namespace cc {

void FreeGiftButton::Fields(FieldList<FreeGiftButton>& f) {
    f.add("m_timer", &FreeGiftButton::m_timer)
        .add("m_button", &FreeGiftButton::m_button)
        .add("m_timerText", &FreeGiftButton::m_timerText)
        .add("m_readyBadge", &FreeGiftButton::m_readyBadge)
        .add("m_coinRewards", &FreeGiftButton::m_coinRewards)
        .add("m_hours", &FreeGiftButton::m_hours);
}

CC_COMPONENT(FreeGiftButton)

void FreeGiftButton::Awake() {
    if (!m_button) m_button = gameObject().GetComponent<UiButton>();
}

void FreeGiftButton::Update() {
    RewardTimer* t = m_timer.get();
    // Without a timer the gift counts as ready all the time.
    const bool ready = !t || t->HasTimerExpired();
    if (UiButton* b = m_button.get()) b->interactable = ready;
    if (GameObject* badge = m_readyBadge.get(); badge && badge->activeSelf() != ready)
        badge->SetActive(ready);
    if (UiLabel* l = m_timerText.get()) {
        if (l->gameObject().activeSelf() == ready) l->gameObject().SetActive(!ready);
        if (!ready && t) {
            const std::string text = t->GetTimeRemainingString();
            if (l->text != text) l->setText(text);
        }
    }
}

void FreeGiftButton::OpenFreeGift() {
    RewardTimer* t = m_timer.get();
    // The action may arrive without regard to the button's interactable flag, so the wait is
    // enforced here too.
    if (t && !t->HasTimerExpired()) return;
    MenuManager* mm = MenuManager::InstanceIn(world());
    GameMenu* menu = mm ? mm->ShowMenu(GAME_MENU::FREE_GIFT_REWARD, true) : nullptr;
    auto* popup = menu ? menu->gameObject().GetComponent<FreeGiftPopup>() : nullptr;
    // Leaving here keeps the timer as it was, so a popup that failed to open doesn't cost the
    // player the wait.
    if (!popup) return;
    const int n = static_cast<int>(m_coinRewards.size());
    // The popup's Start adds one to this key, so the coins match the day shown only if this read
    // comes before it.
    const int day = world().prefs().GetInt(FreeGiftPopup::kDayKey, 0);
    // The double modulo keeps the index in range for a negative day: -1 with 5 entries gives (-1 +
    // 5) % 5 = 4. The popup wraps by kDays, so a list of another length would drift from its days.
    popup->SetReward(n > 0 ? m_coinRewards[static_cast<std::size_t>(((day % n) + n) % n)] : 0);
    if (t) t->SetTimerFromNow(0, m_hours, 0, 0);
}

bool FreeGiftButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "OpenFreeGift") return false;
    OpenFreeGift();
    return true;
}

}  // namespace cc
