#pragma once
// A deadline on the trusted clock (progression/TrustedTime), kept in the preference store under
// rewardKey, so that closing the game or setting the device clock does not shorten a wait.
//
//   timer->SetTimerFromNow(0, 0, 90, 0);     // 90 minutes from now, stored at once
//   if (timer->HasTimerExpired()) ...        // not later than the trusted now
//   label->setText(timer->GetTimeRemainingString());   // "1:30:00"
//
// Stored form: the deadline as a decimal 64-bit integer in a string, milliseconds since
// 1970-01-01 UTC; "0" (the default when the key is absent) means no deadline was ever stored.
// A timer that never ran starts out run out (its deadline is the trusted now). The deadline is
// read when the timer is made and when the game comes back from the background, and written
// when it is set, when the game goes to the background and when it quits.
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "progression/TrustedTime.h"

namespace cc {

class RewardTimer : public Component {
  public:
    std::string rewardKey = "rewardTimer";

    static void Fields(FieldList<RewardTimer>& f);

    // Deadline = trusted now plus each argument above 0; written to the store (and saved).
    void SetTimerFromNow(int days, int hours, int minutes, int seconds);
    bool HasTimerExpired();
    // The time left as "H:MM:SS" with the hours of the day only (26 hours show as 2:00:00);
    // seconds are rounded up, so a wait shows 0:00:00 only once it has run out.
    std::string GetTimeRemainingString();
    // The time left in milliseconds (0 when run out).
    std::int64_t RemainingMs();
    // The stored deadline, 0 while none was ever set (run out).
    std::int64_t DeadlineMs() const { return deadlineMs_; }
    std::int64_t NowMs();

    // The deadline stored under `key` in `store`, or `fallback` when none was stored.
    static std::int64_t ReadDeadline(const PrefStore& store, const std::string& key,
                                     std::int64_t fallback);
    static std::string FormatRemaining(std::int64_t remainingMs);

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void Load();
    void Store();
    // Not data: the state hash must not depend on the date. 0: never set, run out.
    std::int64_t deadlineMs_ = 0;
    TrustedTime::Fallback fallback_;
};

}  // namespace cc
