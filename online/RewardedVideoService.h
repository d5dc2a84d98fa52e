#pragma once
// The rewarded-video layer the game talks to: initialise with the application key and a user
// id, ask whether a video is ready, show one for a placement, pass the application's pause and
// resume on, and hear its events. AdManager is its only user; the one implementation here is
// the house video (LocalVideoService). Every event arrives on the main thread, from Tick or from
// a call into the service.
#include <string>

namespace cc {

// What a service reports, in the order a watched video reports it: opened, started, ended,
// rewarded, closed (rewarded may also follow closed).
class RewardedVideoListener {
  public:
    virtual ~RewardedVideoListener() = default;
    virtual void OnVideoAvailabilityChanged(bool available) = 0;
    virtual void OnVideoOpened() = 0;
    virtual void OnVideoStarted() = 0;
    virtual void OnVideoEnded() = 0;
    virtual void OnVideoRewarded(const std::string& placement, int amount) = 0;
    virtual void OnVideoShowFailed(const std::string& error) = 0;
    virtual void OnVideoClicked() = 0;
    virtual void OnVideoClosed() = 0;
};

class RewardedVideoService {
  public:
    virtual ~RewardedVideoService() = default;
    virtual void SetListener(RewardedVideoListener* listener) = 0;
    // Rewards are reported to the game (not to a server of ours).
    virtual void EnableClientSideCallbacks(bool on) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    // False when the key is refused: the service then never has a video.
    virtual bool Init(const std::string& appKey) = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Shows a video for `placement`, or reports a failed show.
    virtual void ShowRewardedVideo(const std::string& placement) = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // One game frame passed (unscaled: videos play while the game stands still).
    virtual void Tick() = 0;
    // A video is on screen.
    virtual bool IsPlaying() const = 0;
};

// An application key: exactly 8 hexadecimal characters.
bool IsValidAppKey(const std::string& key);

}  // namespace cc
