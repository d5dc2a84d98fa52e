/*
 * Polls a reward timer every frame to switch the button between its waiting and ready looks, and
 * turns a press into a rewarded video. The "Claim" action runs Claim, which hands the ad manager a
 * callback; that callback ends in RewardedVideoSuccess, where the wheel opens, the timer restarts
 * and the entry index moves on. The index is kept in the preference store alone, so each payout
 * reads it afresh.
 */
#include "ui/GiftButton.h"

#include <algorithm>

#include "online/AdManager.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "progression/RewardTimer.h"
#include "ui/SpinWheelPopup.h"

namespace cc {

void GiftButton::TimerDelays::Fields(StructFieldList<TimerDelays>& f) {
    f.add("minuteDelays", &TimerDelays::minuteDelays)
        .add("rewardModifier", &TimerDelays::rewardModifier);
}

void GiftButton::Fields(FieldList<GiftButton>& f) {
    f.add("m_timer", &GiftButton::m_timer)
        .add("m_timerText", &GiftButton::m_timerText)
        .add("m_button", &GiftButton::m_button)
        .add("m_adBacking", &GiftButton::m_adBacking)
        .add("m_title", &GiftButton::m_title)
        .add("AD_PLACEMENT_ID", &GiftButton::AD_PLACEMENT_ID)
        .add("m_minuteDelays", &GiftButton::m_minuteDelays);
}

CC_COMPONENT(GiftButton)

namespace {
// Update asks for the same states frame after frame, so a call that would change nothing is
// skipped.
void SetActive(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}
}  // namespace

void GiftButton::Awake() {
    if (!m_button) m_button = gameObject().GetComponent<UiButton>();
}

std::string GiftButton::IndexKey() const {
    const RewardTimer* t = m_timer.get();
    return (t ? t->rewardKey : std::string("rewardTimer")) + "idx";
}

bool GiftButton::IsReady() const {
    RewardTimer* t = m_timer.get();
    return t && t->HasTimerExpired();
}

void GiftButton::Update() {
    RewardTimer* t = m_timer.get();
    if (!t) return;
    const bool ready = t->HasTimerExpired();
    const auto* ads = AdManager::InstanceIn(world());
    // A run-out timer alone does not enable the button: without a ready video the badge shows but
    // presses stay off.
    if (UiButton* b = m_button.get()) b->interactable = ready && ads && ads->RewardedVideoReady;
    SetActive(m_adBacking.get(), ready);
    SetActive(m_title.get(), !ready);
    if (UiLabel* l = m_timerText.get()) {
        SetActive(&l->gameObject(), !ready);
        if (!ready) {
            const std::string text = t->GetTimeRemainingString();
            if (l->text != text) l->setText(text);
        }
    }
}

void GiftButton::Claim() {
    auto* ads = AdManager::InstanceIn(world());
    if (!ads || !ads->RewardedVideoReady || !IsReady()) return;
    // The video may outlast this button, so the callback holds a Ref and does nothing once the
    // button is gone.
    Ref<GiftButton> self(this);
    ads->ShowRewardedVideoButtonClicked(AD_PLACEMENT_ID, [self](int qty) {
        if (GiftButton* g = self.get()) g->RewardedVideoSuccess(qty);
    });
}

void GiftButton::RewardedVideoSuccess(int) {
    PrefStore& store = world().prefs();
    const int last = static_cast<int>(m_minuteDelays.size()) - 1;
    // The stored index may exceed the table: with 3 entries a stored 7 reads as 2. An empty table
    // makes last -1, and max keeps the upper bound at 0 because std::clamp needs low <= high.
    const int i = std::clamp(store.GetInt(IndexKey(), 0), 0, std::max(last, 0));
    // An empty table falls back to the default entry: factor 1 and a wait of 0 minutes.
    const TimerDelays entry =
        last >= 0 ? m_minuteDelays[static_cast<std::size_t>(i)] : TimerDelays{};
    SpinWheelPopup::Open(world(), entry.rewardModifier, false);
    if (RewardTimer* t = m_timer.get()) t->SetTimerFromNow(0, 0, entry.minuteDelays, 0);
    store.SetInt(IndexKey(), std::min(i + 1, std::max(last, 0)));
    store.Save();
}

bool GiftButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "Claim") return false;
    Claim();
    return true;
}

}  // namespace cc
