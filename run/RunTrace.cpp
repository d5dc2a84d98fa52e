/*
 * Turns the current world into one JSON object per call and appends it to a file. Line() only
 * reads the world, so it also works without a trace file, and it takes the state word from
 * StateOf(). Write() does not report a failed write itself: the stream remembers it, and flush()
 * acts on it.
 */
#include "run/RunTrace.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/OutputFile.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

namespace {
// Widens to double before scaling, so the result prints as a short decimal: 1.23456 becomes
// 1.2346.
double rounded(float v) {
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}
}  // namespace

RunTrace::RunTrace(const std::string& path) : path_(path), out_(path, std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot create trace file " + path);
}

const char* RunTrace::StateOf(const World& world) {
    const CharacterBall* ball = CharacterBall::InstanceIn(world);
    // The first match wins, so the order matters: a ball that is dead while a barrel still holds
    // it reads "dead", not "held".
    if (!ball) return "none";
    if (ball->IsDead()) return "dead";
    if (ball->IsFinished()) return "finished";
    if (ball->IntroSequenceActive()) return "intro";
    if (ball->CaughtBarrel()) return "held";
    return "flying";
}

std::string RunTrace::Line(const World& world) {
    // The ordered variant keeps keys in insertion order; the plain json type would sort them by
    // name.
    nlohmann::ordered_json j;
    j["frame"] = world.time().frameCount;
    const CharacterBall* ball = CharacterBall::InstanceIn(world);
    if (ball) {
        const Vec3 p = ball->gameObject().position();
        const Vec2 v = ball->m_body ? ball->m_body->velocity : Vec2{};
        j["pos"] = {rounded(p.x), rounded(p.y)};
        j["vel"] = {rounded(v.x), rounded(v.y)};
    } else {
        j["pos"] = nullptr;
        j["vel"] = nullptr;
    }
    j["state"] = StateOf(world);
    const Barrel* held = ball ? ball->CaughtBarrel() : nullptr;
    if (held)
        j["barrel"] = held->gameObject().name();
    else
        j["barrel"] = nullptr;
    const GameManager* gm = GameManager::InstanceIn(world);
    j["score"] = gm ? rounded(gm->CurrentScore()) : 0.0;
    j["height_score"] = gm ? rounded(gm->CurrentHeightScore()) : 0.0;
    j["multiplier"] = gm ? gm->CurrentMultiplier() : 1;
    j["time_scale"] = rounded(world.deltaScale);
    // Indent -1 keeps the object on one line, and the replace handler substitutes invalid UTF-8 in
    // a barrel's name instead of throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RunTrace::flush() {
    out_.flush();
    // Closing the file makes is_open() false, so later flushes don't discard it again; the
    // stream's error state stays set, so good() keeps returning false.
    if (!out_.good() && out_.is_open()) {
        out_.close();
        discardPartialFile(path_);
    }
}

void RunTrace::Write(const World& world) {
    out_ << Line(world) << '\n';
}

}  // namespace cc
