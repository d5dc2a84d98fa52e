// ResultsMenu: the settlement of the run, the resumable presentation and the buttons.
#include "ui/ResultsMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiTweenToggle.h"
#include "progression/InventoryManager.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"
#include "ui/WidgetText.h"
#include "ui/XPBar.h"

namespace cc {

// The progress of the settlement and the presentation is registered next to the settings;
// sequenceRunning_ and heldLastFrame_ are not, as OnEnable sets both afresh.
void ResultsMenu::Fields(FieldList<ResultsMenu>& f) {
    AddMenuFields(f);
    f.add("m_levelsResults", &ResultsMenu::m_levelsResults)
        .add("AD_PLACEMENT_ID", &ResultsMenu::AD_PLACEMENT_ID)
        .add("m_extraCoinsMod", &ResultsMenu::m_extraCoinsMod)
        .add("m_extraCoinsClamp", &ResultsMenu::m_extraCoinsClamp)
        .add("m_stepSeconds", &ResultsMenu::m_stepSeconds)
        .add("Title", &ResultsMenu::Title)
        .add("ScoreText", &ResultsMenu::ScoreText)
        .add("BestText", &ResultsMenu::BestText)
        .add("CoinsText", &ResultsMenu::CoinsText)
        .add("MissionText", &ResultsMenu::MissionText)
        .add("MissionPanel", &ResultsMenu::MissionPanel)
        .add("NewBestTitle", &ResultsMenu::NewBestTitle)
        .add("NewBestAnimator", &ResultsMenu::NewBestAnimator)
        .add("DoubleIcon", &ResultsMenu::DoubleIcon)
        .add("DoubleAnimator", &ResultsMenu::DoubleAnimator)
        .add("ButtonContainer", &ResultsMenu::ButtonContainer)
        .add("AdButton", &ResultsMenu::AdButton)
        .add("m_retryButton", &ResultsMenu::m_retryButton)
        .add("m_nextButton", &ResultsMenu::m_nextButton)
        .add("m_endlessButton", &ResultsMenu::m_endlessButton)
        .add("completeSFX", &ResultsMenu::completeSFX)
        .add("levelCompleteSFX", &ResultsMenu::levelCompleteSFX)
        .add("failedSFX", &ResultsMenu::failedSFX)
        .add("m_homeButton", &ResultsMenu::m_homeButton)
        .add("m_skipButton", &ResultsMenu::m_skipButton)
        .add("m_xpBar", &ResultsMenu::m_xpBar)
        .add("m_scoreTarget", &ResultsMenu::m_scoreTarget)
        .add("m_bonusCoins", &ResultsMenu::m_bonusCoins)
        .add("m_runCoins", &ResultsMenu::m_runCoins)
        .add("m_bankedCoins", &ResultsMenu::m_bankedCoins)
        .add("m_xpGranted", &ResultsMenu::m_xpGranted)
        .add("m_missionCoins", &ResultsMenu::m_missionCoins)
        .add("m_settled", &ResultsMenu::m_settled)
        .add("m_watchedAd", &ResultsMenu::m_watchedAd)
        .add("m_skipAnim", &ResultsMenu::m_skipAnim)
        .add("m_stage", &ResultsMenu::m_stage)
        .add("m_shownScore", &ResultsMenu::m_shownScore)
        .add("m_shownCoins", &ResultsMenu::m_shownCoins)
        .add("m_shownMission", &ResultsMenu::m_shownMission);
}

CC_COMPONENT(ResultsMenu)

namespace {
void Show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}
void ShowButton(const Ref<UiButton>& b, bool on) {
    if (UiButton* button = b.get()) button->gameObject().SetActive(on);
}
void Play(const Component& at, const char* sound) {
    if (MenuAudio* audio = MenuAudio::InstanceIn(at.world()))
        audio->PlaySound(sound, at.gameObject().position());
}
}  // namespace

// The product is truncated before it is clamped. With mod 0.35 and limits 5 to 300, a score of 10
// gives 3, raised to 5; 200 gives 70; 1000 gives 350, cut to 300. A lower limit above the upper
// one wins, because std::clamp is undefined when its bounds are crossed.
int ResultsMenu::BonusCoins(float score, float mod, Vec2 clamp) {
    const int raw = static_cast<int>(score * mod);
    const int lo = static_cast<int>(clamp.x), hi = static_cast<int>(clamp.y);
    return std::clamp(raw, lo, std::max(lo, hi));
}

// A long count-up takes about twenty steps: 1000 goes up by 50, while 410 goes up by 20 and needs
// a 21st, shorter step. Totals under 20 would truncate to 0 and never finish, so they count by 1.
int ResultsMenu::CountStep(int total) {
    return std::max(1, static_cast<int>(static_cast<float>(total) * 0.05f));
}

// False on the endless screen whatever the game manager says, so the choice of buttons and the
// level's experience can rest on this one test.
bool ResultsMenu::LevelCompleted() const {
    const GameManager* gm = GameManager::InstanceIn(world());
    return m_levelsResults && gm && gm->IsLevelComplete();
}

// ------------------------------------------------------------------ settlement

void ResultsMenu::Start() {
    // Here, not at creation: the experience bar below has read the stored experience by now.
    Settle();
    ShowTexts();
}

// Two flags guard the payment: m_settled stops this menu from settling twice, m_runBanked stops a
// second results screen from paying the same run. Each is set before the work it guards. The
// amounts are stored here; Sequence only shows them.
void ResultsMenu::Settle() {
    if (m_settled) return;
    m_settled = true;
    GameManager* gm = GameManager::InstanceIn(world());
    const bool completed = LevelCompleted();

    Show(NewBestTitle, false);
    Show(DoubleIcon, false);
    Show(ButtonContainer, false);
    Show(MissionPanel, false);
    Show(AdButton, false);
    // An endless result shows only Retry of these three. A failed level shows Retry and Endless, a
    // completed one Next and Endless, and the completed final level Endless alone.
    ShowButton(m_retryButton, !completed);
    ShowButton(m_nextButton, completed && !IsFinalLevel());
    ShowButton(m_endlessButton, m_levelsResults);
    // After the last level the way on is endless play: the button a player must press then.
    if (UiButton* endless = m_endlessButton.get())
        endless->gameObject().setTag(completed && IsFinalLevel() ? "AutoPlayPress" : "Untagged");

    if (UiLabel* title = Title.get()) {
        const int number = LevelNumber();
        if (!m_levelsResults)
            title->setTerm("TITLE_SCORE");
        else if (number > 0)
            title->setTerm(completed ? "LEVEL_COMPLETE" : "LEVEL_FAILED", {std::to_string(number)});
        else
            title->setTerm(completed ? "RESULTS_LEVEL_COMPLETE" : "RESULTS_LEVEL_FAILED");
    }

    m_scoreTarget = gm ? static_cast<int>(gm->CurrentScore()) : 0;
    m_runCoins = gm ? gm->Coins : 0;
    m_shownScore = 0;
    m_shownCoins = m_runCoins;
    // A run is paid once, however many results screens it opens.
    if (!gm || gm->m_runBanked) return;
    gm->m_runBanked = true;

    // With the default settings, 100 coins and a score of 1000 give a bonus of 300, so (100 + 300)
    // x 2 = 800 reach the wallet. The bonus is taken from the truncated score.
    m_bonusCoins =
        BonusCoins(static_cast<float>(m_scoreTarget), m_extraCoinsMod, m_extraCoinsClamp);
    m_bankedCoins = (m_runCoins + m_bonusCoins) * 2;
    gm->Coins = m_bankedCoins;  // the purse, now in the wallet
    if (m_bankedCoins > 0)
        GameManager::SetWalletCount(GameManager::GetWalletCount() + m_bankedCoins);

    // Uses the score with its fraction, unlike the bonus above, and truncates the score and level
    // parts separately. With XPPerScore 0.5 and a score of 101, 50 is granted; XPForLevel 20,
    // XPPerLevel 2.5 and level index 3 add 27 (from 27.5), 77 in all.
    m_xpGranted = static_cast<int>(gm->CurrentScore() * gm->XPPerScore);
    if (completed)
        m_xpGranted +=
            static_cast<int>(gm->XPForLevel + gm->XPPerLevel * static_cast<float>(LevelIndex()));
    // The inventory is paid directly only when there is no bar; paying through both would grant
    // the experience twice.
    if (XPBar* bar = m_xpBar.get())
        bar->GiveXP(m_xpGranted, false);  // stored now, counted in its step
    else if (auto* inv = InventoryManager::InstanceIn(world()); inv && m_xpGranted != 0)
        inv->AddQty(InventoryManager::XP, m_xpGranted);

    // Kept apart from m_bankedCoins, so a mission reward is neither doubled nor tripled.
    if (!m_levelsResults) m_missionCoins = PayMissionReward();
}

// Tripling adds twice the banked amount: 800 becomes 2400, with 1600 more in the wallet.
// m_watchedAd makes a second call do nothing.
void ResultsMenu::RewardedVideoSuccess(int /*qty*/) {
    if (m_watchedAd) return;
    m_watchedAd = true;
    const int extra = m_bankedCoins * 2;
    m_bankedCoins += extra;
    if (GameManager* gm = GameManager::InstanceIn(world())) gm->Coins = m_bankedCoins;
    if (extra > 0) GameManager::SetWalletCount(GameManager::GetWalletCount() + extra);
    if (m_stage > DOUBLE) m_shownCoins = m_bankedCoins;
    Play(*this, "gachaPrize");
}

// ------------------------------------------------------------------ presentation

void ResultsMenu::OnEnable() {
    sequenceRunning_ = false;  // a routine of this menu ended when it was disabled
    heldLastFrame_ = true;     // the press that opened nothing here is not a skip
    GameMenu::OnEnable();
    // Shown again after its transition in had completed: no new transition, so carry on here.
    if (m_canClose && m_animatedIn && m_stage < DONE && !sequenceRunning_)
        StartCoroutine(Sequence());
}

// The usual start of the presentation. The sequenceRunning_ test here and in OnEnable keeps two
// routines from counting the same values, and DONE keeps a finished presentation from playing
// again.
void ResultsMenu::TransitionInComplete() {
    GameMenu::TransitionInComplete();
    if (!sequenceRunning_ && m_stage < DONE) StartCoroutine(Sequence());
}

// Each step tests m_stage first and moves it on only at its end. A routine cut off by hiding the
// menu therefore resumes at the unfinished step: the count loops carry on from the shown value,
// while the steps without a loop play again from their start. m_skipAnim shortens the count-ups
// only; the fixed waits still run. Nothing here clears it, so one press covers the later count-ups
// as well.
Routine ResultsMenu::Sequence() {
    sequenceRunning_ = true;
    if (m_stage == SCORE) {
        const Ref<GameObject>& sfx =
            m_levelsResults ? (LevelCompleted() ? levelCompleteSFX : failedSFX) : completeSFX;
        if (MenuSoundPlayer* player = MenuSoundPlayer::On(sfx.get())) player->Play();
        const int step = CountStep(m_scoreTarget);
        while (m_shownScore < m_scoreTarget) {
            if (m_skipAnim) {
                m_shownScore = m_scoreTarget;
                break;
            }
            m_shownScore = std::min(m_scoreTarget, m_shownScore + step);
            Play(*this, "xpIncrement");
            co_await Wait::Seconds(m_stepSeconds);
        }
        m_stage = NEW_BEST;
    }
    if (m_stage == NEW_BEST) {
        const GameManager* gm = GameManager::InstanceIn(world());
        if (gm && gm->NewBestScore()) {
            co_await Wait::Seconds(0.2f);
            Show(NewBestTitle, true);
            if (UiTweenToggle* badge = NewBestAnimator.get()) {
                badge->Open();
                Play(*this, "MissionNew");
                co_await Wait::Seconds(0.2f);
            }
        }
        m_stage = BONUS;
    }
    if (m_stage == BONUS) {
        // Counts to the sum before doubling: 100 coins and a bonus of 300 count from 100 to 400 in
        // 15 steps of 20.
        const int target = m_runCoins + m_bonusCoins;
        const int step = CountStep(target);
        while (m_shownCoins < target) {
            if (m_skipAnim) {
                m_shownCoins = target;
                break;
            }
            m_shownCoins = std::min(target, m_shownCoins + step);
            Play(*this, "CoinIncrement");
            co_await Wait::Seconds(m_stepSeconds);
        }
        m_stage = DOUBLE;
    }
    if (m_stage == DOUBLE) {
        co_await Wait::Seconds(0.2f);
        Show(DoubleIcon, true);
        if (UiTweenToggle* pop = DoubleAnimator.get()) pop->Open();
        // The doubling is a jump, not a count: 400 becomes 800 at once. m_bankedCoins is read at
        // this moment, so coins tripled earlier are included.
        m_shownCoins = m_bankedCoins;
        Play(*this, "gachaPrize");
        co_await Wait::Seconds(0.2f);
        m_stage = XP;
    }
    if (m_stage == XP) {
        if (XPBar* bar = m_xpBar.get()) {
            bar->StartCounting();
            // The bar counts by itself; this loop only waits for it and passes a skip on. m_xpBar
            // is looked up again after each wait, as the bar may be gone by then.
            while (m_xpBar && m_xpBar->IsAnimating()) {
                if (m_skipAnim) m_xpBar->FinishCounting();
                co_await Wait::Frame();
            }
        }
        m_stage = MISSION;
    }
    if (m_stage == MISSION) {
        if (m_missionCoins > 0) {
            co_await Wait::Seconds(0.25f);
            Show(MissionPanel, true);
            const int step = CountStep(m_missionCoins);
            // A skip is taken inside the step here, so the last amount still gets its sound and
            // one wait.
            while (m_shownMission < m_missionCoins) {
                m_shownMission =
                    m_skipAnim ? m_missionCoins : std::min(m_missionCoins, m_shownMission + step);
                Play(*this, "CoinIncrement");
                co_await Wait::Seconds(m_stepSeconds);
            }
        }
        m_stage = BUTTONS;
    }
    Show(ButtonContainer, true);
    if (UiButton* skip = m_skipButton.get()) skip->interactable = false;
    m_stage = DONE;
    sequenceRunning_ = false;
}

void ResultsMenu::Update() {
    // A new press anywhere (on the interface or not) finishes the count-ups.
    const Input& in = world().input();
    // The mouse button is a state, not an event, so a press is the change from up to down since
    // the last frame; touches already report their start through the phase. heldLastFrame_ is
    // updated after this test, or no mouse press would be seen.
    bool pressed = in.rawMouseButton() && !heldLastFrame_;
    for (const Touch& t : in.rawTouches())
        if (t.phase == TouchPhase::Began) pressed = true;
    heldLastFrame_ = in.rawMouseButton();
    if (pressed) m_skipAnim = true;

    Show(AdButton, m_settled && !m_watchedAd && m_bankedCoins > 0 && RewardedVideoReady());
    ShowTexts();
}

// Redraws from the shown values each frame, so Sequence only has to change numbers. Start calls it
// as well, so that the labels are filled right after the settlement.
void ResultsMenu::ShowTexts() {
    World& w = world();
    if (UiLabel* score = ScoreText.get()) score->setText(WidgetText::Number(w, m_shownScore));
    if (UiLabel* coins = CoinsText.get()) coins->setText(WidgetText::Number(w, m_shownCoins));
    if (UiLabel* mission = MissionText.get())
        mission->setText("+" + WidgetText::Number(w, m_shownMission));
    if (UiLabel* best = BestText.get()) {
        auto* stats = StatisticManager::InstanceIn(w);
        const float stored = stats ? stats->GetFloat(StatisticManager::BEST_DISTANCE, 0.f)
                                   : w.prefs().GetFloat(GameManager::kBestDistanceKey, 0.f);
        best->setTerm("RESULTS_BEST", {WidgetText::Number(w, stored)});
    }
}

// ------------------------------------------------------------------ buttons

void ResultsMenu::Disable(UiButton* b) {
    if (b) b->interactable = false;
}

bool ResultsMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "Retry")
        RetryPressed();
    else if (action == "NextLevel")
        NextLevelPressed();
    else if (action == "Endless")
        GoToEndlessModePressed();
    else if (action == "Home")
        ClaimPressed();
    else if (action == "TripleWithAd")
        TripleWithAd();
    else if (action == "Skip")
        m_skipAnim = true;
    else
        return GameMenu::OnUiAction(action, source);
    return true;
}

// Turns a general retry into the way on once the level is completed: the next level, or endless
// play after the last. It goes through the same handlers as the buttons, so their one-press guard
// applies too.
void ResultsMenu::RetryButtonPressed() {
    if (LevelCompleted()) {
        IsFinalLevel() ? GoToEndlessModePressed() : NextLevelPressed();
        return;
    }
    RetryPressed();
}

// The button's interactable flag is the guard against a second press: it is checked, then cleared
// before the game manager is called. With no button assigned the check passes. The next three
// handlers use the same guard.
void ResultsMenu::RetryPressed() {
    UiButton* b = m_retryButton.get();
    if (b && !b->interactable) return;
    Disable(b);
    if (GameManager* gm = GameManager::InstanceIn(world())) gm->RestartGame();
}

void ResultsMenu::NextLevelPressed() {
    UiButton* b = m_nextButton.get();
    if (b && !b->interactable) return;
    Disable(b);
    if (GameManager* gm = GameManager::InstanceIn(world())) gm->NextLevel();
}

void ResultsMenu::GoToEndlessModePressed() {
    UiButton* b = m_endlessButton.get();
    if (b && !b->interactable) return;
    Disable(b);
    if (GameManager* gm = GameManager::InstanceIn(world())) gm->JumpToEndless();
}

void ResultsMenu::ClaimPressed() {
    UiButton* b = m_homeButton.get();
    if (b && !b->interactable) return;
    Disable(b);
    GameManager* gm = GameManager::InstanceIn(world());
    if (!gm) return;
    // With no title menu to return to, the next run starts, as it would with no results menu.
    const MenuManager* menus = MenuManager::InstanceIn(world());
    if (menus && menus->MenuTemplate(GAME_MENU::MAIN))
        gm->ShowMainMenu();
    else
        gm->RestartGame();
}

void ResultsMenu::TripleWithAd() {
    if (m_watchedAd || !RewardedVideoReady()) return;
    ShowRewardedVideo();
}

}  // namespace cc
