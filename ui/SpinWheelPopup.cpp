/*
 * Runs the prize wheel from set-up to payout. SetupReward fixes the segment amounts and a start
 * angle; a button, a payment or a flick leads through BeginSpin to StartTurning, Update turns and
 * slows the wheel, and FinishSpin reads the segment under the pointer. A character prize closes
 * the popup towards the title, while other prizes wait in m_sReward until Bank adds them to the
 * inventory. BeginSpin clears m_canSpin as soon as a spin is asked for, whereas m_spinning covers
 * only the turning itself.
 */
#include "ui/SpinWheelPopup.h"

#include <cmath>

#include "online/AdManager.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweenToggle.h"
#include "progression/CharacterManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"

namespace cc {

void SpinWheelPopup::SpinReward::Fields(StructFieldList<SpinReward>& f) {
    f.add("m_type", &SpinReward::m_type)
        .add("m_text", &SpinReward::m_text)
        .add("m_qty", &SpinReward::m_qty)
        .add("m_winAngle", &SpinReward::m_winAngle)
        .add("Icon", &SpinReward::Icon)
        .add("SecondaryIcon", &SpinReward::SecondaryIcon)
        .add("m_currentQty", &SpinReward::m_currentQty);
}

void SpinWheelPopup::Fields(FieldList<SpinWheelPopup>& f) {
    AddMenuFields(f);
    f.add("m_currencyRewards", &SpinWheelPopup::m_currencyRewards)
        .add("m_cost", &SpinWheelPopup::m_cost)
        .add("m_spinWheelAnimationTrigger", &SpinWheelPopup::m_spinWheelAnimationTrigger)
        .add("m_rewardContainerTrigger", &SpinWheelPopup::m_rewardContainerTrigger)
        .add("m_rewardTrigger", &SpinWheelPopup::m_rewardTrigger)
        .add("m_spinButton", &SpinWheelPopup::m_spinButton)
        .add("m_paySpinButton", &SpinWheelPopup::m_paySpinButton)
        .add("m_payCostText", &SpinWheelPopup::m_payCostText)
        .add("m_spinAgainButton", &SpinWheelPopup::m_spinAgainButton)
        .add("m_closeButton", &SpinWheelPopup::m_closeButton)
        .add("m_spinWheel", &SpinWheelPopup::m_spinWheel)
        .add("m_characterDisplay", &SpinWheelPopup::m_characterDisplay)
        .add("m_rewardContainer", &SpinWheelPopup::m_rewardContainer)
        .add("m_rewardQtyText", &SpinWheelPopup::m_rewardQtyText)
        .add("m_currencyIcon", &SpinWheelPopup::m_currencyIcon)
        .add("m_reviveIcon", &SpinWheelPopup::m_reviveIcon)
        .add("m_headStartIcon", &SpinWheelPopup::m_headStartIcon)
        .add("m_rewardParticle", &SpinWheelPopup::m_rewardParticle)
        .add("m_rewardParticleSpawnPoint", &SpinWheelPopup::m_rewardParticleSpawnPoint)
        .add("m_initialSpeed", &SpinWheelPopup::m_initialSpeed)
        .add("m_friction", &SpinWheelPopup::m_friction)
        .add("m_maxSpeedDuration", &SpinWheelPopup::m_maxSpeedDuration)
        .add("m_spinWheelDelay", &SpinWheelPopup::m_spinWheelDelay)
        .add("m_maxSpeedTimer", &SpinWheelPopup::m_maxSpeedTimer)
        .add("m_spinning", &SpinWheelPopup::m_spinning)
        .add("m_rewardsShown", &SpinWheelPopup::m_rewardsShown)
        .add("m_speed", &SpinWheelPopup::m_speed)
        .add("m_spinCount", &SpinWheelPopup::m_spinCount)
        .add("m_lastIdx", &SpinWheelPopup::m_lastIdx)
        .add("m_sReward", &SpinWheelPopup::m_sReward)
        .add("m_canSpin", &SpinWheelPopup::m_canSpin)
        .add("AD_PLACEMENT_ID", &SpinWheelPopup::AD_PLACEMENT_ID)
        .add("m_spinSound", &SpinWheelPopup::m_spinSound)
        .add("m_lastPosition", &SpinWheelPopup::m_lastPosition)
        .add("m_inputDown", &SpinWheelPopup::m_inputDown)
        .add("m_touchAngles", &SpinWheelPopup::m_touchAngles)
        .add("m_targetMenu", &SpinWheelPopup::m_targetMenu)
        .add("m_mustPay", &SpinWheelPopup::m_mustPay)
        .add("m_rewardModifier", &SpinWheelPopup::m_rewardModifier);
}

CC_COMPONENT(SpinWheelPopup)

namespace {

void SetActive(GameObject* o, bool on) {
    // Skips objects already in the wanted state, since Update asks for the close button every
    // frame.
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void SetActive(const Ref<GameObject>& o, bool on) {
    SetActive(o.get(), on);
}

template <class T>
void SetActive(const Ref<T>& c, bool on) {
    if (T* t = c.get()) SetActive(&t->gameObject(), on);
}

void FireTrigger(GameObject* on, const std::string& trigger) {
    // A missing object, an empty trigger name or an absent Animator is passed over, so each
    // animation is optional.
    if (!on || trigger.empty()) return;
    if (Animator* a = on->GetComponent<Animator>()) a->SetTrigger(trigger);
}

float Normalised(float deg) {
    // fmod keeps the sign of its input, so -390 gives -30 and needs a full turn added to become
    // 330.
    float a = std::fmod(deg, 360.0f);
    if (a < 0) a += 360.0f;
    return a;
}

// Degrees of the direction from `c` to `p`.
float AngleOf(Vec2 p, Vec2 c) {
    return std::atan2(p.y - c.y, p.x - c.x) * (180.0f / 3.14159265358979f);
}

}  // namespace

SpinWheelPopup* SpinWheelPopup::Open(World& world, float mod, bool mustPay) {
    MenuManager* mm = MenuManager::InstanceIn(world);
    if (!mm) return nullptr;
    GameMenu* menu = mm->ShowMenu(GAME_MENU::SPIN_WHEEL, true);
    auto* wheel = menu ? menu->gameObject().GetComponent<SpinWheelPopup>() : nullptr;
    // A menu without this component is still shown, but it gets no set-up and the caller receives
    // null.
    if (wheel) wheel->SetupReward(mod, mustPay);
    return wheel;
}

void SpinWheelPopup::Awake() {
    GameMenu::Awake();
    // Both stay hidden until ShowPrize has something to show.
    SetActive(m_rewardContainer, false);
    SetActive(m_spinAgainButton, false);
}

// ------------------------------------------------------------------ set-up

int SpinWheelPopup::AmountFor(InventoryManager::INVENTORY type, int qty, float mod) {
    int amount = static_cast<int>(static_cast<float>(qty) * mod);  // toward zero
    // Only coins are rounded: 25 x 1.5 is 37.5, cut to 37, and 37 / 5 = 7.4 rounds to 7, which
    // gives 35. A coin amount of 1 or 2 becomes 0.
    if (type == InventoryManager::CURRENCY)
        amount = static_cast<int>(std::lround(static_cast<double>(amount) / 5.0)) * 5;
    return amount;
}

void SpinWheelPopup::SetupReward(float mod, bool mustPay) {
    m_rewardModifier = mod;
    m_mustPay = mustPay;
    CharacterManager* cm = CharacterManager::InstanceIn(world());
    // Only tests whether a locked character exists; FinishSpin asks again when the wheel stops.
    const bool lockedExists = cm && cm->GachaUnlockRandom() != nullptr;
    Localization& texts = UiContext::of(world()).localization();
    for (SpinReward& r : m_currencyRewards) {
        if (lockedExists && r.m_type == InventoryManager::CHARACTER_BOX) {
            // A character segment pays exactly one character, so the factor and m_qty are ignored
            // and the label is left alone.
            r.m_currentQty = 1;
            SetActive(r.Icon, true);
            SetActive(r.SecondaryIcon, false);
            continue;
        }
        SetActive(r.Icon, true);
        SetActive(r.SecondaryIcon, false);
        if (r.m_type == InventoryManager::CHARACTER_BOX) {
            // With no character left to win, the type itself is rewritten. The amount below is
            // then rounded as coins, and FinishSpin and Bank treat the segment like any other coin
            // prize.
            r.m_type = InventoryManager::CURRENCY;
            SetActive(r.Icon, false);
            SetActive(r.SecondaryIcon, true);
        }
        r.m_currentQty = AmountFor(r.m_type, r.m_qty, mod);
        if (UiLabel* l = r.m_text.get()) {
            l->setText(texts.number(r.m_currentQty));
            SetActive(&l->gameObject(), true);
        }
    }
    m_rewardsShown = false;
    const int n = static_cast<int>(m_currencyRewards.size());
    const int k = world().random().range(0, n - 1);  // 0 .. n - 2
    // Starts the wheel on a whole 45-degree step; k = 3 gives 135.
    if (GameObject* w = m_spinWheel.get()) w->setLocalRotation(45.0f * static_cast<float>(k));
    m_lastIdx = GetIndexUnderPointer();
    ShowControls();
}

void SpinWheelPopup::ShowControls() {
    // Exactly one way to start by button is offered, free or paid.
    SetActive(m_spinButton, !m_mustPay);
    SetActive(m_paySpinButton, m_mustPay);
    if (UiLabel* l = m_payCostText.get()) l->setText(formatGrouped(m_cost, ",", 2));
}

// ------------------------------------------------------------------ angles

float SpinWheelPopup::WheelAngle() const {
    const GameObject* w = m_spinWheel.get();
    return w ? Normalised(w->localRotation()) : 0.0f;
}

int SpinWheelPopup::IndexForAngle(const std::vector<SpinReward>& segments, float wheelAngle) {
    // The pointer reads half a turn away from the wheel's own zero: a wheel angle of 200 gives 20,
    // while 90 gives -90 and wraps to 270.
    float p = Normalised(wheelAngle) - 180.0f;
    if (p < 0) p += 360.0f;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Vec2 w = segments[i].m_winAngle;
        // A window from 340 to 20 has x > y and spans zero, so both 350 and 10 match it. Both ends
        // are inclusive, so on a shared edge the earlier segment wins.
        if (w.x > w.y ? (p >= w.x || p <= w.y) : (w.x <= p && p <= w.y)) return static_cast<int>(i);
    }
    return 0;
}

int SpinWheelPopup::GetIndexUnderPointer() const {
    return IndexForAngle(m_currencyRewards, WheelAngle());
}

// Normalising on each turn keeps the stored rotation from growing over a long spin.
void SpinWheelPopup::TurnWheel(float degrees) {
    if (GameObject* w = m_spinWheel.get())
        w->setLocalRotation(Normalised(w->localRotation() + degrees));
}

// ------------------------------------------------------------------ spinning

void SpinWheelPopup::BeginSpin() {
    m_canSpin = false;
    // ShowPrize uses this count to decide whether another spin may be offered.
    ++m_spinCount;
    FireTrigger(m_characterDisplay.get(), m_spinWheelAnimationTrigger);
    SetActive(m_spinButton, false);
    SetActive(m_paySpinButton, false);
    SetActive(m_rewardContainer, false);
    SetActive(m_spinAgainButton, false);
}

void SpinWheelPopup::Spin() {
    if (m_spinning) return;  // one turn at a time
    // Runs before the delay, so the buttons are hidden and m_canSpin is off while the wheel has
    // yet to move.
    BeginSpin();
    StartCoroutine(DelayedStart());
}

Routine SpinWheelPopup::DelayedStart() {
    // Real time matches the unscaled delta used in Update, so the game's time scale affects
    // neither the delay nor the turning.
    co_await Wait::RealSeconds(m_spinWheelDelay);
    StartTurning(m_initialSpeed);
}

// Reached after the delay for a button spin and at once for a flick. The sign of the speed gives
// the direction.
void SpinWheelPopup::StartTurning(float speed) {
    m_spinning = true;
    m_rewardsShown = false;
    // Forgets the previous prize without paying it, so it must have been banked by now, as
    // SpinAgainWithAd does.
    m_sReward = -1;
    m_speed = speed;
    m_maxSpeedTimer = world().random().range(m_maxSpeedDuration.x, m_maxSpeedDuration.y);
    // Dragging turns the wheel without updating m_lastIdx. Reading it again here avoids a tick for
    // a boundary that was crossed before the spin.
    m_lastIdx = GetIndexUnderPointer();
    SpinLoop(true);
}

void SpinWheelPopup::PayForSpin() {
    // m_canSpin goes off as soon as a spin is paid for, so a second press during the start delay
    // is not charged again.
    if (m_spinning || !m_canSpin) return;
    auto* inv = InventoryManager::InstanceIn(world());
    const int wallet = inv ? inv->GetQty(InventoryManager::CURRENCY) : 0;
    // A wallet equal to the cost is enough. A missing inventory is refused in the same way as too
    // few coins.
    if (!inv || wallet < m_cost) {
        PlaySound("ButtonNegative");
        return;
    }
    // m_spinning was checked above, so the Spin call that follows a payment cannot turn it down.
    inv->SetQty(InventoryManager::CURRENCY, wallet - m_cost);
    Spin();
}

void SpinWheelPopup::Update() {
    SetActive(m_closeButton, !m_spinning && !m_inputDown);
    if (m_spinning) {
        // The speed before friction is used for this frame's turn; slowing shows from the next
        // frame on.
        const float v = m_speed;
        if (m_maxSpeedTimer > 0) {
            m_maxSpeedTimer -= world().time().unscaledDeltaTime;
        } else {
            // Slowing depends on frames, not seconds: from 1024 with a friction of 0.9, the speed
            // falls to 10 or less on the 44th frame.
            m_speed *= m_friction;
            if (std::fabs(m_speed) <= 10.0f) {
                // The wheel is not turned on the stopping frame, so the prize is read from the
                // angle set by the frame before.
                m_speed = 0;
                FinishSpin();
                return;
            }
        }
        TurnWheel(v * world().time().unscaledDeltaTime);
        const int idx = GetIndexUnderPointer();
        // Gives at most one tick per frame, even if a fast wheel passes several boundaries in it.
        if (idx != m_lastIdx) {
            m_lastIdx = idx;
            PlaySound("GachaTick");
        }
        return;
    }
    // A flick is accepted only while no spin has been started and the menu's m_canClose is set.
    if (m_canSpin && m_canClose) Flick();
}

// Called on idle frames. While the press is held, the wheel is dragged and its steps are recorded;
// the frame of the release decides whether they amount to a spin.
void SpinWheelPopup::Flick() {
    const Input& in = world().input();
    const GameObject* wheelObj = m_spinWheel.get();
    const UiRect* wheelRect = wheelObj ? wheelObj->GetComponent<UiRect>() : nullptr;
    if (!wheelRect) return;
    const UiBox box = wheelRect->screenBounds();
    const Vec2 c = box.centre();
    const float radius = box.width() * 0.5f;

    bool down = false;
    Vec2 q{0, 0};
    // The first touch still on the screen is used, and the mouse is consulted only when there is
    // none.
    for (const Touch& t : in.rawTouches())
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
            t.phase == TouchPhase::Stationary) {
            down = true;
            q = t.position;
            break;
        }
    if (!down && in.rawMouseButton()) {
        down = true;
        q = in.mousePosition();
    }
    if (down) {
        if (!m_inputDown) {
            // Only a press that starts on the wheel drags it.
            const Vec2 d{q.x - c.x, q.y - c.y};
            if (d.x * d.x + d.y * d.y > radius * radius) return;
            // Starting from the press point makes the first step 0, so the wheel does not jump to
            // the finger.
            m_lastPosition = q;
            m_touchAngles.clear();
        }
        // The wheel follows the finger; a step is the short way round.
        float step = AngleOf(q, c) - AngleOf(m_lastPosition, c);
        // Angles from atan2 jump at 180 degrees: moving from 179 to -179 gives -358, which becomes
        // 2.
        if (step > 180) step -= 360;
        if (step < -180) step += 360;
        m_touchAngles.insert(m_touchAngles.begin(), step);
        // The oldest steps fall off the end, so a release is judged by the last 15 frames of
        // dragging at most.
        if (m_touchAngles.size() > kMaxTouchAngles) m_touchAngles.resize(kMaxTouchAngles);
        TurnWheel(step);
        m_lastPosition = q;
        m_inputDown = true;
        return;
    }
    if (m_inputDown && !m_touchAngles.empty()) {
        float sum = 0;
        for (float a : m_touchAngles) sum += a;
        // A net movement of 10 degrees or less leaves the wheel where it was dragged, and the
        // player can try again.
        if (std::fabs(sum) > 10.0f) {
            m_touchAngles.clear();
            // A sum of 40 degrees gives 400, raised to the default minimum of 1024; 120 gives 1200
            // and is kept. copysign preserves the direction of the flick.
            float s = sum * 10.0f;
            if (std::fabs(s) < m_initialSpeed) s = std::copysign(m_initialSpeed, s);
            BeginSpin();
            StartTurning(s);
        }
    }
    m_inputDown = false;
}

void SpinWheelPopup::FinishSpin() {
    SpinLoop(false);
    const int idx = GetIndexUnderPointer();
    // IndexForAngle returns 0 even for an empty list, so the upper bound has to be checked before
    // indexing.
    if (idx < 0 || idx >= static_cast<int>(m_currencyRewards.size())) {
        m_spinning = false;
        return;
    }
    const SpinReward& r = m_currencyRewards[static_cast<std::size_t>(idx)];
    if (r.m_type == InventoryManager::CHARACTER_BOX) {
        CharacterManager* cm = CharacterManager::InstanceIn(world());
        if (cm && cm->GachaUnlockRandom()) {
            // Nothing is added to the inventory for a character; this flag carries the prize out
            // of the popup.
            cm->ToUnlockCharacter = true;
            PlaySound("gachaPrize");
            // Has to be set before the menu is popped, because TransitionOutComplete reads it to
            // choose what to show next.
            m_targetMenu = GAME_MENU::MAIN;
            PopOffMenu();
        }
    } else {
        ShowPrize(r);
        // Only notes which prize is due. Bank credits it when the player collects, closes or asks
        // for another spin.
        m_sReward = idx;
        m_rewardsShown = true;
    }
    m_spinning = false;
}

void SpinWheelPopup::ShowPrize(const SpinReward& r) {
    if (GameObject* at = m_rewardParticleSpawnPoint.get(); at && m_rewardParticle) {
        GameObject& fx = Instantiate(world(), *m_rewardParticle, at);
        // The effect's tweens are opened explicitly, once for each new instance.
        for (UiTweenToggle* t : fx.GetComponentsInChildren<UiTweenToggle>()) t->Open();
    }
    if (UiLabel* l = m_rewardQtyText.get())
        l->setText(UiContext::of(world()).localization().number(r.m_currentQty));
    SetActive(m_currencyIcon, r.m_type == InventoryManager::CURRENCY);
    SetActive(m_reviveIcon, r.m_type == InventoryManager::REVIVE);
    SetActive(m_headStartIcon, r.m_type == InventoryManager::HEADSTART);
    FireTrigger(m_characterDisplay.get(), m_rewardTrigger);
    FireTrigger(m_animator.get() ? &m_animator->gameObject() : nullptr, m_rewardContainerTrigger);
    SetActive(m_rewardContainer, true);
    auto* ads = AdManager::InstanceIn(world());
    // BeginSpin has already counted this spin, so the first one arrives here as 1 and the second
    // as 2, which ends the offer.
    SetActive(m_spinAgainButton, m_spinCount <= 1 && ads && ads->RewardedVideoReady);
    PlaySound("gachaPrize");
}

// ------------------------------------------------------------------ prizes and closing

void SpinWheelPopup::Bank() {
    if (m_sReward < 0 || m_sReward >= static_cast<int>(m_currencyRewards.size())) return;
    const SpinReward& r = m_currencyRewards[static_cast<std::size_t>(m_sReward)];
    if (auto* inv = InventoryManager::InstanceIn(world())) inv->AddQty(r.m_type, r.m_currentQty);
    // Clearing the index means a prize is credited once, even if Bank is reached again by another
    // route.
    m_sReward = -1;
}

void SpinWheelPopup::CollectReward() {
    // A second press finds m_sReward at -1 after Bank and does nothing.
    if (!m_rewardsShown || m_sReward < 0) return;
    Bank();
    PopOffMenu();
}

void SpinWheelPopup::SpinAgainWithAd() {
    auto* ads = AdManager::InstanceIn(world());
    if (!ads || !ads->RewardedVideoReady || m_spinning) return;
    // The prize on display is the player's whatever the video does.
    Bank();
    m_rewardsShown = false;
    SetActive(m_rewardContainer, false);
    SetActive(m_spinAgainButton, false);
    // The popup may be gone by the time the video pays, so the callback holds a Ref and does
    // nothing once it is empty.
    Ref<SpinWheelPopup> self(this);
    // The callback calls Spin directly, because the "Spin" action is blocked by m_canSpin after
    // the first spin.
    ads->ShowRewardedVideoButtonClicked(AD_PLACEMENT_ID, [self](int) {
        if (SpinWheelPopup* p = self.get()) p->Spin();
    });
}

void SpinWheelPopup::CloseMenu() {
    // Closes even before its transition in has completed.
    m_canClose = true;
    // The wheel may still be turning here, and its loop sound would otherwise wait for FinishSpin
    // to stop it.
    SpinLoop(false);
    GameMenu::CloseMenu();
}

void SpinWheelPopup::TransitionOutComplete() {
    MenuManager* mm = MenuManager::InstanceIn(world());
    // GAME_MENU::MAX stands for no target. In that case, or when the menu is not being popped, the
    // base class completes the transition.
    if (mm && m_poppingMenu && m_targetMenu != GAME_MENU::MAX) {
        const GAME_MENU target = m_targetMenu;
        m_targetMenu = GAME_MENU::MAX;
        mm->RemoveMenu(this);
        // The title is shown afresh rather than stacked on the one below.
        mm->ShowMenu(target, target != GAME_MENU::MAIN);
        return;
    }
    GameMenu::TransitionOutComplete();
}

bool SpinWheelPopup::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "Spin") {
        if (m_canSpin) Spin();
    } else if (action == "PayForSpin") {
        PayForSpin();
    } else if (action == "CollectReward") {
        CollectReward();
    } else if (action == "SpinAgainWithAd") {
        SpinAgainWithAd();
    } else if (action == "CloseWheel") {
        // Reports the action as handled but ignores it. m_sReward is still -1 while the wheel
        // turns, so closing now would bank nothing.
        if (m_spinning) return true;
        Bank();
        PopOffMenu();
    } else {
        return GameMenu::OnUiAction(action, source);
    }
    return true;
}

// ------------------------------------------------------------------ sound

void SpinWheelPopup::PlaySound(const char* sound) {
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        audio->PlaySound(sound, gameObject().position());
}

void SpinWheelPopup::SpinLoop(bool on) {
    MenuSoundPlayer* player = MenuSoundPlayer::On(m_spinSound.get());
    // Without a player on m_spinSound the wheel turns without its loop sound.
    if (!player) return;
    if (on)
        player->Play();
    else
        player->Stop();
}

}  // namespace cc
