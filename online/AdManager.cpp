/*
 * Ties a rewarded-video service to the running world. InitService registers this component as the
 * service's listener, Update ticks the service, and its events come back through the OnVideo
 * methods. A request stores the callback; reward and close may then arrive in either order, and
 * whichever comes second calls Finish, which resumes the game and pays out. m_hasClosed and
 * m_hasGivenReward carry that state between events and are reset by the next request. Background
 * pauses share the time scale with videos and also drive the session timer.
 */
#include "online/AdManager.h"

#include <chrono>
#include <iostream>

#include "online/LocalVideoService.h"
#include "online/VideoOverlay.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "progression/StatisticManager.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"

namespace cc {

void AdManager::Fields(FieldList<AdManager>& f) {
    f.add("appKey", &AdManager::appKey)
        .add("RewardedVideoReady", &AdManager::RewardedVideoReady)
        .add("m_previousSnapshot", &AdManager::m_previousSnapshot)
        .add("m_hasClosed", &AdManager::m_hasClosed)
        .add("m_hasGivenReward", &AdManager::m_hasGivenReward)
        .add("m_currentReward", &AdManager::m_currentReward)
        .add("m_backgroundEnabled", &AdManager::m_backgroundEnabled)
        .add("m_showing", &AdManager::m_showing)
        .add("m_sessionTimeoutMinutes", &AdManager::m_sessionTimeoutMinutes)
        .add("m_sessionDeadline", &AdManager::m_sessionDeadline)
        .add("m_videos", &AdManager::m_videos)
        .add("m_videoFrames", &AdManager::m_videoFrames)
        .add("m_loadFrames", &AdManager::m_loadFrames)
        .add("m_cooldownFrames", &AdManager::m_cooldownFrames)
        .add("m_rewardAmount", &AdManager::m_rewardAmount)
        .add("VideoOverlay", &AdManager::VideoOverlay);
}

CC_COMPONENT(AdManager)

namespace {
// The user id the service is given: this game keeps no identity of the player.
constexpr const char* kUserId = "local-player";

double WallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

// The assignment destroys the service held before. Before start-up the new one is only stored, and
// InitService then uses it instead of making the house video.
void AdManager::SetService(std::unique_ptr<RewardedVideoService> service) {
    service_ = std::move(service);
    // Set after start-up: the new service is initialised at once.
    if (initialised_) {
        // InitService returns early while this flag is set, so it is cleared to let the new
        // service get its listener, user id and key.
        initialised_ = false;
        InitService();
    }
}

// The field values are copied into the settings here, so changing a field later does not alter a
// service already made.
void AdManager::MakeService() {
    LocalVideoService::Settings s;
    if (auto mode = LocalVideoService::ModeFromName(m_videos)) {
        s.mode = *mode;
    } else {
        std::cerr << "cannonclimb: AdManager: unknown video mode '" << m_videos
                  << "' (always, never or flaky); no videos\n";
        s.mode = LocalVideoService::Mode::Never;
    }
    s.videoFrames = m_videoFrames;
    s.loadFrames = m_loadFrames;
    s.cooldownFrames = m_cooldownFrames;
    s.rewardAmount = m_rewardAmount;
    // The service keeps the factory and can call it much later, so the manager is looked up
    // through a Ref each time. A missing manager or card template yields null instead of a card.
    Ref<AdManager> self(this);
    auto makeOverlay = [self]() -> cc::VideoOverlay* {
        AdManager* ads = self.get();
        if (!ads || !ads->VideoOverlay) return nullptr;
        const MenuManager* menus = MenuManager::InstanceIn(ads->world());
        GameObject* parent = menus ? menus->m_canvas.get() : nullptr;
        World::CreationTag tag(ads->world(), MenuManager::kTagMenu);
        GameObject& card = Instantiate(ads->world(), *ads->VideoOverlay, parent);
        card.setName(ads->VideoOverlay->name());
        return card.GetComponent<cc::VideoOverlay>();
    };
    service_ = std::make_unique<LocalVideoService>(s, makeOverlay);
}

void AdManager::Start() {
    MonoSingleton::Start();
    if (IsInstance()) InitService();
}

// Runs once per service. The listener is attached before Init so that events raised during Init
// are heard; a rejected key is only logged, and the service stays in place.
void AdManager::InitService() {
    if (initialised_) return;
    initialised_ = true;
    if (!clock) clock = WallClockSeconds;
    if (!service_) MakeService();
    service_->SetListener(this);
    service_->EnableClientSideCallbacks(true);
    service_->SetUserId(kUserId);
    if (!service_->Init(appKey))
        std::cerr << "cannonclimb: AdManager: the application key must be 8 hexadecimal "
                     "characters; no videos\n";
    // Asked directly, so the flag is right even when Init raised no availability event.
    RewardedVideoReady = service_->IsRewardedVideoAvailable();
}

void AdManager::Update() {
    if (service_ && IsInstance()) service_->Tick();
}

void AdManager::OnDestroy() {
    // Detached first, so the service cannot call back into a component that is being torn down.
    if (service_) service_->SetListener(nullptr);
    MonoSingleton::OnDestroy();
}

// ------------------------------------------------------------------ requests

void AdManager::ShowRewardedVideoButtonClicked(const std::string& placementID,
                                               RewardedVideoCallback callback) {
    // The state of the previous video is cleared even when the request is then refused for want of
    // a ready video. A refused request never calls its callback.
    m_currentReward = 0;
    m_hasClosed = false;
    m_hasGivenReward = false;
    if (!service_ || !service_->IsRewardedVideoAvailable()) return;
    // Stored before the show call, because the service may raise events from inside it.
    m_videoCallback = std::move(callback);
    service_->ShowRewardedVideo(placementID);
}

// ------------------------------------------------------------------ events

void AdManager::OnVideoAvailabilityChanged(bool available) {
    RewardedVideoReady = available;
}

void AdManager::OnVideoOpened() {
    world().time().timeScale = 0;
    m_showing = true;
    world().counters().add(kVideosShown);
}

void AdManager::OnVideoStarted() {
    world().time().timeScale = 0;
    m_showing = true;
    if (MenuAudio* audio = MenuAudio::InstanceIn(world())) {
        // The current snapshot has to be read before the switch to "Ads", or there would be
        // nothing to go back to.
        m_previousSnapshot = audio->CurrentSnapshot();
        audio->TransitionToSnapshot("Ads", 0);
    }
}

// With a reward of 1 before the close, m_currentReward holds 1 until OnVideoClosed passes it to
// Finish. With the close first, the game is already running again and Finish(1) is called from
// here.
void AdManager::OnVideoRewarded(const std::string&, int amount) {
    m_hasGivenReward = true;
    if (m_hasClosed)
        Finish(amount);
    else
        m_currentReward = amount;
}

void AdManager::OnVideoClosed() {
    m_hasClosed = true;
    if (m_hasGivenReward) {
        Finish(m_currentReward);
        return;
    }
    // Closed before its reward: the game comes back at once. A reward that still follows for
    // this video finishes it then; none follows for a skipped video.
    m_showing = false;
    world().time().timeScale = 1;
    RestoreSnapshot();
}

// Undoes the pause and the sound change without going through Finish, so no reward is paid.
void AdManager::OnVideoShowFailed(const std::string&) {
    m_showing = false;
    world().time().timeScale = 1;
    RestoreSnapshot();
}

void AdManager::Finish(int amount) {
    m_showing = false;
    world().time().timeScale = 1;
    RestoreSnapshot();
    if (m_videoCallback) {
        // The callback is moved out and the member emptied before the call: the callback may
        // request another video, whose own callback must not be wiped, and a second Finish must
        // not pay twice.
        RewardedVideoCallback callback = std::move(m_videoCallback);
        m_videoCallback = nullptr;
        world().counters().add(kVideosRewarded);
        callback(amount);
    }
}

// An empty name means there is nothing to restore. Clearing it afterwards makes a repeated call
// harmless, as when a late reward follows the close.
void AdManager::RestoreSnapshot() {
    if (m_previousSnapshot.empty()) return;
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        audio->TransitionToSnapshot(m_previousSnapshot, 0.5f);
    m_previousSnapshot.clear();
}

// ------------------------------------------------------------------ background

void AdManager::OnApplicationPause(bool paused) {
    if (!IsInstance()) return;
    // The service hears of the pause even when background handling is switched off.
    if (service_) service_->OnApplicationPause(paused);
    if (!m_backgroundEnabled) return;
    // A pause can arrive before InitService has set the clock, hence the fallback.
    const double now = clock ? clock() : WallClockSeconds();
    if (paused) {
        world().time().timeScale = 0;
        // With the default 30 minutes, a pause at second 1000 sets the deadline to 2800: coming
        // back at 2800 or later counts a session, at 2799 it does not.
        m_sessionDeadline = now + static_cast<double>(m_sessionTimeoutMinutes) * 60.0;
        return;
    }
    // A video still on screen keeps the game standing.
    if (!m_showing) world().time().timeScale = 1;
    if (m_sessionDeadline > 0 && now >= m_sessionDeadline) {
        // Cleared so that one long absence counts only once.
        m_sessionDeadline = 0;
        if (auto* stats = StatisticManager::InstanceIn(world()))
            stats->Set(StatisticManager::SESSION_COUNT,
                       stats->GetInt(StatisticManager::SESSION_COUNT, 0) + 1);
    }
}

}  // namespace cc
