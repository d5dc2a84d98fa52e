/*
 * Tells the time as an anchor plus the boot clock's advance since that anchor was set, so changing
 * the system clock does not move it while the anchor holds. The anchor and the highest time told
 * are kept in the store and loaded on first use. A restart within the same boot continues from the
 * stored anchor; a new boot starts from the system time, but not below the stored last time. Only
 * a server's time may take the clock back.
 */
#include "platform/TrustedClock.h"

#include <algorithm>
#include <charconv>

#include "platform/ClockSources.h"
#include "platform/PrefStore.h"

namespace cc {

const char* TrustedClock::SourceName(Source s) {
    switch (s) {
        case Source::BootClock:
            return "boot clock";
        case Source::SystemClock:
            return "system clock";
        case Source::TimeServer:
            return "time server";
    }
    return "unknown";
}

TrustedClock::TrustedClock(PrefStore& store, ClockSources& sources)
    : store_(store), sources_(sources) {}

// The whole text must be a number in range: "12x" gives the fallback, as empty text does.
std::int64_t TrustedClock::ReadInt64(const PrefStore& store, const std::string& key,
                                     std::int64_t fallback) {
    const std::string text = store.GetString(key, "");
    if (text.empty()) return fallback;
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) return fallback;
    return v;
}

void TrustedClock::WriteInt64(PrefStore& store, const std::string& key, std::int64_t value) {
    store.SetString(key, std::to_string(value));
}

void TrustedClock::EnsureAnchored() {
    if (anchored_) return;
    anchored_ = true;
    const std::string boot = sources_.BootId();
    const std::int64_t bootNow = sources_.BootMs();
    const std::string storedBoot = store_.GetString(kBootKey, "");
    // The fallbacks 0 and -1 both fail the same-boot test, so a missing or malformed checkpoint
    // leads to a fresh anchor.
    const std::int64_t storedAnchor = ReadInt64(store_, kAnchorKey, 0);
    const std::int64_t storedAnchorBoot = ReadInt64(store_, kAnchorBootKey, -1);
    lastMs_ = std::max<std::int64_t>(0, ReadInt64(store_, kLastKey, 0));
    lastWrittenMs_ = lastMs_;
    // The same boot: its identity matches (when the system names boots) and the boot clock has
    // not gone back past the checkpoint (which only a new boot does).
    const bool sameBoot = storedAnchor > 0 && storedAnchorBoot >= 0 && storedBoot == boot &&
                          bootNow >= storedAnchorBoot;
    if (sameBoot) {
        bootId_ = boot;
        anchorMs_ = storedAnchor;
        anchorBootMs_ = storedAnchorBoot;
        source_ = Source::BootClock;
        lastMs_ = std::max(lastMs_, storedAnchor);
        return;
    }
    bootId_ = boot;
    Anchor(std::max(sources_.SystemMs(), lastMs_), bootNow, Source::SystemClock);
}

void TrustedClock::Anchor(std::int64_t trustedMs, std::int64_t bootMs, Source source) {
    anchorMs_ = trustedMs;
    anchorBootMs_ = bootMs;
    source_ = source;
    store_.SetString(kBootKey, bootId_);
    WriteInt64(store_, kAnchorKey, anchorMs_);
    WriteInt64(store_, kAnchorBootKey, anchorBootMs_);
    lastMs_ = std::max(lastMs_, trustedMs);
    // From a last time of 5000, a server time of 3000 leaves 3000 here; otherwise `NowMs` would
    // stay at 5000 until the new anchor caught up.
    if (source == Source::TimeServer) lastMs_ = trustedMs;  // the server is the truth
    WriteInt64(store_, kLastKey, lastMs_);
    lastWrittenMs_ = lastMs_;
}

// Saves only after at least 1000 ms of progress, so frequent calls do not write each time; the
// stored value can trail `lastMs_` by up to 999 ms.
void TrustedClock::NoteTrusted(std::int64_t ms) {
    if (ms <= lastMs_) return;
    lastMs_ = ms;
    if (lastMs_ - lastWrittenMs_ >= 1000) {
        WriteInt64(store_, kLastKey, lastMs_);
        lastWrittenMs_ = lastMs_;
    }
}

std::int64_t TrustedClock::NowMs() {
    EnsureAnchored();
    const std::int64_t bootNow = sources_.BootMs();
    if (bootNow < anchorBootMs_) {
        // The boot clock went back under a running program: only a new boot does that. Start
        // again from the system time, never before what was trusted.
        Anchor(std::max(sources_.SystemMs(), lastMs_), bootNow, Source::SystemClock);
    }
    // An anchor of 10000 set at boot time 500 reads 10300 at boot time 800.
    const std::int64_t now = anchorMs_ + (bootNow - anchorBootMs_);
    NoteTrusted(now);
    return std::max(now, lastMs_);
}

TrustedClock::Source TrustedClock::source() {
    EnsureAnchored();
    return source_;
}

std::int64_t TrustedClock::LastTrustedMs() {
    EnsureAnchored();
    return lastMs_;
}

// Anchoring first fills `bootId_`, which `Anchor` stores. The server time is paired with the boot
// clock as read here, so a delay before this call makes the clock late by as much.
void TrustedClock::AnchorToServer(std::int64_t serverMs) {
    EnsureAnchored();
    Anchor(serverMs, sources_.BootMs(), Source::TimeServer);
}

}  // namespace cc
