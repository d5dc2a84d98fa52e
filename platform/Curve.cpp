/*
 * Evaluates keyframed curves by cubic Hermite interpolation and converts them to and from JSON.
 * The constructor sorts the keys by time, which the segment search in Evaluate relies on; Evaluate
 * first wraps the time into the range of the keys. Reading fills slopes the data leaves out with
 * those of straight lines between neighbouring keys. Each nested reader rethrows a DataError with
 * the index or field name it was working on, so the place of the error builds up from the inside
 * out.
 */
#include "platform/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cc {

Curve::Curve(std::vector<Keyframe> keys, WrapMode pre, WrapMode post)
    : preWrapMode(pre), postWrapMode(post), keys_(std::move(keys)) {
    // Stable, so keys that share a time keep the order they were given in.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Two equal times have no slope; 0 avoids the division.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Flat slopes at both ends give the slow start and finish: from 0 to 10 over one second, t =
    // 0.25 yields about 1.56, not 2.5.
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::Constant(float t0, float t1, float value) {
    return Curve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void Curve::setLinearTangents() {
    for (size_t i = 0; i < keys_.size(); ++i) {
        auto slope = [&](size_t a, size_t b) {
            float dt = keys_[b].time - keys_[a].time;
            return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.f;
        };
        // The first key borrows the slope of the segment after it, the last key repeats the one
        // before it, and a lone key gets 0. Values 0, 10, 10 at times 0, 1, 2 give the middle key
        // 10 in and 0 out.
        float in = i > 0 ? slope(i - 1, i) : (i + 1 < keys_.size() ? slope(i, i + 1) : 0.f);
        float out = i + 1 < keys_.size() ? slope(i, i + 1) : in;
        keys_[i].inTangent = in;
        keys_[i].outTangent = out;
    }
}

// Needs at least one key. A time within the keys is returned unchanged; outside, the mode of that
// side decides.
float Curve::wrapTime(float t) const {
    float first = keys_.front().time, last = keys_.back().time;
    WrapMode mode;
    if (t < first)
        mode = preWrapMode;
    else if (t > last)
        mode = postWrapMode;
    else
        return t;
    float len = last - first;
    // Keys that all share one time leave no length to repeat, so they clamp in every mode.
    if (len <= 0 || mode == WrapMode::Clamp) return std::clamp(t, first, last);
    if (mode == WrapMode::Loop) {
        // With keys from 1 to 3, t = 3.5 is 2.5 past the start, wraps to 0.5 and gives 1.5; t =
        // 0.5 lies 0.5 before the start and gives 2.5.
        float x = fmodExact(t - first, len);
        if (x < 0) x += len;
        return first + x;
    }
    // Otherwise the curve runs forth and back, with a period of twice the length. With keys from 1
    // to 3, t = 3.5 is 2.5 into a period of 4; past 2 it is mirrored to 1.5, giving 2.5.
    float x = fmodExact(t - first, 2 * len);
    if (x < 0) x += 2 * len;
    if (x > len) x = 2 * len - x;
    return first + x;
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    // NaN fails every comparison and would defeat the search below, so it takes the first value.
    if (keys_.size() == 1 || std::isnan(t)) return keys_.front().value;
    t = wrapTime(t);
    // These two exits leave t strictly between the first and last key, so the search finds a key
    // that has another before it.
    if (t >= keys_.back().time) return keys_.back().value;
    if (t <= keys_.front().time) return keys_.front().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // An infinite slope on either side makes a step: the earlier value holds until the next key's
    // time. With value 1 at time 0 and 5 at time 2, t = 1.9 gives 1 and t = 2 gives 5.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Slopes are per unit of time while s runs from 0 to 1, hence the factor dt. A line from 0 to
    // 10 over 2 seconds has slope 5; at t = 0.5 the terms are 0, 1.40625, 1.5625 and -0.46875,
    // which sum to 2.5.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// ---------------------------------------------------------------- data

namespace {

using nlohmann::json;

// A slope is a number, or "inf" / "-inf" for a step.
float readTangent(const json& j) {
    if (j.is_number()) return detail::toFloat(j);
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "inf" || s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-inf" || s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    throw DataError(R"(expected a slope: a number, "inf" or "-inf")");
}

json writeTangent(float v) {
    // JSON has no infinite numbers, so a step is written as a string that readTangent accepts.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

float readNumber(const json& j, const char* what) {
    if (!j.is_number()) throw DataError(std::string("expected a number (") + what + ")");
    return detail::toFloat(j);
}

// One key; `hasIn` / `hasOut` tell whether the data gave the slopes.
Keyframe readKey(const json& j, bool& hasIn, bool& hasOut) {
    Keyframe k;
    hasIn = hasOut = false;
    if (j.is_array()) {
        // Slopes come as a pair or not at all in this form; the object form can give just one.
        if (j.size() != 2 && j.size() != 4)
            throw DataError("expected a key [time, value] or [time, value, in, out]");
        try {
            k.time = readNumber(j[0], "time");
        } catch (const DataError& e) {
            throw e.at(0);
        }
        try {
            k.value = readNumber(j[1], "value");
        } catch (const DataError& e) {
            throw e.at(1);
        }
        if (j.size() == 4) {
            for (size_t i : {2u, 3u}) try {
                    (i == 2 ? k.inTangent : k.outTangent) = readTangent(j[i]);
                } catch (const DataError& e) {
                    throw e.at(i);
                }
            hasIn = hasOut = true;
        }
        return k;
    }
    if (!j.is_object()) throw DataError(R"(expected a key [t, v, in, out] or {"t":, "v":})");
    // Checked up front, because the loop below sees only the fields that are present.
    if (!j.contains("t") || !j.contains("v")) throw DataError(R"(a key needs "t" and "v")");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        try {
            if (key == "t")
                k.time = readNumber(*it, "time");
            else if (key == "v")
                k.value = readNumber(*it, "value");
            else if (key == "in")
                k.inTangent = readTangent(*it), hasIn = true;
            else if (key == "out")
                k.outTangent = readTangent(*it), hasOut = true;
            else
                throw DataError("unknown key field \"" + key + "\" (t, v, in, out)");
        } catch (const DataError& e) {
            throw e.at(key);
        }
    }
    return k;
}

std::vector<Keyframe> readKeys(const json& j) {
    if (!j.is_array()) throw DataError("expected a list of keys");
    std::vector<Keyframe> keys;
    std::vector<bool> hasIn, hasOut;
    for (size_t i = 0; i < j.size(); ++i) {
        bool in, out;
        try {
            keys.push_back(readKey(j[i], in, out));
            // Equal times are refused too, so every segment read from data has a positive length.
            if (i > 0 && !(keys[i].time > keys[i - 1].time))
                throw DataError("key times must increase (" + json(keys[i].time).dump() +
                                " after " + json(keys[i - 1].time).dump() + ")");
        } catch (const DataError& e) {
            throw e.at(i);
        }
        hasIn.push_back(in);
        hasOut.push_back(out);
    }
    // The times already increase, so sorting moves nothing and index i means the same key in both
    // lists. For [[0, 0], [2, 10]] all four slopes become 5.
    Curve linear(keys);
    linear.setLinearTangents();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!hasIn[i]) keys[i].inTangent = linear.keys()[i].inTangent;
        if (!hasOut[i]) keys[i].outTangent = linear.keys()[i].outTangent;
    }
    return keys;
}

}  // namespace

// The curve is assigned only after everything has been read, so a DataError leaves the old one
// untouched.
void Codec<Curve>::read(const json& j, Curve& v, LoadContext& ctx) {
    if (j.is_array()) {
        v = Curve(readKeys(j));
        return;
    }
    if (!j.is_object() || !j.contains("keys"))
        throw DataError(R"(expected a curve {"keys": [[t, v, in, out], ...]} or a list of keys)");
    std::vector<Keyframe> keys;
    WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        try {
            if (key == "keys")
                keys = readKeys(*it);
            else if (key == "pre")
                Codec<WrapMode>::read(*it, pre, ctx);
            else if (key == "post")
                Codec<WrapMode>::read(*it, post, ctx);
            else
                throw DataError("unknown curve field \"" + key + "\" (keys, pre, post)");
        } catch (const DataError& e) {
            throw e.at(key);
        }
    }
    v = Curve(std::move(keys), pre, post);
}

// Writes all four numbers of each key and both wrap modes, so reading the result back has no
// slopes to fill in.
json Codec<Curve>::write(const Curve& v) {
    json keys = json::array();
    for (auto& k : v.keys())
        keys.push_back({k.time, k.value, writeTangent(k.inTangent), writeTangent(k.outTangent)});
    return {{"keys", std::move(keys)},
            {"pre", Codec<WrapMode>::write(v.preWrapMode)},
            {"post", Codec<WrapMode>::write(v.postWrapMode)}};
}

}  // namespace cc
