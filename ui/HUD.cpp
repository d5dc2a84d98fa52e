/*
 * Runs the in-run display: a timed start sequence that launches the ball, reactions that other
 * code calls, and an Update that polls Escape, the coin panel's timer and the level progress.
 * Awake must run before the first Update, since it measures the bar's full height and then empties
 * it. The coin panel is driven by a flag and a timer together: Pulse sets the timer, and Update
 * closes the panel when it runs out. Pausing hides the HUD and stops game time.
 */
#include "ui/HUD.h"

#include <algorithm>

#include "gameplay/CharacterBall.h"
#include "gameplay/MoveTo.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiTweenToggle.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "ui/HeadStartButton.h"
#include "ui/MenuManager.h"
#include "ui/MissionFeed.h"
#include "ui/MissionUI.h"

namespace cc {

void HUD::Fields(FieldList<HUD>& f) {
    // The base menu's fields are registered through the template so that they bind to HUD and come
    // before its own.
    AddMenuFields(f);
    f.add("DistanceAnimator", &HUD::DistanceAnimator)
        .add("DistancePulseTrigger", &HUD::DistancePulseTrigger)
        .add("CoinDestination", &HUD::CoinDestination)
        .add("CoinTween", &HUD::CoinTween)
        .add("CoinHUDAnimator", &HUD::CoinHUDAnimator)
        .add("CoinPulseTrigger", &HUD::CoinPulseTrigger)
        .add("CoinHUDTextAnimator", &HUD::CoinHUDTextAnimator)
        .add("CoinTextPulseTrigger", &HUD::CoinTextPulseTrigger)
        .add("MissionToast", &HUD::MissionToast)
        .add("m_progressBar", &HUD::m_progressBar)
        .add("m_startingHeight", &HUD::m_startingHeight)
        .add("m_progressRect", &HUD::m_progressRect)
        .add("m_coinsUIOpen", &HUD::m_coinsUIOpen)
        .add("m_coinsUITimer", &HUD::m_coinsUITimer)
        .add("m_tapObject", &HUD::m_tapObject)
        .add("m_headStartObject", &HUD::m_headStartObject);
}

CC_COMPONENT(HUD)

namespace {

void Trigger(const Ref<Animator>& anim, const std::string& trigger) {
    if (Animator* a = anim.get(); a && !trigger.empty()) a->SetTrigger(trigger);
}

}  // namespace

void HUD::Awake() {
    GameMenu::Awake();
    // This object and the tap hint stay hidden until StartCountDown reaches them, 1.75 s after the
    // sequence starts.
    if (GameObject* head = m_headStartObject.get()) head->SetActive(false);
    if (GameObject* tap = m_tapObject.get()) tap->SetActive(false);
    // The mission notice needs a mission chain to show.
    if (MissionUI* toast = MissionToast.get())
        toast->gameObject().SetActive(MissionFeed::InstanceIn(world()) != nullptr);
    if (UiSprite* bar = m_progressBar.get())
        m_progressRect = bar->gameObject().GetComponent<UiRect>();
    if (UiRect* rect = m_progressRect.get()) {
        // The authored height is the bar's full length, so it has to be read before the next line
        // sets it to 0.
        m_startingHeight = rect->sizeDelta.y;
        rect->sizeDelta.y = 0;
    } else {
        m_startingHeight = 100;
    }
}

// ------------------------------------------------------------------ the start of a run

void HUD::StartSequence() {
    // The sequence runs on the menu manager so that a pause (which hides the HUD) only holds it.
    Component* owner = MenuManager::InstanceIn(world());
    if (!owner) owner = this;
    // Ends the sequence of an earlier call first, so that two countdowns do not both launch the
    // ball.
    owner->StopCoroutine(m_sequence);
    m_sequence = owner->StartCoroutine(StartCountDown(Ref<HUD>(this)));
}

// Static, with the HUD passed as a Ref, because the routine can outlive the HUD when the menu
// manager owns it. The HUD may be destroyed during either wait, so the Ref is tested again after
// each one before it is used.
Routine HUD::StartCountDown(Ref<HUD> hud) {
    co_await Wait::Seconds(0.75f);
    if (!hud) co_return;
    hud->AnimateCountDown();
    co_await Wait::Seconds(1);
    if (!hud) co_return;
    if (GameObject* tap = hud->m_tapObject.get()) {
        // The hint only invites the first tap: none once the player has fired.
        const GameManager* gm = GameManager::InstanceIn(hud->world());
        tap->SetActive(!(gm && gm->m_firedBarrel));
    }
    if (GameObject* head = hud->m_headStartObject.get()) head->SetActive(true);
    co_await Wait::Frame();
}

void HUD::AnimateCountDown() {
    if (CharacterBall* ball = CharacterBall::InstanceIn(world())) ball->StartLevel();
}

void HUD::Play() {
    GameObject* head = m_headStartObject.get();
    if (auto* button = head ? head->GetComponent<HeadStartButton>() : nullptr) button->Show();
}

void HUD::HideTap() {
    if (GameObject* tap = m_tapObject.get()) tap->SetActive(false);
}

// ------------------------------------------------------------------ reactions

void HUD::OpenCoinsUI() {
    UiTweenToggle* tween = CoinTween.get();
    // Toggle takes no direction, so m_coinsUIOpen decides whether a call is due. Without this test
    // a second coin would slide the open panel shut. CloseCoinsUI mirrors it.
    if (!tween || m_coinsUIOpen) return;
    m_coinsUIOpen = true;
    tween->Toggle();
}

void HUD::CloseCoinsUI() {
    UiTweenToggle* tween = CoinTween.get();
    if (!tween || !m_coinsUIOpen) return;
    m_coinsUIOpen = false;
    tween->Toggle();
}

void HUD::Pulse() {
    Trigger(CoinHUDAnimator, CoinPulseTrigger);
    Trigger(CoinHUDTextAnimator, CoinTextPulseTrigger);
    // Each pulse restarts the 3 seconds, so the panel closes 3 s after the last coin: pulses at 0
    // s and 2 s close it at 5 s.
    m_coinsUITimer = 3;
}

void HUD::ApexReached() {
    Trigger(DistanceAnimator, DistancePulseTrigger);
}

void HUD::PlayMissionComplete() {
    if (MissionUI* toast = MissionToast.get()) toast->PlayComplete();
}

void HUD::PauseGame() {
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    // A dead ball blocks pausing from the button and from Escape alike; having no ball at all does
    // not.
    if (ball && ball->IsDead()) return;
    MenuManager* mm = MenuManager::InstanceIn(world());
    if (!mm) return;
    gameObject().SetActive(false);
    // With no pause menu to resume from, the run goes on.
    if (!mm->ShowMenu(GAME_MENU::PAUSE, false)) {
        gameObject().SetActive(true);
        return;
    }
    // Time stops only once the pause menu has opened. Stopping it earlier would leave the run
    // frozen on the failure path above, which does not restore the scale.
    world().time().timeScale = 0;
}

void HUD::ReleasePooled() {
    ParticleManager* pm = ParticleManager::InstanceIn(world());
    if (!pm) return;
    // Children are destroyed along with their parent, so each coin is moved under the particle
    // manager and switched off to outlast the HUD. Without a particle manager the coins stay where
    // they are.
    for (MoveTo* coin : gameObject().GetComponentsInChildren<MoveTo>(true)) {
        coin->gameObject().SetParent(&pm->gameObject());
        coin->gameObject().SetActive(false);
    }
}

bool HUD::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "Pause") {
        PauseGame();
        return true;
    }
    // Other actions go to the base class, so the common menu actions still work from buttons below
    // the HUD.
    return GameMenu::OnUiAction(action, source);
}

// ------------------------------------------------------------------ each frame

float HUD::ProgressFill(float highestPoint, float levelHeight, float last) {
    // Also guards the division. Otherwise a highest point of 150 in a level of 600 gives 0.25, 700
    // gives 1, and a point below 0 gives 0.
    if (levelHeight <= 0) return last;
    return std::clamp(highestPoint / levelHeight, 0.f, 1.f);
}

void HUD::Update() {
    // Escape pauses, as the pause button does.
    if (world().input().GetKeyDown(Key::Escape)) {
        PauseGame();
        return;
    }
    if (m_coinsUITimer > 0) {
        m_coinsUITimer -= world().time().deltaTime;
        if (m_coinsUITimer <= 0) CloseCoinsUI();
    }
    UiSprite* bar = m_progressBar.get();
    if (!bar) return;
    const GameManager* gm = GameManager::InstanceIn(world());
    const bool levels = gm && !gm->IsEndlessMode();
    // The bar's parent is switched, so whatever else sits under it shows and hides too. Without a
    // GameManager levels is false, and the return below also keeps gm from being used while null.
    if (GameObject* parent = bar->gameObject().parent(); parent && parent->activeSelf() != levels)
        parent->SetActive(levels);
    if (!levels) return;
    m_progressFill = ProgressFill(gm->HighestPoint(), gm->LevelHeight(), m_progressFill);
    // With a full height of 200 and a fill of 0.25 the bar is 50 high.
    if (UiRect* rect = m_progressRect.get()) rect->sizeDelta.y = m_startingHeight * m_progressFill;
}

}  // namespace cc
