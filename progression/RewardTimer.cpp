#include "progression/RewardTimer.h"

#include <cstdio>

#include "platform/PrefStore.h"
#include "platform/World.h"

namespace cc {

void RewardTimer::Fields(FieldList<RewardTimer>& f) {
    f.add("rewardKey", &RewardTimer::rewardKey);
}

CC_COMPONENT(RewardTimer)

std::int64_t RewardTimer::NowMs() {
    return TrustedTime::NowMs(world(), fallback_);
}

std::int64_t RewardTimer::ReadDeadline(const PrefStore& store, const std::string& key,
                                       std::int64_t fallback) {
    const std::int64_t stored = TrustedClock::ReadInt64(store, key, 0);
    return stored == 0 ? fallback : stored;
}

void RewardTimer::Awake() {
    Load();
}

void RewardTimer::Load() {
    // No stored deadline reads as "already run out" without asking the clock (whose now can
    // only be later than any instant it handed out before).
    deadlineMs_ = ReadDeadline(world().prefs(), rewardKey, 0);
}

void RewardTimer::Store() {
    // A timer that never ran keeps the store as it is.
    if (deadlineMs_ != 0) TrustedClock::WriteInt64(world().prefs(), rewardKey, deadlineMs_);
}

void RewardTimer::OnApplicationPause(bool paused) {
    if (paused)
        Store();
    else
        Load();
}

void RewardTimer::OnApplicationQuit() {
    Store();
}

void RewardTimer::SetTimerFromNow(int days, int hours, int minutes, int seconds) {
    std::int64_t d = NowMs();
    if (days > 0) d += std::int64_t(days) * 86400000;
    if (hours > 0) d += std::int64_t(hours) * 3600000;
    if (minutes > 0) d += std::int64_t(minutes) * 60000;
    if (seconds > 0) d += std::int64_t(seconds) * 1000;
    deadlineMs_ = d;
    Store();
    // A wait bought with a video must survive a crash as well as a quit.
    world().prefs().Save();
}

std::int64_t RewardTimer::RemainingMs() {
    if (deadlineMs_ == 0) return 0;
    const std::int64_t left = deadlineMs_ - NowMs();
    return left > 0 ? left : 0;
}

bool RewardTimer::HasTimerExpired() {
    return RemainingMs() <= 0;
}

std::string RewardTimer::FormatRemaining(std::int64_t remainingMs) {
    if (remainingMs <= 0) return "0:00:00";
    const std::int64_t secs = (remainingMs + 999) / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", static_cast<int>(secs / 3600 % 24),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return buf;
}

std::string RewardTimer::GetTimeRemainingString() {
    return FormatRemaining(RemainingMs());
}

}  // namespace cc
