#pragma once
// The house video: the rewarded-video service of this game. No network and no tracking: a
// "video" is a full-screen card of our own (VideoOverlay) that plays for a number of game
// frames and then offers its close button. It reports the events of a real service in their
// real order: availability, opened, started (the next frame), ended and rewarded (when the
// video has run), closed (when the viewer closes the card).
//
// Deterministic, for tests and replays: everything counts game frames.
//   Always  a video is ready `loadFrames` after start-up and `cooldownFrames` after each close;
//   Never   no video is ever ready;
//   Flaky   like Always, but every third show fails and every fourth video that plays is
//           closed halfway by the viewer, without a reward.
#include <functional>
#include <optional>
#include <string>

#include "online/RewardedVideoService.h"
#include "platform/Ref.h"

namespace cc {

class VideoOverlay;

class LocalVideoService : public RewardedVideoService {
  public:
    enum class Mode { Always, Never, Flaky };
    struct Settings {
        Mode mode = Mode::Always;
        int videoFrames = 300;     // how long a video plays (5 s)
        int loadFrames = 30;       // from start-up to the first ready video
        int cooldownFrames = 120;  // from a close to the next ready video
        int rewardAmount = 1;
    };
    // `makeOverlay` puts the card on screen (none: the video plays unseen, as in tests).
    explicit LocalVideoService(Settings settings, std::function<VideoOverlay*()> makeOverlay = {});
    ~LocalVideoService() override;

    static std::optional<Mode> ModeFromName(const std::string& name);

    void SetListener(RewardedVideoListener* listener) override { listener_ = listener; }
    void EnableClientSideCallbacks(bool on) override { clientCallbacks_ = on; }
    void SetUserId(const std::string& id) override { userId_ = id; }
    bool Init(const std::string& appKey) override;
    bool IsRewardedVideoAvailable() const override { return available_; }
    void ShowRewardedVideo(const std::string& placement) override;
    void OnApplicationPause(bool paused) override { paused_ = paused; }
    void Tick() override;
    bool IsPlaying() const override { return playing_; }

    // The viewer closes the card (the close button; before the end it is a skip: no reward).
    void Close();
    const Settings& settings() const { return settings_; }
    const std::string& userId() const { return userId_; }
    int framesPlayed() const { return frame_; }

  private:
    void SetAvailable(bool on);
    void DropOverlay();

    Settings settings_;
    std::function<VideoOverlay*()> makeOverlay_;
    RewardedVideoListener* listener_ = nullptr;
    bool clientCallbacks_ = false;
    bool initialised_ = false;
    bool paused_ = false;
    bool available_ = false;
    int untilReady_ = -1;  // frames until a video is ready; -1: none coming
    std::string userId_;
    // The video on screen.
    bool playing_ = false;
    bool rewarded_ = false;
    bool skipHalfway_ = false;
    int frame_ = 0;
    std::string placement_;
    Ref<VideoOverlay> overlay_;
    int shows_ = 0;  // show requests, for Flaky
    int plays_ = 0;  // videos that played, for Flaky
};

}  // namespace cc
