#pragma once
// The run: starts it (reset of the world, a fresh ball), keeps the score while the ball
// climbs, runs the combo multiplier that the barrels feed, publishes the world time scale,
// decides on a revive offer when the ball dies, does the end-of-run bookkeeping and opens
// the results. Also holds the run's coins, the experience curve and the camera's visible
// rectangle that many objects ask for every frame.
//
//   if (auto* gm = GameManager::Instance()) gm->BarrelCaught(true);
//   float bottom = GameManager::OrthographicBounds().bottom();
//
// Modes: IsEndlessMode is the one answer to "is this run endless?" that everything asks
// (snap-back, chunk spawning, balloon spacing, the camera's cap at the level top, the revive
// rule), answered by the level manager (LevelManager::IsEndlessMode): endless without one.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "run/Rect.h"
#include "ui/MenuKind.h"

namespace cc {

class Challenge;
class CharacterBall;
class HUD;

class GameManager : public MonoSingleton<GameManager> {
  public:
    // Endless leaderboard of the games-services platform.
    static constexpr const char* LEADERBOARD_ENDLESS = "cannonclimb.endless";
    // Preference-store keys of the values this class keeps between launches.
    static constexpr const char* kBestDistanceKey = "BEST_DISTANCE";
    static constexpr const char* kGameCountKey = "GAME_COUNT";
    // Tally (world counter) of the revive offers made, for the run report.
    static constexpr const char* kRevivesOffered = "revives_offered";

    // --- Authored tunables and run state, in declaration order.
    float ScoreDistanceMultiplier = 1.37f;   // score per point of height score
    float BumperBonus = 50;                  // added by the ball for a hard bumper hit
    float WallBonus = 20;                    // added by the ball for a hard wall hit
    float MultiplierTimeBetweenBarrels = 2;  // seconds a combo survives a counted catch
    float MaxDeltaScale = 1.3f;              // time scale at MaxDeltaScoreTarget
    int MaxDeltaScoreTarget = 1000;          // height score where the time scale stops growing
    Ref<Challenge> m_startChallenge;         // the start chunk at the bottom of every run
    bool m_justPlayedLevel = false;  // set on the run's first fire; the character menu clears it
    Ref<GameObject> HeightMarker;    // placed at the highest point reached
    TemplateRef CharacterBall;       // template of each run's ball
    Vec3 m_characterStartPosition{0, 1, 1};  // where each run's ball is placed
    float XPPerScore = 33;                   // experience per point of score
    float XPForLevel = 50;                   // base experience for a completed level
    float XPPerLevel = 12;                   // extra experience per level index
    Curve XPGraph = DefaultXPGraph();        // x = player level, y = experience to pass it
    TemplateRef CoinCollectPrefab;           // the coin that flies to the HUD's coin counter
    Ref<GameObject> CelebrationFireworks;    // shown at the bottom of the screen with the results
    // The equalizer backdrops' objects; they register themselves here (backdrop equalizer).
    std::vector<Ref<GameObject>> m_equalizers;
    int Coins = 0;                           // coins collected in this run
    bool m_runBanked = false;                // a results screen has paid this run
    float ShowLevelCompleteDelay = 3;        // seconds from the finish line to level complete
    float m_showGameOverTimer = 0;           // countdown to level complete, counts while > 0
    float m_highestPos = 0;                  // highest ball height, level coordinates
    bool m_newBest = false;                  // this run set a new best score
    int m_reviveCount = 0;                   // revive offers made in this run
    float m_freezeTimer = 0;                 // seconds left of a freeze's time-scale lock
    bool m_canPlayDistancePulse = false;     // an apex pulse is armed
    float m_distancePulseDelay = 0.2f;       // seconds before an armed apex pulse plays
    bool m_startedGame = false;              // the run's first barrel has fired
    bool m_firedBarrel = false;              // the player fired a barrel by tapping
    float m_predictionDistance = 1;          // fraction of the aiming line the barrels show
    float m_predictionReduction = 0.05f;     // shrink of m_predictionDistance per catch
    float m_lastScoreSaved = 0;              // height score already turned into score
    float m_score = 0;                       // the run's score
    int m_gameCount = 0;                     // runs started since the program started
    float m_timeRemainingForMultiplier = 0;  // seconds before the combo lapses
    int MaxMultiplierSegments = 4;           // counted catches per multiplier step
    int m_multiplierSegment = 0;             // counted catches towards the next step
    float m_currentMultiplier = 1;           // the combo multiplier (whole numbers)
    float m_timeSinceWallBonus = 0;          // seconds since the last wall bonus
    bool m_isPlaying = false;                // a run is in progress
    bool m_isLevelComplete = false;          // the run ended by completing its level
    Vec3 m_levelOffset{0, 0, 0};             // total snap-back shift (y only, never rises)
    float loadingPercentage = 0;             // backdrop caching progress, 0..1
    bool m_levelFinished = false;            // the ball crossed the finish line
    // Runs on their own, without the title flow (scenes loaded directly, as tests do): a run
    // starts at start-up, with no revive menu an offer is declined at once, and with no
    // results menu the next run starts 1.5 s after the results would open. Off (the program):
    // the title opens at start-up and, with no results menu, after each run.
    bool AutoRestart = true;

    static void Fields(FieldList<GameManager>& f);
    static Curve DefaultXPGraph();

    // --- Properties.
    float HighestPoint() const { return m_highestPos; }
    int RevivedCount() const { return m_reviveCount; }
    bool HasGameStarted() const { return m_startedGame; }
    int GameCount() const { return m_gameCount; }
    float TimeRemainingForMultiplier() const { return m_timeRemainingForMultiplier; }
    int MultiplierSegment() const { return m_multiplierSegment; }
    int CurrentMultiplier() const { return static_cast<int>(m_currentMultiplier); }
    bool NewBestScore() const { return m_newBest; }
    float PredictionDistance() const { return m_predictionDistance; }
    bool IsPlaying() const { return m_isPlaying; }
    bool IsLevelComplete() const { return m_isLevelComplete; }
    float CurrentScore() const { return m_score; }
    void SetCurrentScore(float score) { m_score = score; }
    float TimeSinceWallBonus() const { return m_timeSinceWallBonus; }
    void SetTimeSinceWallBonus(float t) { m_timeSinceWallBonus = t; }
    // Height score of the highest point (0 without a distance-marker manager).
    float CurrentHeightScore() const;

    // --- Run flow.
    void PlayGame();
    void RestartGame();
    void NextLevel();
    void JumpToEndless();
    void ShowMainMenu();
    void ShowCharacterMenu();
    void Reset();

    // --- Reports from the ball and the barrels.
    void GameStarted();
    void BarrelFired();
    void BarrelCaught(bool canMultiply);
    void LevelFinished();
    void ShowGameOver();
    void ReviveClosed();
    void ShowGameOverAfterRevive();
    void ShowLevelComplete();
    void ShowGameOverScreen(bool levelsShown);
    void Freeze(float DtScaleLock, float Duration);
    void SnapBack(float height);
    void AddCoins(int value);
    void SpawnCoinFX(Vec3 worldPos, int coinValue);
    void ApexReached();
    void PlayMissionComplete();

    // --- Wallet and experience.
    static int GetWalletCount();
    static void SetWalletCount(int value);
    int GetXPForLevel(int lvl) const;
    int GetTotalXPForLevel(int lvl) const;
    int GetLevelFromXP(int XP) const;

    // --- Screen geometry and the world time scale (of the current world).
    // The main camera's visible rectangle; a 10 x 17.78 rectangle at the origin without one.
    static Rect OrthographicBounds();
    static float OrthographicScreenHeight();
    static float deltaScale();

    // --- Lifecycle.
    void Start() override;
    void Update() override;

    // --- Mode.
    // Whether this run is in endless mode (see the top of this file).
    bool IsEndlessMode() const;
    // True when runs begin and end at the title menu (AutoRestart off and a MAIN slot filled).
    bool HasTitleMenu() const;
    // True once every manager that makes copies ahead of play has finished (the title's play
    // button waits for it).
    bool IsPrepared() const;
    // The same for the run in `world`: endless without a GameManager.
    static bool IsEndlessModeIn(const World& world);
    // The top of the level being climbed (the level chunk's height + its m_height); 0 in
    // endless mode or when the level's root is not a chunk.
    float LevelHeight() const;
    // Where the camera stops climbing: the same as LevelHeight.
    float MaxLevelHeight() const { return LevelHeight(); }
    // A level run whose level has a top (LevelHeight is meaningful).
    bool HasLevelTop() const;

  private:
    // The live HUD (none without a menu manager or a HUD).
    HUD* GetHud() const;
    // The end-of-run bookkeeping shared by both endings.
    void EndOfRunTasks();

    Routine PlayRoutine();
    Routine ResultsRoutine(bool levelsShown);
    // Shows `menu` alone (the title by default) behind a fade.
    Routine MainMenuRoutine(GAME_MENU menu = GAME_MENU::MAIN);
    Routine CacheBackdropsRoutine();

    // Stored values, kept here so that the statistics managers can take them over.
    float StoredBestDistance() const;
    void StoreBestDistance(float best);
    void CountStoredGame();

    // The visible-rectangle cache of this world (kept by its GameManager).
    Vec3 cachedPos{-1000, -1000, -1000};
    Rect cachedBounds{};
    bool hasCachedBounds_ = false;
};

}  // namespace cc
