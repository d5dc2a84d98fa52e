/*
 * Runs a rewarded video as a sequence of states counted in Tick calls: loading, ready, playing,
 * waiting for the viewer to close, then cooling down. Init starts the first wait,
 * ShowRewardedVideo uses up the ready video, and Close removes the card and starts the next wait.
 * The listener and the card are both optional, and the counting is the same without them.
 */
#include "online/LocalVideoService.h"

#include <cctype>

#include "online/VideoOverlay.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

bool IsValidAppKey(const std::string& key) {
    if (key.size() != 8) return false;
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold.
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

LocalVideoService::LocalVideoService(Settings settings, std::function<VideoOverlay*()> makeOverlay)
    : settings_(settings), makeOverlay_(std::move(makeOverlay)) {}

// The card belongs to the world, which ends it with the scene.
LocalVideoService::~LocalVideoService() = default;

std::optional<LocalVideoService::Mode> LocalVideoService::ModeFromName(const std::string& name) {
    if (name == "always") return Mode::Always;
    if (name == "never") return Mode::Never;
    if (name == "flaky") return Mode::Flaky;
    return std::nullopt;
}

// A refused key or Mode::Never leaves untilReady_ at -1, so no video becomes ready. With
// loadFrames at 0 the listener hears of the ready video during this call.
bool LocalVideoService::Init(const std::string& appKey) {
    initialised_ = IsValidAppKey(appKey);
    if (initialised_ && settings_.mode != Mode::Never) untilReady_ = settings_.loadFrames;
    if (untilReady_ == 0) {
        untilReady_ = -1;
        SetAvailable(true);
    }
    return initialised_;
}

void LocalVideoService::SetAvailable(bool on) {
    if (available_ == on) return;
    available_ = on;
    if (listener_) listener_->OnVideoAvailabilityChanged(on);
}

void LocalVideoService::ShowRewardedVideo(const std::string& placement) {
    if (playing_) return;  // one card at a time
    ++shows_;
    if (!available_) {
        if (listener_) listener_->OnVideoShowFailed("no video ready");
        return;
    }
    // In Flaky mode, requests 3, 6 and 9 fail, and the ready video stays available for the next
    // request. Requests made with no video ready are counted too.
    if (settings_.mode == Mode::Flaky && shows_ % 3 == 0) {
        if (listener_) listener_->OnVideoShowFailed("the video could not be played");
        return;
    }
    ++plays_;
    playing_ = true;
    rewarded_ = false;
    // If each request finds a video ready, request 3 fails and request 5 is the fourth to play, so
    // that one is cut short.
    skipHalfway_ = settings_.mode == Mode::Flaky && plays_ % 4 == 0;
    frame_ = 0;
    placement_ = placement;
    SetAvailable(false);
    if (makeOverlay_) overlay_ = makeOverlay_();
    if (VideoOverlay* card = overlay_.get()) {
        card->onClose = [this] { Close(); };
        // Adding 59 rounds the seconds up: 300 frames show 5, and 1 frame would still show 1.
        card->SetProgress(0, (settings_.videoFrames + 59) / 60);
    }
    if (listener_) listener_->OnVideoOpened();
}

void LocalVideoService::Tick() {
    // A pause stops both the running video and the wait for the next one.
    if (paused_) return;
    if (!playing_) {
        if (untilReady_ > 0 && --untilReady_ == 0) {
            untilReady_ = -1;
            SetAvailable(true);
        }
        return;
    }
    if (rewarded_) return;  // waiting for the viewer to close the card
    ++frame_;
    const int length = settings_.videoFrames > 0 ? settings_.videoFrames : 1;
    if (VideoOverlay* card = overlay_.get())
        card->SetProgress(static_cast<float>(frame_) / static_cast<float>(length),
                          (length - frame_ + 59) / 60);
    if (frame_ == 1 && listener_) listener_->OnVideoStarted();
    // A 300-frame video closes at frame 150, before rewarded_ is set, so no reward is reported.
    if (skipHalfway_ && frame_ >= length / 2) {
        Close();
        return;
    }
    if (frame_ >= length) {
        rewarded_ = true;
        if (VideoOverlay* card = overlay_.get()) card->ShowClose(true);
        if (listener_) {
            listener_->OnVideoEnded();
            if (clientCallbacks_) listener_->OnVideoRewarded(placement_, settings_.rewardAmount);
        }
    }
}

void LocalVideoService::Close() {
    if (!playing_) return;
    playing_ = false;
    DropOverlay();
    // The wait is at least 1 frame, because Tick counts down only from values above 0.
    if (settings_.mode != Mode::Never)
        untilReady_ = settings_.cooldownFrames > 0 ? settings_.cooldownFrames : 1;
    if (listener_) listener_->OnVideoClosed();
}

void LocalVideoService::DropOverlay() {
    if (VideoOverlay* card = overlay_.get()) {
        // The callback points back at this service, so it is cleared before the card is destroyed.
        card->onClose = nullptr;
        card->world().Destroy(card->gameObject());
    }
    overlay_.reset();
}

}  // namespace cc
