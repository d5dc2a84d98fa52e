/*
 * Offers to carry on a run for a stored life or a rewarded video while a countdown runs. Both ways
 * set m_reviving, put the ball back through ReviveBall and close the menu; a press on Close or the
 * end of the countdown sets m_reviveClosed instead. TransitionOutComplete deals with the menu
 * stack first and only then tells the game manager about a declined offer. UpdateButtons runs from
 * Update, so the buttons follow the life count and the video's readiness.
 */
#include "ui/ReviveMenu.h"

#include "gameplay/CharacterBall.h"
#include "online/AdManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiButton.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"
#include "ui/PauseMenu.h"
#include "ui/TimerUI.h"

namespace cc {

void ReviveMenu::Fields(FieldList<ReviveMenu>& f) {
    AddMenuFields(f);
    f.add("ReviveHeartsButton", &ReviveMenu::ReviveHeartsButton)
        .add("AD_PLACEMENT_ID", &ReviveMenu::AD_PLACEMENT_ID)
        .add("m_adButton", &ReviveMenu::m_adButton)
        .add("m_watchedAd", &ReviveMenu::m_watchedAd)
        .add("m_reviveClosed", &ReviveMenu::m_reviveClosed)
        .add("m_reviving", &ReviveMenu::m_reviving)
        .add("m_closingAttempt", &ReviveMenu::m_closingAttempt)
        .add("m_timer", &ReviveMenu::m_timer)
        .add("m_declineButton", &ReviveMenu::m_declineButton);
}

CC_COMPONENT(ReviveMenu)

namespace {

int Lives(const World& w) {
    const auto* inv = InventoryManager::InstanceIn(w);
    return inv ? inv->GetQty(InventoryManager::REVIVE) : 0;
}

// Runs every frame through UpdateButtons, so the object is switched only when its state differs.
void Show(const Ref<UiButton>& button, bool on) {
    if (UiButton* b = button.get()) {
        b->interactable = on;
        if (b->gameObject().activeSelf() != on) b->gameObject().SetActive(on);
    }
}

// The revive itself: the run goes on with a fresh HUD and the ball in its last barrel.
void ReviveBall(World& w) {
    // MissionManager: Revive (counts the revive for missions), once the mission chain exists.
    MenuManager* menus = MenuManager::InstanceIn(w);
    if (menus) menus->ShowHud(false);
    if (auto* ball = CharacterBall::InstanceIn(w)) ball->Revive();
    // The revive sound plays with the ball's sounds; the game music starts again if it stopped.
    if (menus) menus->StartGameMusic();
}

}  // namespace

void ReviveMenu::Awake() {
    GameMenu::Awake();
    Ref<ReviveMenu> self(this);
    // Subscribed here rather than in OnEnable, which would add another callback at each showing.
    // The timer keeps the callback, so it holds a Ref and checks it in case the menu has gone.
    if (TimerUI* timer = m_timer.get())
        timer->onExpired.push_back([self] {
            if (ReviveMenu* m = self.get()) m->TimerExpired();
        });
    UpdateButtons();
}

void ReviveMenu::OnEnable() {
    m_reviving = false;
    m_closingAttempt = false;
    GameMenu::OnEnable();
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        audio->TransitionToSnapshot(GetRequirednapshot(), 0.3f);
}

void ReviveMenu::Start() {
    m_reviving = false;
    m_closingAttempt = false;
    AnimateIn();
}

void ReviveMenu::Update() {
    UpdateButtons();
}

// The video offer stays hidden once m_watchedAd is set, and OnEnable does not clear that flag.
// With no life left the built-in player's tag moves to the decline button.
void ReviveMenu::UpdateButtons() {
    const AdManager* ads = AdManager::InstanceIn(world());
    Show(m_adButton, ads && ads->RewardedVideoReady && !m_watchedAd);
    const bool hasLife = Lives(world()) > 0;
    Show(ReviveHeartsButton, hasLife);
    // Exactly one button carries the built-in player's tag.
    if (UiButton* decline = m_declineButton.get())
        decline->gameObject().setTag(hasLife ? "Untagged" : kAutoPlayTag);
}

std::string ReviveMenu::GetRequirednapshot() const {
    return PauseMenu::RequiredSnapshot(world());
}

void ReviveMenu::ReviveLives() {
    auto* inv = InventoryManager::InstanceIn(world());
    const int n = inv ? inv->GetQty(InventoryManager::REVIVE) : 0;
    // The life is taken before the ball is revived: 3 becomes 2. m_reviving is set first, so an
    // expiring countdown cannot turn this into a declined offer.
    if (n > 0) {
        m_reviving = true;
        inv->SetQty(InventoryManager::REVIVE, n - 1);
        world().counters().add(kRevivesByLife);
        ReviveBall(world());
        CloseMenu();
        return;
    }
    // Nothing to spend: the offer counts as declined and ends with the countdown.
    m_reviveClosed = true;
    m_reviving = false;
    if (m_closingAttempt) CloseMenu();
}

void ReviveMenu::ReviveAd() {
    m_reviving = true;
    AdManager* ads = AdManager::InstanceIn(world());
    if (!ads) return;
    Ref<ReviveMenu> self(this);
    // The reward may arrive after this call returns, so the callback checks that the menu still
    // exists.
    ads->ShowRewardedVideoButtonClicked(AD_PLACEMENT_ID, [self](int qty) {
        if (ReviveMenu* m = self.get()) m->RewardedVideoSuccess(qty);
    });
}

// The rewarded quantity is ignored: one video gives one revive.
void ReviveMenu::RewardedVideoSuccess(int) {
    m_reviving = true;
    m_watchedAd = true;
    world().counters().add(kRevivesByVideo);
    ReviveBall(world());
    CloseMenu();
}

// An expiry during a revive only leaves m_closingAttempt set, because a video's reward closes the
// menu itself; otherwise the offer counts as declined.
void ReviveMenu::TimerExpired() {
    m_closingAttempt = true;
    if (m_reviving) return;
    m_reviveClosed = true;
    CloseMenu();
}

void ReviveMenu::Close() {
    m_reviveClosed = true;
    CloseMenu();
}

void ReviveMenu::TransitionOutComplete() {
    MenuManager* mm = MenuManager::InstanceIn(world());
    if (mm) {
        if (m_poppingMenu) {
            mm->PopMenu(true);
        } else if (m_transitionToMenu == GAME_MENU::MAX) {
            mm->RemoveMenu(this);
        } else {
            // The target is copied and reset before the next menu is shown, so it cannot steer a
            // later closing of this one.
            const GAME_MENU next = m_transitionToMenu;
            m_transitionToMenu = GAME_MENU::MAX;
            mm->ShowMenu(next, m_pushingMenu);
            if (m_pushingMenu) gameObject().SetActive(false);
        }
    }
    if (m_reviveClosed)
        if (auto* gm = GameManager::InstanceIn(world())) gm->ReviveClosed();
}

bool ReviveMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "ReviveLives") {
        ReviveLives();
    } else if (action == "ReviveAd") {
        ReviveAd();
    } else if (action == "Close") {
        Close();
    } else {
        return GameMenu::OnUiAction(action, source);
    }
    return true;
}

}  // namespace cc
