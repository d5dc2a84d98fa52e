// GameManager: fields, the frame update (score, combo countdown, highest point, time scale),
// the reports from barrels and the ball, experience and screen geometry. The run flow
// (play, revive decision, end of run, results) is in GameManagerRun.cpp.
#include "progression/MissionManager.h"
#include "run/GameManager.h"

#include <algorithm>
#include <cmath>

#include "core/Utils.h"
#include "gameplay/CharacterBall.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progression/InventoryManager.h"
#include "run/BackgroundSystem.h"
#include "run/Challenge.h"
#include "run/DistanceMarkerManager.h"
#include "run/ParticleManager.h"
#include "run/RunStats.h"
#include "ui/HUD.h"
#include "ui/MenuManager.h"
#include "ui/ScreenPointMarker.h"
#include "gameplay/MoveTo.h"

namespace cc {

void GameManager::Fields(FieldList<GameManager>& f) {
    f.add("ScoreDistanceMultiplier", &GameManager::ScoreDistanceMultiplier)
        .add("BumperBonus", &GameManager::BumperBonus)
        .add("WallBonus", &GameManager::WallBonus)
        .add("MultiplierTimeBetweenBarrels", &GameManager::MultiplierTimeBetweenBarrels)
        .add("MaxDeltaScale", &GameManager::MaxDeltaScale)
        .add("MaxDeltaScoreTarget", &GameManager::MaxDeltaScoreTarget)
        .add("m_startChallenge", &GameManager::m_startChallenge)
        .add("m_justPlayedLevel", &GameManager::m_justPlayedLevel)
        .add("HeightMarker", &GameManager::HeightMarker)
        .add("CharacterBall", &GameManager::CharacterBall)
        .add("m_characterStartPosition", &GameManager::m_characterStartPosition)
        .add("XPPerScore", &GameManager::XPPerScore)
        .add("XPForLevel", &GameManager::XPForLevel)
        .add("XPPerLevel", &GameManager::XPPerLevel)
        .add("XPGraph", &GameManager::XPGraph)
        .add("CoinCollectPrefab", &GameManager::CoinCollectPrefab)
        .add("CelebrationFireworks", &GameManager::CelebrationFireworks)
        .add("m_equalizers", &GameManager::m_equalizers)
        .add("Coins", &GameManager::Coins)
        .add("m_runBanked", &GameManager::m_runBanked)
        .add("ShowLevelCompleteDelay", &GameManager::ShowLevelCompleteDelay)
        .add("m_showGameOverTimer", &GameManager::m_showGameOverTimer)
        .add("m_highestPos", &GameManager::m_highestPos)
        .add("m_newBest", &GameManager::m_newBest)
        .add("m_reviveCount", &GameManager::m_reviveCount)
        .add("m_freezeTimer", &GameManager::m_freezeTimer)
        .add("m_canPlayDistancePulse", &GameManager::m_canPlayDistancePulse)
        .add("m_distancePulseDelay", &GameManager::m_distancePulseDelay)
        .add("m_startedGame", &GameManager::m_startedGame)
        .add("m_firedBarrel", &GameManager::m_firedBarrel)
        .add("m_predictionDistance", &GameManager::m_predictionDistance)
        .add("m_predictionReduction", &GameManager::m_predictionReduction)
        .add("m_lastScoreSaved", &GameManager::m_lastScoreSaved)
        .add("m_score", &GameManager::m_score)
        .add("m_gameCount", &GameManager::m_gameCount)
        .add("m_timeRemainingForMultiplier", &GameManager::m_timeRemainingForMultiplier)
        .add("MaxMultiplierSegments", &GameManager::MaxMultiplierSegments)
        .add("m_multiplierSegment", &GameManager::m_multiplierSegment)
        .add("m_currentMultiplier", &GameManager::m_currentMultiplier)
        .add("m_timeSinceWallBonus", &GameManager::m_timeSinceWallBonus)
        .add("m_isPlaying", &GameManager::m_isPlaying)
        .add("m_isLevelComplete", &GameManager::m_isLevelComplete)
        .add("m_levelOffset", &GameManager::m_levelOffset)
        .add("loadingPercentage", &GameManager::loadingPercentage)
        .add("m_levelFinished", &GameManager::m_levelFinished)
        .add("AutoRestart", &GameManager::AutoRestart);
}

CC_COMPONENT(GameManager)

Curve GameManager::DefaultXPGraph() {
    // 40,000 experience to pass level 1 (about one good run: a score of 1,200 at 33 a point),
    // rising evenly to 400,000 for level 50, the last.
    return Curve::Linear(1, 40000, 50, 400000);
}

// Scores the highest point reached, not the ball's present height, so falling never lowers it.
// Without a marker manager it is 0 and height earns nothing.
float GameManager::CurrentHeightScore() const {
    const auto* markers = DistanceMarkerManager::InstanceIn(world());
    return markers ? markers->GetScoreFromHeight(m_highestPos) : 0.f;
}

// ------------------------------------------------------------------ frame update

void GameManager::Update() {
    // Every timer here runs on plain frame time.
    const float dt = world().time().deltaTime;

    // A positive value means the countdown is armed. The outer test lets ShowLevelComplete run
    // once per arming, since the timer is then at or below zero.
    if (m_showGameOverTimer > 0) {
        m_showGameOverTimer -= dt;
        if (m_showGameOverTimer <= 0) ShowLevelComplete();
    }

    // When the combo lapses, both the part-filled segments and the multiplier are lost. This runs
    // before the scoring below, so height counted in the frame of the lapse is already scored at
    // 1.
    if (m_timeRemainingForMultiplier > 0) {
        m_timeRemainingForMultiplier -= dt;
        if (m_timeRemainingForMultiplier <= 0) {
            m_multiplierSegment = 0;
            m_currentMultiplier = 1;
        }
    }

    m_timeSinceWallBonus += dt;

    // New height becomes score at the multiplier in force now; the highest point is the
    // previous frame's.
    const float h = CurrentHeightScore();
    // Only the gain since the last saved height score is paid, so the same height is never paid
    // twice. Going from 100 to 103 with a distance multiplier of 1 and a combo of 2 adds 6.
    if (h > m_lastScoreSaved) {
        m_score += (h - m_lastScoreSaved) * ScoreDistanceMultiplier * m_currentMultiplier;
        m_lastScoreSaved = h;
    }

    const cc::CharacterBall* ball = cc::CharacterBall::InstanceIn(world());
    // From here on a live run is needed. During the intro or after the finish the highest point,
    // the freeze timer and the time scale keep their last values, while the timers above still
    // run.
    if (!ball || m_levelFinished || ball->IntroSequenceActive()) return;

    // Height within the run, free of snap-backs: with an offset of -100, a ball at world height 20
    // is at 120. Without the subtraction, each snap-back would stop the score until the ball had
    // climbed the lost distance again.
    const float y = ball->gameObject().position().y - m_levelOffset.y;
    // Each new highest point re-arms the 0.2 s delay, so the pulse comes only once the ball has
    // gone that long without climbing higher. The flag then stays off until the next new height,
    // giving one pulse per climb.
    if (y > m_highestPos) {
        m_canPlayDistancePulse = true;
        m_distancePulseDelay = 0.2f;
    } else if (m_canPlayDistancePulse) {
        m_distancePulseDelay -= dt;
        if (m_distancePulseDelay <= 0) ApexReached();
    }
    m_highestPos = std::max(m_highestPos, y);

    if (GameObject* marker = HeightMarker.get())
        marker->setPosition(Vec3{0, m_highestPos, 0} + m_levelOffset);

    if (m_freezeTimer > 0) {
        m_freezeTimer -= dt;  // the freeze holds the scale it set
    } else {
        // The speed-up follows height alone, not m_score, so a high combo doesn't quicken the
        // game. It is written each frame, which also restores the normal scale once a freeze has
        // run out.
        const float p = Utils::GetProgressBetween(CurrentHeightScore(), 0,
                                                  static_cast<float>(MaxDeltaScoreTarget));
        world().deltaScale = lerp(1, MaxDeltaScale, p);
    }
}

// ------------------------------------------------------------------ reports

void GameManager::GameStarted() {
    // Later calls change nothing. The flag set here also releases FollowBall and FixedWidthCamera
    // from their start views.
    if (m_startedGame) return;
    m_startedGame = true;
    m_justPlayedLevel = true;
    // CharacterDisplay (character menu): every figure of m_startChallenge's crowd plays a
    // random animation.
}

void GameManager::BarrelFired() {
    if (m_firedBarrel) return;
    if (HUD* hud = GetHud()) hud->HideTap();
    m_firedBarrel = true;
}

// A multiplying catch restarts the combo countdown and fills one segment; a full row raises the
// multiplier by 1 and starts again at 0. With MaxMultiplierSegments at 3, the third catch takes
// the multiplier from 1 to 2 and the sixth to 3, provided Update's countdown never runs out in
// between.
void GameManager::BarrelCaught(bool canMultiply) {
    if (canMultiply) {
        m_timeRemainingForMultiplier = MultiplierTimeBetweenBarrels;
        if (++m_multiplierSegment >= MaxMultiplierSegments) {
            m_multiplierSegment = 0;
            m_currentMultiplier += 1;
        }
    }
    // Every catch shortens the prediction, multiplying or not, and it stops at 0 rather than going
    // negative.
    m_predictionDistance = std::max(0.f, m_predictionDistance - m_predictionReduction);
}

// Only arms the timer; Update calls ShowLevelComplete when it runs out. The delay must be above
// zero, because Update ignores a timer that isn't positive.
void GameManager::LevelFinished() {
    m_levelFinished = true;
    m_showGameOverTimer = ShowLevelCompleteDelay;
}

// The scale is set once and Update leaves it alone while the timer is positive. A second call
// replaces both the scale and the time left instead of adding to them.
void GameManager::Freeze(float DtScaleLock, float Duration) {
    world().deltaScale = DtScaleLock;
    m_freezeTimer = Duration;
}

void GameManager::SnapBack(float height) {
    // The offset gathers every snap-back: two of 100 leave it at -200. Update subtracts it from
    // the ball's height and adds it to the marker's position, so the two must use the same value.
    m_levelOffset.y -= height;
    for (BackgroundSystem* strips : gameObject().GetComponents<BackgroundSystem>())
        strips->SnapBack();
}

// Coins is this manager's own tally; the wallet, kept by the inventory, isn't written here. The
// mission progress and the run counter receive the same value, so a caller must report each coin
// once.
void GameManager::AddCoins(int value) {
    if (auto* missions = MissionManager::InstanceIn(world())) missions->CollectCoin(value);
    Coins += value;
    world().counters().add(RunStats::kCoinsCredited, value);
    if (HUD* hud = GetHud()) hud->Pulse();
}

HUD* GameManager::GetHud() const {
    const MenuManager* menus = MenuManager::InstanceIn(world());
    return menus ? menus->GetHud() : nullptr;
}

void GameManager::SpawnCoinFX(Vec3 worldPos, int coinValue) {
    // A collected coin always counts: it flies to the counter and is credited when it lands,
    // or, when it cannot fly (no HUD, no coin template, every flying coin in the air), at once.
    HUD* hud = GetHud();
    MoveTo* flight = nullptr;
    if (hud && CoinCollectPrefab) {
        hud->OpenCoinsUI();
        if (auto* pm = ParticleManager::InstanceIn(world()))
            if (GameObject* coin = pm->SpawnParticle(CoinCollectPrefab, hud->gameObject()))
                flight = coin->GetComponent<MoveTo>();
    }
    // Covers each way the flight can fail, including a spawned coin that has no MoveTo. Returning
    // here keeps the value from being credited now and carried by a flight as well.
    if (!flight) {
        AddCoins(coinValue);
        return;
    }
    const Camera* cam = Camera::main(world());
    const Vec2 screen = cam ? cam->WorldToScreenPoint(worldPos) : Vec2{};
    // The world point goes through screen space because the flight takes place under the HUD
    // object. With no main camera it starts from screen point zero.
    flight->m_start = ScreenPointMarker::FlightPosition(hud->gameObject(), screen);
    flight->m_reward = coinValue;
    flight->m_addToTotal = false;  // a copy a results screen flew may have had it set
    flight->m_destination = hud->CoinDestination;
    // Puts the coin at its start at once, whatever position it was spawned with.
    flight->gameObject().setPosition(flight->m_start);
}

void GameManager::ApexReached() {
    if (HUD* hud = GetHud()) hud->ApexReached();
    // Cleared even without a HUD; otherwise Update, its delay already spent, would call this again
    // every frame until the next new height.
    m_canPlayDistancePulse = false;
}

void GameManager::PlayMissionComplete() {
    if (HUD* hud = GetHud()) hud->PlayMissionComplete();
}

// ------------------------------------------------------------------ wallet and experience

int GameManager::GetWalletCount() {
    // Without an inventory the wallet is empty.
    auto* inventory = InventoryManager::Instance();
    return inventory ? inventory->GetQty(InventoryManager::CURRENCY) : 0;
}

// Without an inventory the value is dropped, and GetWalletCount goes on returning 0.
void GameManager::SetWalletCount(int value) {
    if (auto* inventory = InventoryManager::Instance())
        inventory->SetQty(InventoryManager::CURRENCY, value);
}

// The fraction is cut off, not rounded: on the default graph level 2 comes to 47346.9 and needs
// 47346. The other experience methods sum these whole numbers, so they agree with each other.
int GameManager::GetXPForLevel(int lvl) const {
    return static_cast<int>(XPGraph.Evaluate(static_cast<float>(lvl)));
}

// Experience needed to pass every level from 1 to lvl inclusive; 0 when lvl is below 1.
int GameManager::GetTotalXPForLevel(int lvl) const {
    int total = 0;
    for (int l = 1; l <= lvl; ++l) total += GetXPForLevel(l);
    return total;
}

// Takes each level's need off the total until the rest fits. On the default graph 100000 leaves
// 60000 after level 1 and 12654 after level 2, so the answer is 3. An exact match stays on the
// level: 40000 is still level 1 and 40001 is level 2. Negative experience or a curve ending before
// 1 gives level 1.
int GameManager::GetLevelFromXP(int XP) const {
    const int top = static_cast<int>(XPGraph.lastTime());
    if (XP < 0 || top < 1) return 1;
    for (int l = 1; l <= top; ++l) {
        const int need = GetXPForLevel(l);
        if (XP <= need) return l;
        XP -= need;
    }
    return top;  // more than the whole curve: its last level
}

// ------------------------------------------------------------------ geometry and time scale

Rect GameManager::OrthographicBounds() {
    World* w = World::current();
    const Camera* cam = w ? Camera::main(*w) : nullptr;
    if (!cam) return Rect::FromCenterSize({0, 0}, {10, 17.777778f});

    const Vec3 pos = cam->gameObject().position();
    auto compute = [&] {
        // orthographicSize is half the visible height, so size 5 at aspect 0.5 shows 10 units by 5
        // across.
        const float height = 2 * cam->orthographicSize;
        return Rect::FromCenterSize(pos.xy(), {cam->aspect() * height, height});
    };
    // The cache lives with this world's GameManager; without one every call measures.
    GameManager* gm = InstanceIn(*w);
    if (!gm) return compute();
    if (pos != gm->cachedPos) {
        gm->cachedBounds = compute();
        gm->cachedPos = pos;
    }
    return gm->cachedBounds;
}

float GameManager::OrthographicScreenHeight() {
    const Rect r = OrthographicBounds();
    return std::abs(r.top() - r.bottom());
}

// Static, so it reads the current world; with none, time runs at the normal scale of 1.
float GameManager::deltaScale() {
    const World* w = World::current();
    return w ? w->deltaScale : 1.f;
}

}  // namespace cc
