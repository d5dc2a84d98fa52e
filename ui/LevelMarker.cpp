/*
 * Holds the state of one map node and plays the tweens that go with its changes. LevelsMenu picks
 * the state while building the map and later calls CompleteMarker and UnlockMarker to show
 * progress. A gift press goes through GiveGift, which sets LevelManager's LoadingGift, to
 * GiveGiftDelayed, which opens the wheel or pays coins. The tweens and the gift's wait run on
 * unscaled time.
 */
#include "ui/LevelMarker.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiLabel.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "ui/GameMenu.h"
#include "ui/LevelsMenu.h"
#include "ui/MenuManager.h"
#include "ui/SpinWheelPopup.h"

namespace cc {

CC_COMPONENT(LevelMarker)

void LevelMarker::Fields(FieldList<LevelMarker>& f) {
    using L = LevelMarker;
    f.add("m_ringMarker", &L::m_ringMarker)
        .add("m_waitingToOpenFX", &L::m_waitingToOpenFX)
        .add("m_icon", &L::m_icon)
        .add("m_label", &L::m_label)
        .add("m_delayBeforeSwitchToCompleted", &L::m_delayBeforeSwitchToCompleted)
        .add("m_pressedDelay", &L::m_pressedDelay)
        .add("m_fallbackGiftCoins", &L::m_fallbackGiftCoins)
        .add("m_levelIdx", &L::m_levelIdx)
        .add("m_levelNum", &L::m_levelNum)
        .add("m_rewardModifier", &L::m_rewardModifier)
        .add("m_isCompleted", &L::m_isCompleted)
        .add("m_isLocked", &L::m_isLocked);
}

namespace {
void Show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}
}  // namespace

void LevelMarker::Bounce(float to, float seconds, int loops) {
    GameObject* icon = m_icon.get();
    if (!icon) return;
    // Starts from normal size, so a bounce that interrupts another does not begin from a
    // half-grown icon.
    icon->setLocalScale({1, 1, 1});
    Tween::Scale(*icon, {to, to, 1}, seconds)
        .ease(Ease::InOutSine)
        .loops(loops, TweenLoop::PingPong)
        .unscaled()
        .play(*this);
}

void LevelMarker::Shake() {
    GameObject* icon = m_icon.get();
    if (!icon) return;
    icon->setLocalRotation(0);
    // The middle step takes twice as long because it turns twice as far, 24 degrees against 12,
    // which keeps the speed even; the whole shake lasts 0.24 seconds.
    Tween::Sequence()
        .then(Tween::Rotate(*icon, 12, 0.06f))
        .then(Tween::Rotate(*icon, -12, 0.12f))
        .then(Tween::Rotate(*icon, 0, 0.06f))
        .unscaled()
        .play(*this);
}

void LevelMarker::SetupLockedState() {
    m_isLocked = true;
    ShowRingMarker(false);
}

void LevelMarker::SetupCompletedState() {
    m_isCompleted = true;
    m_isLocked = false;
    ShowRingMarker(false);
}

void LevelMarker::SetupCurrentState() {
    m_isLocked = false;
}

void LevelMarker::ShowRingMarker(bool show) {
    Show(m_ringMarker, show);
    Show(m_waitingToOpenFX, show);
    if (show) Bounce(1.08f, 0.6f, -1);
}

void LevelMarker::UnlockMarker() {
    m_isLocked = false;
    Bounce(1.25f, 0.15f, 2);
    // Shown directly, because ShowRingMarker would start its own bounce over the unlock bounce.
    Show(m_ringMarker, true);
    Show(m_waitingToOpenFX, true);
}

void LevelMarker::CompleteMarker() {
    m_isCompleted = true;
    Show(m_waitingToOpenFX, false);
    Show(m_ringMarker, false);
    Bounce(1.3f, 0.15f, 2);
}

bool LevelMarker::StartMarker() {
    if (m_isLocked) {
        Shake();
        return false;
    }
    Bounce(1.2f, 0.1f, 2);
    return true;
}

void LevelMarker::GiveGift() {
    LevelManager* levels = LevelManager::InstanceIn(world());
    // The flag is shared by the whole map, so while one gift is opening, other gifts and
    // PlayEndless are refused too.
    if (!levels || levels->LoadingGift) return;
    if (m_isLocked || m_isCompleted) {
        Shake();
        return;
    }
    // Set before the wait begins, so a second press during m_pressedDelay does nothing.
    // LevelsMenu::LoadLevels clears it.
    levels->LoadingGift = true;
    Bounce(1.3f, 0.2f, 4);
    StartCoroutine(GiveGiftDelayed());
}

Routine LevelMarker::GiveGiftDelayed() {
    co_await Wait::RealSeconds(m_pressedDelay);
    // Looked up afresh after the wait instead of being carried over from GiveGift.
    LevelManager* levels = LevelManager::InstanceIn(world());
    LevelsMenu* map = gameObject().GetComponentInParent<LevelsMenu>();
    // The gift is a free spin of the prize wheel, its prizes scaled by the entry's modifier.
    SpinWheelPopup* wheel = SpinWheelPopup::Open(world(), m_rewardModifier, false);
    if (!wheel) {
        // No wheel in this scene: the gift is paid at once, in coins.
        const int coins = static_cast<int>(
            std::lround(static_cast<float>(m_fallbackGiftCoins) * m_rewardModifier));
        // Rounded to the nearest coin: 100 coins at a modifier of 1.5 add 150.
        GameManager::SetWalletCount(GameManager::GetWalletCount() + coins);
        world().counters().add(kGiftsPaidTally, 1);
    }
    // Must precede LoadLevels, which reads the progress to draw this gift. LoadLevels also
    // destroys the map's nodes, so nothing after it may use this marker.
    if (levels) levels->GiftOpened();
    // The wheel, once popped, re-enables the map, which then shows the gift opened. Without
    // one the map shows it now.
    if (!wheel && map) map->LoadLevels();
}

bool LevelMarker::OnUiAction(const std::string& action, UiWidget& /*source*/) {
    if (action != "GiveGift") return false;
    GiveGift();
    return true;
}

}  // namespace cc
