/*
 * Runs one opening of the gift cycle, from showing the day to paying out. Start shows the stored
 * day and advances the counter; SetReward supplies the coins, and a rewarded video can raise them
 * while the popup is open. The claim actions only mark the choice and close: the coins are paid in
 * CloseMenu, and the wheel opens in TransitionOutComplete, after the closing transition.
 * m_watchedAd and m_paid keep the video and the payment from counting twice.
 */
#include "ui/FreeGiftPopup.h"

#include "online/AdManager.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "progression/InventoryManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"
#include "ui/SpinWheelPopup.h"

namespace cc {

void FreeGiftPopup::Fields(FieldList<FreeGiftPopup>& f) {
    AddMenuFields(f);
    f.add("m_doubleTrigger", &FreeGiftPopup::m_doubleTrigger)
        .add("m_rewardQtyText", &FreeGiftPopup::m_rewardQtyText)
        .add("m_adButton", &FreeGiftPopup::m_adButton)
        .add("AD_PLACEMENT_ID", &FreeGiftPopup::AD_PLACEMENT_ID)
        .add("m_reward", &FreeGiftPopup::m_reward)
        .add("m_watchedAd", &FreeGiftPopup::m_watchedAd)
        .add("m_highlights", &FreeGiftPopup::m_highlights)
        .add("m_spinWheelButton", &FreeGiftPopup::m_spinWheelButton)
        .add("m_collectButton", &FreeGiftPopup::m_collectButton)
        .add("m_CurrencyPrize", &FreeGiftPopup::m_CurrencyPrize)
        .add("m_WheelPrize", &FreeGiftPopup::m_WheelPrize)
        .add("m_spinWheel", &FreeGiftPopup::m_spinWheel)
        .add("m_day", &FreeGiftPopup::m_day)
        .add("m_paid", &FreeGiftPopup::m_paid);
}

CC_COMPONENT(FreeGiftPopup)

namespace {

// Evaluated during static initialisation, which gives the key its type before a popup reads it.
const bool kKeyDeclared = [] {
    PrefStore::DeclareKey(FreeGiftPopup::kDayKey, PrefStore::Type::Int);
    return true;
}();

void SetActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get(); g && g->activeSelf() != on) g->SetActive(on);
}

// Tests the whole hierarchy, so an active object under an inactive parent counts as hidden.
bool Shown(const Ref<GameObject>& o) {
    const GameObject* g = o.get();
    return g && g->activeInHierarchy();
}

}  // namespace

void FreeGiftPopup::Start() {
    m_watchedAd = false;
    // Both buttons start hidden because ShowDay only turns on the one that suits the day.
    SetActive(m_spinWheelButton, false);
    SetActive(m_collectButton, false);
    PrefStore& store = world().prefs();
    const int day = store.GetInt(kDayKey, 0);
    ShowDay(day);
    // The counter grows without wrapping; ShowDay does the modulo. A stored 7 shows day index 2
    // and leaves 8 for the next opening.
    store.SetInt(kDayKey, day + 1);
    store.Save();
    ShowReward();
}

void FreeGiftPopup::ShowDay(int day) {
    // Adding kDays before the second modulo brings a negative counter into 0 to 4 as well.
    const int d = ((day % kDays) + kDays) % kDays;
    m_day = d;
    SetActive(m_CurrencyPrize, d < kDays - 1);
    SetActive(m_WheelPrize, d == kDays - 1);
    // Highlights fill up to and including today: day index 2 lights 0, 1 and 2. The size test
    // allows a list shorter than the cycle.
    for (int i = 0; i < kDays && i < static_cast<int>(m_highlights.size()); ++i)
        SetActive(m_highlights[static_cast<std::size_t>(i)], d >= i);
    if (d < kDays - 1) {
        SetActive(m_collectButton, true);
    } else {
        SetActive(m_spinWheelButton, true);
        m_watchedAd = true;  // no video on the wheel day
    }
}

void FreeGiftPopup::SetReward(int reward) {
    m_reward = reward;
    // Start refreshes the label too, so the amount is right whether SetReward runs before or after
    // it.
    ShowReward();
}

void FreeGiftPopup::ShowReward() {
    if (UiLabel* l = m_rewardQtyText.get())
        l->setText(UiContext::of(world()).localization().number(m_reward));
}

void FreeGiftPopup::Update() {
    const auto* ads = AdManager::InstanceIn(world());
    SetActive(m_adButton, ads && ads->RewardedVideoReady && !m_watchedAd);
}

void FreeGiftPopup::DoubleWithAd() {
    auto* ads = AdManager::InstanceIn(world());
    if (!ads || !ads->RewardedVideoReady || m_watchedAd) return;
    // The video may outlast the popup, so the callback holds a Ref and does nothing if the popup
    // is gone by then.
    Ref<FreeGiftPopup> self(this);
    ads->ShowRewardedVideoButtonClicked(AD_PLACEMENT_ID, [self](int qty) {
        if (FreeGiftPopup* p = self.get()) p->RewardedVideoSuccess(qty);
    });
}

void FreeGiftPopup::RewardedVideoSuccess(int) {
    if (m_watchedAd) return;
    // Set before the animation starts, so the ad button goes away on the next Update and a
    // repeated success is ignored.
    m_watchedAd = true;
    if (Animator* a = m_animator.get(); a && !m_doubleTrigger.empty()) {
        a->SetTrigger(m_doubleTrigger);  // its animation calls DoubleAdGive
    } else {
        DoubleAdGive();
    }
}

void FreeGiftPopup::DoubleAdGive() {
    // Each call triples, 50 to 150 and then 450; the limit of one lies in RewardedVideoSuccess,
    // not here.
    m_reward *= 3;
    ShowReward();
    if (UiLabel* l = m_rewardQtyText.get())
        Tween::Sequence()
            .then(Tween::Scale(l->gameObject(), {1.35f, 1.35f, 1}, 0.12f).unscaled())
            .then(Tween::Scale(l->gameObject(), {1, 1, 1}, 0.2f).ease(Ease::OutBack).unscaled())
            .play(*this);
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        audio->PlaySound("CoinIncrement", gameObject().position());
}

void FreeGiftPopup::ClaimReward() {
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        audio->PlaySound("gachaPrize", gameObject().position());
    CloseMenu();
}

void FreeGiftPopup::ClaimSpin() {
    // Must be set before closing, since a menu without tweens or an animator trigger reaches
    // TransitionOutComplete inside CloseMenu.
    m_spinWheel = true;
    CloseMenu();
}

void FreeGiftPopup::CloseByBacking() {
    // On the wheel day the currency prize is hidden, so backing out does nothing and the popup
    // stays open.
    if (Shown(m_CurrencyPrize)) CloseMenu();
}

void FreeGiftPopup::CloseMenu() {
    // The base class clears m_animatedIn when it starts closing, which makes a second press during
    // the transition return here.
    if (!m_canClose || !m_animatedIn) return;  // not yet open, or already closing
    // Every coin close passes through here, claimed or backed out, so this is the single place
    // that pays.
    if (!Shown(m_spinWheelButton) && !m_paid) {
        m_paid = true;
        if (auto* inv = InventoryManager::InstanceIn(world()))
            inv->AddQty(InventoryManager::CURRENCY, m_reward);
    }
    GameMenu::CloseMenu();
}

void FreeGiftPopup::TransitionOutComplete() {
    MenuManager* mm = MenuManager::InstanceIn(world());
    if (mm && m_spinWheel) {
        m_spinWheel = false;
        // Fetched before RemoveMenu because this popup may not outlive that call; after it, only
        // the local reference is used.
        World& w = world();
        mm->RemoveMenu(this);
        SpinWheelPopup::Open(w, 1, false);
        return;
    }
    GameMenu::TransitionOutComplete();
}

bool FreeGiftPopup::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "DoubleWithAd") {
        DoubleWithAd();
    } else if (action == "ClaimReward") {
        ClaimReward();
    } else if (action == "ClaimSpin") {
        ClaimSpin();
    } else if (action == "CloseByBacking") {
        CloseByBacking();
    } else {
        return GameMenu::OnUiAction(action, source);
    }
    return true;
}

}  // namespace cc
