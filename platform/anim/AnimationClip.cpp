/*
 * Builds animation clips from JSON, maps running time to clip time and samples channels. Parsing
 * reads the channels and events first, because the default length is the latest time found in
 * either, and only then checks the events against that length and sorts them. Component fields are
 * resolved through TypeRegistry during parsing, so a component type must be registered before a
 * clip that names it is loaded. The first fault throws, so a caller never receives a half-built
 * clip.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/TypeRegistry.h"
#include "platform/anim/AnimJson.h"

namespace cc {

using namespace animjson;

// Numeric properties take the curve's value, but Active is a switch and must not blend: it holds
// the value of the last key reached. With keys 1 at 0 s and 0 at 0.5 s, t = 0.3 gives 1 and t =
// 0.5 gives 0. Before the first key the first value applies. The early break relies on the keys
// being in time order.
float ClipChannel::sample(float t) const {
    if (property != ClipProperty::Active) return curve.Evaluate(t);
    const auto& keys = curve.keys();
    if (keys.empty()) return 0;
    float v = keys.front().value;
    for (const Keyframe& k : keys) {
        if (k.time > t + 1e-5f) break;  // a key reached within float error counts
        v = k.value;
    }
    return v;
}

// A clip that does not loop holds at its end, while a looping one wraps: with length 2, t = 5
// gives 1 and t = 2 gives 0. The first test also keeps a zero length away from fmod. The wrap is
// done in double so that a long running time keeps its precision until it has been reduced.
float AnimationClip::clipTime(double t) const {
    if (t <= 0 || length <= 0) return 0;
    if (!looping()) return t >= length ? length : static_cast<float>(t);
    return static_cast<float>(std::fmod(t, static_cast<double>(length)));
}

void AnimationClip::setSource(const std::string& path) {
    source = path;
    // A name given in the file wins, which is why this runs after parsing. "Animations/Ball" gives
    // "Ball"; without a slash, npos + 1 wraps to 0 and the whole path is used.
    if (name.empty()) name = path.substr(path.find_last_of('/') + 1);
}

namespace {

struct PropertyName {
    const char* name;
    ClipProperty property;
};
// Names must match exactly, and plain "rotation" is a second spelling of rotation.z. The error
// text in parseChannel lists the names separately, so a new entry has to be added there too.
constexpr PropertyName kProperties[] = {
    {"position.x", ClipProperty::PositionX}, {"position.y", ClipProperty::PositionY},
    {"position.z", ClipProperty::PositionZ}, {"rotation.x", ClipProperty::RotationX},
    {"rotation.y", ClipProperty::RotationY}, {"rotation.z", ClipProperty::RotationZ},
    {"rotation", ClipProperty::RotationZ},   {"scale.x", ClipProperty::ScaleX},
    {"scale.y", ClipProperty::ScaleY},       {"scale.z", ClipProperty::ScaleZ},
    {"active", ClipProperty::Active},
};

// The element index of `element` in a field of codec type `type`; -1 for a
// plain number. Throws when the field cannot be animated that way.
int elementIndex(const std::string& type, const std::string& element, const std::string& at) {
    std::string names;
    if (type == "float" || type == "double" || type == "int" || type == "bool") {
        if (element.empty()) return -1;
        throw error(at, "field of type " + type + " has no element \"" + element + "\"");
    }
    // The order of the letters is the element order: the position found below becomes the index,
    // so "b" in "rgba" gives 2.
    if (type == "vec2")
        names = "xy";
    else if (type == "vec3")
        names = "xyz";
    else if (type == "color")
        names = "rgba";
    else
        throw error(at, "a field of type " + type + " cannot be animated");
    // The size test is needed because only the first character is looked up; without it "xy" would
    // pass as "x".
    if (element.size() == 1 && names.find(element[0]) != std::string::npos)
        return static_cast<int>(names.find(element[0]));
    std::string list;
    for (char c : names) list += std::string(list.empty() ? "" : ", ") + c;
    throw error(at, "a " + type + " field needs an element (" + list + ")" +
                        (element.empty() ? "" : ", not \"" + element + "\""));
}

ClipChannel parseChannel(const nlohmann::json& j, LoadContext& ctx, const std::string& at) {
    expectObject(j, at, {"path", "property", "component", "field", "curve"});
    ClipChannel ch;
    ch.path = string(j, "path", at, "");
    bool hasProperty = member(j, "property") != nullptr;
    bool hasField = member(j, "component") || member(j, "field");
    // Equal flags mean that both kinds of target were given, or neither. Either "component" or
    // "field" alone is enough to set hasField, and requiredString then reports the missing one.
    if (hasProperty == hasField)
        throw error(at, "a channel drives either a \"property\" or a \"component\" \"field\"");
    if (hasProperty) {
        std::string name = requiredString(j, "property", at);
        bool found = false;
        for (const PropertyName& p : kProperties)
            if (name == p.name) {
                ch.property = p.property;
                found = true;
            }
        if (!found)
            throw error(at + "/property",
                        "unknown property \"" + name +
                            "\" (expected position.x/y/z, rotation.x/y/z, scale.x/y/z or active)");
    } else {
        ch.property = ClipProperty::Field;
        ch.component = requiredString(j, "component", at);
        std::string field = requiredString(j, "field", at);
        std::string element;
        // The split is at the first dot: "tint.r" gives field "tint" and element "r". In "a.b.c"
        // the element is "b.c", which elementIndex refuses. The registry look-up below needs the
        // bare field name.
        if (auto dot = field.find('.'); dot != std::string::npos) {
            element = field.substr(dot + 1);
            field = field.substr(0, dot);
        }
        ch.field = field;
        const TypeInfo* type = TypeRegistry::instance().find(ch.component);
        if (!type)
            throw error(at + "/component", "unknown component type \"" + ch.component + "\"");
        const FieldInfo* info = type->field(field);
        if (!info) throw error(at + "/field", ch.component + " has no field \"" + field + "\"");
        ch.element = elementIndex(info->typeName, element, at + "/field");
    }
    const nlohmann::json* curve = member(j, "curve");
    if (!curve) throw error(at, "missing \"curve\"");
    try {
        Codec<Curve>::read(*curve, ch.curve, ctx);
    } catch (const DataError& e) {
        // The codec reports positions relative to the curve value, so the key and the channel's
        // pointer are put in front. The file name is still left empty for parseFile to supply.
        throw e.at("curve").in("", at);
    }
    if (ch.curve.empty()) throw error(at + "/curve", "a channel needs at least one key");
    return ch;
}

// The time is not range-checked here, because the clip's length may depend on events that have not
// been read yet; AnimationClip::parse checks it afterwards.
AnimationEvent parseEvent(const nlohmann::json& j, const std::string& at) {
    expectObject(j, at, {"time", "function", "string", "float", "int"});
    AnimationEvent e;
    if (!member(j, "time")) throw error(at, "missing \"time\"");
    e.time = number(j, "time", at, 0);
    e.function = requiredString(j, "function", at);
    // requiredString accepts an empty string, so this case needs its own test.
    if (e.function.empty()) throw error(at + "/function", "an event needs a function name");
    e.stringParameter = string(j, "string", at, "");
    e.floatParameter = number(j, "float", at, 0);
    e.intParameter = integer(j, "int", at, 0);
    return e;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::parse(const nlohmann::json& j, LoadContext& ctx,
                                                          const std::string& where) {
    expectObject(j, where, {"name", "length", "wrap", "channels", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = string(j, "name", where, "");
    std::string wrap = string(j, "wrap", where, "Once");
    if (wrap == "Once")
        clip->wrap = ClipWrap::Once;
    else if (wrap == "Loop")
        clip->wrap = ClipWrap::Loop;
    else
        throw error(where + "/wrap", "expected \"Once\" or \"Loop\", not \"" + wrap + "\"");

    // Starting at 0 gives a clip without channels and events a default length of 0, which is
    // accepted unless it loops.
    float lastKey = 0;
    if (const nlohmann::json* chs = member(j, "channels")) {
        if (!chs->is_array()) throw error(where + "/channels", "expected a list");
        for (size_t i = 0; i < chs->size(); ++i) {
            clip->channels.push_back(
                parseChannel((*chs)[i], ctx, where + "/channels/" + std::to_string(i)));
            lastKey = std::max(lastKey, clip->channels.back().curve.lastTime());
        }
    }
    if (const nlohmann::json* evs = member(j, "events")) {
        if (!evs->is_array()) throw error(where + "/events", "expected a list");
        for (size_t i = 0; i < evs->size(); ++i) {
            clip->events.push_back(parseEvent((*evs)[i], where + "/events/" + std::to_string(i)));
            lastKey = std::max(lastKey, clip->events.back().time);
        }
    }
    // A given length wins over the computed one. With a last key at 1.5 s and an event at 2 s the
    // default is 2; writing a length of 1 instead makes the event fail the check below, while the
    // key is accepted.
    clip->length = number(j, "length", where, lastKey);
    // The comparison is negated so that NaN, which fails every ordering test, is refused as well.
    if (!(clip->length >= 0) || !std::isfinite(clip->length))
        throw error(where + "/length", "the length must be 0 or more seconds");
    if (clip->looping() && clip->length <= 0)
        throw error(where + "/length", "a looping clip needs a length above 0");
    // Both ends are allowed, so an event may sit exactly at the clip's length. This runs before
    // the sort, while the index still matches the position in the file that the error names.
    for (size_t i = 0; i < clip->events.size(); ++i) {
        float t = clip->events[i].time;
        if (!(t >= 0 && t <= clip->length))
            throw error(where + "/events/" + std::to_string(i) + "/time",
                        "the event time must lie within the clip (0 to " +
                            std::to_string(clip->length) + " s)");
    }
    // The sort is stable, so events with the same time keep their order from the file.
    std::stable_sort(
        clip->events.begin(), clip->events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace cc
