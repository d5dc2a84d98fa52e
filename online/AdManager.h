#pragma once
// Rewarded videos for the game: whether one is ready, playing one for a placement, and the
// reward handed to the requester once the video has both granted its reward and been closed.
// While a video is on screen the game stands still (time scale 0) under the "Ads" mixer
// snapshot; the snapshot in force before is restored afterwards. Also counts play sessions:
// back from the background after the session timeout (30 minutes), SESSION_COUNT grows.
//
//   if (auto* ads = AdManager::InstanceIn(world()); ads && ads->RewardedVideoReady)
//       ads->ShowRewardedVideoButtonClicked(AdManager::PLACEMENT_REVIVE,
//                                           [self](int) { if (self) self->Revived(); });
//
// The service behind it is the house video (LocalVideoService), configured by this
// component's fields: the application key (appKey, a setting in the scene data) and the
// video mode ("always", "never", "flaky"). A long-lived manager: kept across scene loads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/MonoSingleton.h"
#include "online/RewardedVideoService.h"
#include "platform/Prefab.h"
#include "platform/TypeRegistry.h"

namespace cc {

class AdManager : public MonoSingleton<AdManager>, public RewardedVideoListener {
  public:
    static constexpr const char* PLACEMENT_REVIVE = "PLACEMENT_REVIVE";
    static constexpr const char* PLACEMENT_DOUBLE_GIFT = "PLACEMENT_DOUBLE_GIFT";
    static constexpr const char* PLACEMENT_SPIN_AGAIN = "PLACEMENT_SPIN_AGAIN";
    // Tallies (world counters) for the run report.
    static constexpr const char* kVideosShown = "videos_shown";
    static constexpr const char* kVideosRewarded = "videos_rewarded";

    using RewardedVideoCallback = std::function<void(int qty)>;

    // --- Fields, in declaration order.
    std::string appKey;               // the service's application key: 8 hex characters
    bool RewardedVideoReady = false;  // the service has a video ready
    std::string m_previousSnapshot;   // mixer snapshot to restore after a video
    bool m_hasClosed = false;         // the current video has been closed
    bool m_hasGivenReward = false;    // the current video has granted its reward
    int m_currentReward = 0;          // reward reported before the close
    bool m_backgroundEnabled = true;  // background handling (time scale, sessions) active
    bool m_showing = false;           // a video is on screen
    float m_sessionTimeoutMinutes = 30;
    double m_sessionDeadline = 0;  // the session timer: clock seconds; 0 = not set
    // The house video.
    std::string m_videos = "always";  // "always", "never" or "flaky"
    int m_videoFrames = 300;          // length of a video, game frames
    int m_loadFrames = 30;            // frames until the first video is ready
    int m_cooldownFrames = 120;       // frames from a close to the next ready video
    int m_rewardAmount = 1;
    TemplateRef VideoOverlay;  // the card that plays the video

    RewardedVideoCallback m_videoCallback;  // not data: the requester's reward callback
    // The clock of the session timer, in seconds (not data; tests move it). Default: the wall
    // clock.
    std::function<double()> clock;

    static void Fields(FieldList<AdManager>& f);

    void ShowRewardedVideoButtonClicked(const std::string& placementID,
                                        RewardedVideoCallback callback);
    bool IsShowing() const { return m_showing; }
    void SetBackgroundStuff(bool isEnabled) { m_backgroundEnabled = isEnabled; }

    // The service (made when first active unless one was set before).
    RewardedVideoService* service() const { return service_.get(); }
    void SetService(std::unique_ptr<RewardedVideoService> service);

    // --- Service events.
    void OnVideoAvailabilityChanged(bool available) override;
    void OnVideoOpened() override;
    void OnVideoStarted() override;
    void OnVideoEnded() override {}
    void OnVideoRewarded(const std::string& placement, int amount) override;
    void OnVideoShowFailed(const std::string& error) override;
    void OnVideoClicked() override {}
    void OnVideoClosed() override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    void Finish(int amount);
    void RestoreSnapshot();
    void MakeService();
    void InitService();
    bool initialised_ = false;
    std::unique_ptr<RewardedVideoService> service_;
};

}  // namespace cc
