/*
 * Builds the trusted clock lazily: the first query creates it over the raw clocks and the world's
 * store, and anchors it to a time server if the store names one. Later queries reuse that clock. A
 * world without a TrustedTime gets the same kind of clock from the caller's holder, but no server
 * is asked.
 */
#include "progression/TrustedTime.h"

#include <iostream>

#include "platform/PrefStore.h"
#include "platform/Sntp.h"
#include "platform/World.h"

namespace cc {

void TrustedTime::Fields(FieldList<TrustedTime>& f) {
    f.add("m_serverTimeoutMs", &TrustedTime::m_serverTimeoutMs);
}

CC_COMPONENT(TrustedTime)

namespace {
const bool kKeyDeclared = [] {
    PrefStore::DeclareKey(TrustedTime::kServerKey, PrefStore::Type::String);
    return true;
}();
}  // namespace

void TrustedTime::Start() {
    MonoSingleton::Start();
    KeepAliveOrDestroyDuplicate();
}

void TrustedTime::SetSources(std::shared_ptr<ClockSources> sources) {
    sources_ = std::move(sources);
    // Dropping the clock makes the next query build one over the new sources, which also asks the
    // server again.
    clock_.reset();
}

TrustedClock& TrustedTime::clock() {
    if (clock_) return *clock_;
    if (!sources_) sources_ = std::make_shared<SystemClockSources>();
    PrefStore& store = world().prefs();
    // Set before the server is asked, so a failed query is not repeated: later calls return at the
    // top.
    clock_ = std::make_unique<TrustedClock>(store, *sources_);
    const std::string server = store.GetString(kServerKey, "");
    if (!server.empty()) {
        const SntpAnswer a = QuerySntp(server, m_serverTimeoutMs);
        if (a.unixMs)
            clock_->AnchorToServer(*a.unixMs);
        else
            std::cerr << "cannonclimb: trusted clock: " << a.problem
                      << "; counting from the boot clock\n";
    }
    return *clock_;
}

std::int64_t TrustedTime::NowMs(World& world, Fallback& holder) {
    if (TrustedTime* t = InstanceIn(world)) return t->NowMs();
    if (!holder.clock) {
        holder.sources = std::make_unique<SystemClockSources>();
        holder.clock = std::make_unique<TrustedClock>(world.prefs(), *holder.sources);
    }
    return holder.clock->NowMs();
}

}  // namespace cc
