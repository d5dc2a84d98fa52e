#pragma once
// A keyframed curve of one value over time, evaluated by cubic Hermite
// interpolation between keys (each key has its own in and out slope). Before the
// first key and after the last one the curve holds, loops or ping-pongs.
//
// In data (see docs/DATA_FORMAT.md):
//   {"keys": [[t, v, in, out], ...], "pre": "Clamp", "post": "Loop"}
//   {"keys": [{"t": 0, "v": 1, "in": 0, "out": 0}, ...]}
//   [[0, 0], [1, 1]]            keys without slopes get straight-line slopes
#include <string>
#include <vector>

#include "platform/FieldCodec.h"

namespace cc {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key; infinite = step
    float outTangent = 0;  // slope leaving the key; infinite = step
    bool operator==(const Keyframe&) const = default;
};

enum class WrapMode { Clamp, Loop, PingPong };

class Curve {
  public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys, WrapMode pre = WrapMode::Clamp,
                   WrapMode post = WrapMode::Clamp);

    // A straight line from (t0, v0) to (t1, v1), held outside.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // An S-shaped ease from (t0, v0) to (t1, v1) (flat slopes at both ends).
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    // The same value everywhere (keys at t0 and t1).
    static Curve Constant(float value) { return Constant(0, 1, value); }
    static Curve Constant(float t0, float t1, float value);

    // The value at time t. No keys: 0. One key: its value.
    float Evaluate(float t) const;
    float operator()(float t) const { return Evaluate(t); }

    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    float firstTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
    float lastTime() const { return keys_.empty() ? 0.f : keys_.back().time; }
    // Time of the last key minus time of the first key.
    float duration() const { return lastTime() - firstTime(); }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    // Gives every key the slopes of the straight lines to its neighbours.
    void setLinearTangents();

    bool operator==(const Curve&) const = default;

  private:
    float wrapTime(float t) const;
    std::vector<Keyframe> keys_;
};

}  // namespace cc

CC_ENUM_NAMES(cc::WrapMode, "Clamp", "Loop", "PingPong")

namespace cc {

template <>
struct Codec<Curve> {
    static std::string name() { return "curve"; }
    static void read(const nlohmann::json& j, Curve& v, LoadContext& ctx);
    static nlohmann::json write(const Curve& v);
};

}  // namespace cc
