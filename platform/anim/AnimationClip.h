#pragma once
// A keyframed clip: channels that drive properties of the animator's object
// or of objects below it, and events placed at times within the clip.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Curve.h"
#include "platform/anim/AnimationEvent.h"

namespace cc {

struct LoadContext;

enum class ClipWrap { Once, Loop };

// What a channel drives on its target object.
enum class ClipProperty {
    PositionX,
    PositionY,
    PositionZ,  // local position
    RotationX,
    RotationY,
    RotationZ,  // local Euler angles, degrees
    ScaleX,
    ScaleY,
    ScaleZ,  // local scale
    Active,  // the object's own active flag (a step: >= 0.5 is on)
    Field,   // a number or one element of a vector/colour field
};

struct ClipChannel {
    std::string path;  // target below the animator's object ("" = the object itself)
    ClipProperty property = ClipProperty::PositionX;
    std::string component;  // registered component type name (Field channels)
    std::string field;      // field name (Field channels)
    int element = -1;       // x/y/z or r/g/b/a index in the field's value; -1 for a plain number
    Curve curve;

    // The channel's value at a clip time. Active channels step: the value of
    // the last key at or before `t` (the first key before it).
    float sample(float t) const;
};

class AnimationClip {
  public:
    std::string name;
    std::string source;  // resource path or file it came from ("" when inline)
    float length = 0;    // seconds
    ClipWrap wrap = ClipWrap::Once;
    std::vector<ClipChannel> channels;
    std::vector<AnimationEvent> events;  // sorted by time (authored order among equal times)

    bool looping() const { return wrap == ClipWrap::Loop; }
    // Clip time for a time since the clip started (wraps or holds at the end).
    float clipTime(double t) const;

    // Reads a clip from its JSON form (see platform/anim/README.md). Throws
    // DataError naming the JSON pointer below `where` and the reason.
    // Records where the clip came from; an unnamed clip takes the file's name.
    void setSource(const std::string& path);

    static std::shared_ptr<const AnimationClip> parse(const nlohmann::json& j, LoadContext& ctx,
                                                      const std::string& where = "");
};

}  // namespace cc
