// GameManager: the run flow. Reset of the world, the play routine that makes each run's ball,
// the revive decision, the end-of-run bookkeeping and the results routine.
#include <algorithm>

#include "audio/AudioManager.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/PowerupManager.h"
#include "online/AdManager.h"
#include "online/PlatformManager.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progression/MissionManager.h"
#include "progression/StatisticManager.h"
#include "run/BackgroundSystem.h"
#include "run/CacheDepot.h"
#include "run/Challenge.h"
#include "run/ChallengeSystem.h"
#include "run/DistanceMarkerManager.h"
#include "run/FadeManager.h"
#include "run/FollowBall.h"
#include "run/LevelManager.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "run/RunStats.h"
#include "ui/GameMenu.h"
#include "ui/HUD.h"
#include "ui/MenuManager.h"

namespace cc {

namespace {

// What the loading screen waits for: every manager that makes its copies ahead of play (chunk
// pads, effects, backdrop strips) reports its preparation complete.
bool PreparationDone(const GameManager& gm) {
    const World& w = gm.world();
    if (gm.loadingPercentage < 1) return false;
    if (const auto* spawner = ChallengeSystem::InstanceIn(w);
        spawner && spawner->loadingPercentage < 1)
        return false;
    if (const auto* effects = ParticleManager::InstanceIn(w);
        effects && effects->loadingPercentage < 1)
        return false;
    return true;
}

// Without the title flow the first run starts as soon as everything is prepared (at once when
// it already is), so play itself never makes copies.
Routine StartWhenPrepared(GameManager& gm) {
    while (!gm.IsPrepared()) co_await Wait::Frame();
    gm.PlayGame();
}

}  // namespace

void GameManager::Start() {
    MonoSingleton::Start();
    world().time().targetFrameRate = 60;
    Reset();
    // AutoRestart (a scene loaded without the title flow, as tests do): runs start by
    // themselves. Otherwise the title menu opens and its play button starts the run.
    MenuManager* menus = MenuManager::InstanceIn(world());
    if (menus && !AutoRestart) menus->ShowMenu(GAME_MENU::MAIN, false);
    StartCoroutine(CacheBackdropsRoutine());
    if (AutoRestart) StartCoroutine(StartWhenPrepared(*this));
}

bool GameManager::IsPrepared() const {
    return PreparationDone(*this);
}

bool GameManager::HasTitleMenu() const {
    const MenuManager* menus = MenuManager::InstanceIn(world());
    return !AutoRestart && menus && menus->MenuTemplate(GAME_MENU::MAIN);
}

// ------------------------------------------------------------------ mode

bool GameManager::IsEndlessMode() const {
    return LevelManager::IsEndlessModeIn(world());
}

bool GameManager::IsEndlessModeIn(const World& w) {
    return LevelManager::IsEndlessModeIn(w);
}

bool GameManager::HasLevelTop() const {
    const LevelManager* lm = LevelManager::InstanceIn(world());
    return lm && !lm->IsEndlessMode() && lm->m_level;
}

float GameManager::LevelHeight() const {
    const LevelManager* lm = LevelManager::InstanceIn(world());
    return lm ? lm->LevelHeight() : 0.f;
}

// ------------------------------------------------------------------ starting a run

void GameManager::PlayGame() {
    StartCoroutine(PlayRoutine());
}

void GameManager::RestartGame() {
    // The play routine rebuilds the level from scratch.
    if (auto* lm = LevelManager::InstanceIn(world()); lm && !lm->IsEndlessMode())
        lm->PlayLevel(lm->LevelToLoad, lm->LevelNumber);
    StartCoroutine(PlayRoutine());
}

void GameManager::NextLevel() {
    if (auto* lm = LevelManager::InstanceIn(world()); lm && lm->IsPinned()) {
        RestartGame();  // a level chosen from outside is followed by itself
        return;
    }
    if (auto* lm = LevelManager::InstanceIn(world()); lm && !lm->IsEndlessMode()) {
        // A gift node is not played: the next playable entry is (gifts wait on the map).
        int next = lm->LevelToLoad + 1;
        while (next < lm->EntryCount() &&
               lm->LevelPrefabNames[static_cast<size_t>(next)].IsGift())
            ++next;
        // A gift node next: its gift waits on the level map, which opens instead.
        const MenuManager* menus = MenuManager::InstanceIn(world());
        if (next != lm->LevelToLoad + 1 && menus && menus->MenuTemplate(GAME_MENU::LEVELS)) {
            StartCoroutine(MainMenuRoutine(GAME_MENU::LEVELS));
            return;
        }
        if (next >= lm->EntryCount()) {
            JumpToEndless();
            return;
        }
        lm->PlayLevel(next, lm->LevelNumberOf(next));
    }
    StartCoroutine(PlayRoutine());
}

void GameManager::JumpToEndless() {
    if (auto* missions = MissionManager::InstanceIn(world())) missions->ClearObjective();
    if (auto* lm = LevelManager::InstanceIn(world())) lm->SetEndless();
    RestartGame();
}

void GameManager::ShowMainMenu() {
    StartCoroutine(MainMenuRoutine());
}

void GameManager::ShowCharacterMenu() {
    if (auto* menus = MenuManager::InstanceIn(world()))
        menus->ShowMenu(GAME_MENU::CHARACTERS, false);
}

void GameManager::Reset() {
    m_highestPos = 0;
    Coins = 0;
    m_runBanked = false;
    m_reviveCount = 0;
    m_predictionDistance = 1;
    m_levelOffset = {0, 0, 0};
    m_isLevelComplete = false;
    m_startedGame = false;
    m_firedBarrel = false;
    m_levelFinished = false;
    m_lastScoreSaved = 0;
    m_score = 0;
    m_timeRemainingForMultiplier = 0;
    m_isPlaying = true;
    m_multiplierSegment = 0;
    m_currentMultiplier = 1;

    if (GameObject* fireworks = CelebrationFireworks.get()) fireworks->SetActive(false);
    if (auto* depot = CacheDepot::InstanceIn(world())) {
        depot->gameObject().setPosition({0, 0, 0});
        depot->DisableAll("Challenge");
    }
    gameObject().setPosition({0, 0, 0});
    if (Challenge* start = m_startChallenge.get()) start->gameObject().SetActive(false);
    if (auto* spawner = ChallengeSystem::InstanceIn(world())) {
        spawner->gameObject().SetActive(false);
        spawner->gameObject().SetActive(true);
        spawner->setEnabled(true);
    }
    if (auto* markers = DistanceMarkerManager::InstanceIn(world())) {
        markers->setEnabled(false);
        markers->setEnabled(true);
    }
    if (auto* powerups = PowerupManager::InstanceIn(world())) {
        powerups->setEnabled(false);
        powerups->setEnabled(true);
    }
    if (auto* follow = FollowBall::InstanceIn(world())) follow->Reset();
    for (BackgroundSystem* strips : gameObject().GetComponents<BackgroundSystem>()) {
        if (!strips->isActiveAndEnabled()) continue;
        strips->setEnabled(false);
        strips->setEnabled(true);
    }
    if (auto* depot = CacheDepot::InstanceIn(world())) depot->gameObject().setPosition({0, 0, 0});
}

Routine GameManager::PlayRoutine() {
    // From the title: a fade to black first, so the reset is never seen.
    FadeManager* fade = HasTitleMenu() ? FadeManager::InstanceIn(world()) : nullptr;
    if (fade) {
        fade->FadeToBlack();
        while (fade->IsFading()) co_await Wait::Frame();
    }
    // The reset (and the level stage it may rebuild) comes before the run: the run starts with
    // its ball.
    world().setRunActive(false);
    Reset();
    if (auto* missions = MissionManager::InstanceIn(world())) missions->RunStarted(IsEndlessMode());
    if (Challenge* start = m_startChallenge.get()) {
        start->gameObject().SetActive(true);
        start->OnSpawn();
    }
    // Levels mode: the level is built afresh on top of the start chunk, after the reset.
    if (auto* lm = LevelManager::InstanceIn(world())) lm->BuildForRun();
    MenuManager* menus = MenuManager::InstanceIn(world());
    if (menus) {
        menus->RemoveAllMenus(true);
        menus->ShowHud(true);  // its start sequence launches the ball
    }
    CountStoredGame();

    if (cc::CharacterBall* old = cc::CharacterBall::InstanceIn(world()))
        world().DestroyImmediate(old->gameObject());
    Ref<cc::CharacterBall> ball;
    if (CharacterBall) {
        World::CreationTag tag(world(), RunStats::kTagBall);
        GameObject& made = Instantiate(world(), *CharacterBall, m_characterStartPosition, 0.f);
        ball = made.GetComponentInChildren<cc::CharacterBall>(true);
    }
    world().setRunActive(true);

    if (fade) fade->FadeToClear();
    ++m_gameCount;
    if (HUD* hud = GetHud()) {
        hud->Play();
        co_return;
    }
    // A scene without a HUD has no start sequence: the ball's launch starts 0.75 s from now,
    // as the sequence would start it.
    co_await Wait::Seconds(0.75f);
    if (ball) ball->StartLevel();
}

// ------------------------------------------------------------------ end of a run

void GameManager::ShowGameOver() {
    const float cap = std::min(StoredBestDistance(), 60.f);
    const bool endless = IsEndlessMode();
    const bool endlessOffer = endless && m_score >= 0.3f * cap;
    // The height score (points) against half the level's top in world units.
    const bool levelOffer = !endless && CurrentHeightScore() >= 0.5f * LevelHeight();

    const cc::CharacterBall* ball = cc::CharacterBall::InstanceIn(world());
    if ((endlessOffer || levelOffer) && m_reviveCount == 0 && ball && ball->CanOfferRevive()) {
        MenuManager* menus = MenuManager::InstanceIn(world());
        const GameMenu* offer = menus ? menus->ShowMenu(GAME_MENU::REVIVE, false) : nullptr;
        ++m_reviveCount;
        world().counters().add(kRevivesOffered);
        // With no revive menu the offer is declined at once.
        if (!offer && (AutoRestart || HasTitleMenu())) ReviveClosed();
        return;
    }
    ShowGameOverAfterRevive();
}

void GameManager::ReviveClosed() {
    ShowGameOverAfterRevive();
}

void GameManager::ShowGameOverAfterRevive() {
    if (auto* menus = MenuManager::InstanceIn(world())) menus->RemoveMenu(GAME_MENU::REVIVE);
    EndOfRunTasks();
    StartCoroutine(ResultsRoutine(!IsEndlessMode()));
    m_isLevelComplete = false;
}

void GameManager::ShowLevelComplete() {
    if (auto* lm = LevelManager::InstanceIn(world())) lm->LevelCompleted();
    EndOfRunTasks();
    m_isLevelComplete = true;
    StartCoroutine(ResultsRoutine(true));
}

void GameManager::ShowGameOverScreen(bool levelsShown) {
    StartCoroutine(ResultsRoutine(levelsShown));
}

void GameManager::EndOfRunTasks() {
    m_isPlaying = false;
    world().setRunActive(false);
    m_newBest = false;
    if (m_score > StoredBestDistance()) {
        m_newBest = true;
        StoreBestDistance(m_score);
    }
    if (auto* missions = MissionManager::InstanceIn(world())) missions->RunEnded();
    if (Platform* platform = PlatformManager::Current(world()))
        platform->PostToLeaderboard(
            static_cast<int>(std::clamp(m_score * 100.0, 0.0, 2147483647.0)));
}

Routine GameManager::ResultsRoutine(bool levelsShown) {
    co_await Wait::Seconds(0.1f);
    while (const AdManager* ads = AdManager::InstanceIn(world())) {
        if (!ads->IsShowing()) break;
        co_await Wait::Frame();
    }
    const GameMenu* results = nullptr;
    if (auto* menus = MenuManager::InstanceIn(world())) {
        menus->CloseHud(false);
        results = menus->ShowMenu(
            levelsShown ? GAME_MENU::POST_GAME_LEVELS : GAME_MENU::POST_GAME_ENDLESS, false);
    }
    if (GameObject* fireworks = CelebrationFireworks.get()) {
        const Camera* cam = Camera::main(world());
        const float camY = cam ? cam->gameObject().position().y : 0.f;
        Vec3 p = fireworks->position();
        fireworks->setPosition({0, camY - 0.5f * OrthographicScreenHeight(), p.z});
        fireworks->SetActive(true);
    }

    // With no results menu (whose buttons start the next run), the game goes back to the
    // title, or (with no title flow) the next run starts by itself. Without results the
    // completed mission is paid at once.
    if (auto* missions = MissionManager::InstanceIn(world()); missions && !results && !levelsShown)
        missions->PayCompletedMission();
    if (!results && (AutoRestart || HasTitleMenu())) {
        co_await Wait::Seconds(1.5f);
        if (HasTitleMenu())
            ShowMainMenu();
        else
            PlayGame();
    }
}

Routine GameManager::MainMenuRoutine(GAME_MENU menu) {
    // Showing the title menu resets the run, destroys the ball, resets the camera follower and
    // disables the power-up manager, all behind a fade to black and back.
    FadeManager* fade = FadeManager::InstanceIn(world());
    if (fade) {
        fade->FadeToBlack();
        while (fade->IsFading()) co_await Wait::Frame();
    }
    MenuManager* menus = MenuManager::InstanceIn(world());
    const GameMenu* title = menus ? menus->ShowMenu(menu, false) : nullptr;
    if (fade) fade->FadeToClear();
    // Without a title menu to press play on, a new run starts, as at start-up.
    if (!title && AutoRestart) PlayGame();
}

Routine GameManager::CacheBackdropsRoutine() {
    if (auto* am = AudioManager::InstanceIn(world())) am->DisablePlay();  // while strips are made
    loadingPercentage = 0;
    std::vector<Ref<BackgroundSystem>> systems;
    for (BackgroundSystem* strips : gameObject().GetComponents<BackgroundSystem>())
        systems.emplace_back(strips);
    // With no backdrop systems there is nothing to make, so caching is complete at once.
    if (systems.empty()) loadingPercentage = 1;
    while (loadingPercentage < 1) {
        float sum = 0;
        int live = 0;
        for (auto& strips : systems)
            if (strips) {
                sum += std::min(1.f, strips->loadingPercentage);
                ++live;
            }
        loadingPercentage = live ? sum / static_cast<float>(live) : 1.f;
        if (loadingPercentage < 1) co_await Wait::Frame();
    }
    if (auto* am = AudioManager::InstanceIn(world())) am->EnablePlay();
    co_return;
}

// ------------------------------------------------------------------ stored values

// Through the statistics manager when it exists, else straight through the store under the
// same keys, so a scene without the long-lived managers still keeps its best score.

float GameManager::StoredBestDistance() const {
    if (auto* stats = StatisticManager::InstanceIn(world()))
        return stats->GetFloat(StatisticManager::BEST_DISTANCE, 0.f);
    return world().prefs().GetFloat(kBestDistanceKey, 0.f);
}

void GameManager::StoreBestDistance(float best) {
    if (auto* stats = StatisticManager::InstanceIn(world())) {
        stats->Set(StatisticManager::BEST_DISTANCE, best);
        return;
    }
    PrefStore& prefs = world().prefs();
    prefs.SetFloat(kBestDistanceKey, best);
    prefs.Save();
}

void GameManager::CountStoredGame() {
    if (auto* stats = StatisticManager::InstanceIn(world())) {
        stats->Set(StatisticManager::GAME_COUNT,
                   stats->GetInt(StatisticManager::GAME_COUNT, 0) + 1);
        return;
    }
    PrefStore& prefs = world().prefs();
    prefs.SetInt(kGameCountKey, prefs.GetInt(kGameCountKey, 0) + 1);
    prefs.Save();
}

}  // namespace cc
