#pragma once
// The world's trusted clock (platform/TrustedClock): the time the reward waits run on. Asks a
// time server once, on first use, when the store names one under kServerKey
// (`cannonclimb prefs set TIME_SERVER pool.ntp.org`); without one, or when the server does not
// answer, the clock counts from the boot clock and its stored checkpoint, and a server that
// does not answer is said once on standard error.
//
//   if (auto* t = TrustedTime::InstanceIn(world())) std::int64_t now = t->NowMs();
//
// Long-lived: the first one survives scene loads. Tests give it their own raw clocks
// (SetSources) before the first query.
#include <cstdint>
#include <memory>

#include "core/MonoSingleton.h"
#include "platform/ClockSources.h"
#include "platform/TrustedClock.h"
#include "platform/TypeRegistry.h"

namespace cc {

class TrustedTime : public MonoSingleton<TrustedTime> {
  public:
    static constexpr const char* kServerKey = "TIME_SERVER";

    int m_serverTimeoutMs = 800;  // how long the one server query may take

    static void Fields(FieldList<TrustedTime>& f);

    void Start() override;

    std::int64_t NowMs() { return clock().NowMs(); }
    TrustedClock& clock();
    // Replaces the raw clocks; the clock starts again from the store on the next query.
    void SetSources(std::shared_ptr<ClockSources> sources);

    // The trusted now of a world without a TrustedTime: a clock over the machine's clocks and
    // the world's store, kept in `holder` by the caller.
    struct Fallback {
        std::unique_ptr<SystemClockSources> sources;
        std::unique_ptr<TrustedClock> clock;
    };
    static std::int64_t NowMs(World& world, Fallback& holder);

  private:
    std::shared_ptr<ClockSources> sources_;
    std::unique_ptr<TrustedClock> clock_;
};

}  // namespace cc
