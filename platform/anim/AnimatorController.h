#pragma once
// A state machine of animation states: named states playing clips,
// parameters (triggers, bools, floats, ints) and the transitions between
// states that they drive. Immutable once loaded; shared by every animator
// that uses it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationClip.h"

namespace cc {

struct LoadContext;

// Stable 32-bit FNV-1a hash of a name, as a signed int (state and parameter ids).
std::int32_t animatorHash(std::string_view name);

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0;  // bools and ints stored as 0/1 and whole numbers
};

struct AnimatorCondition {
    enum class Mode { Trigger, If, IfNot, Greater, Less, Equals, NotEquals };
    int parameter = -1;  // index into AnimatorController::parameters
    Mode mode = Mode::Trigger;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::int32_t shortNameHash = 0;             // animatorHash(name)
    std::int32_t fullPathHash = 0;              // animatorHash("Base Layer." + name)
    std::shared_ptr<const AnimationClip> clip;  // none: an empty state
    float speed = 1;
    float cycleOffset = 0;          // normalized start time on entry
    int cycleOffsetParameter = -1;  // a float parameter that overrides cycleOffset
    // Seconds of one pass: the clip's length, or 1 for an empty state.
    float length() const;
    bool looping() const { return clip && clip->looping(); }
};

struct AnimatorTransition {
    int from = -1;  // state index; -1 = any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalized time of the source state
    float duration = 0;                // seconds during which the animator reports a transition
    float offset = 0;                  // normalized start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController {
  public:
    std::string source;  // resource path or file it came from ("" when inline)
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // any-state ones first, then authored order
    int defaultState = 0;

    void setSource(const std::string& path) { source = path; }

    int findState(std::string_view name) const;
    int findStateByHash(std::int32_t hash) const;  // short or full path hash
    int findParameter(std::string_view name) const;

    // Transitions leaving a state (any-state transitions first), in the order they are tried.
    const std::vector<int>& transitionsFrom(int state) const {
        return outgoing_.at(static_cast<size_t>(state));
    }

    // Reads a controller from its JSON form (see platform/anim/README.md). Clips
    // may be inline or resource paths of clip files. Throws DataError with the
    // JSON pointer below `where` and the reason.
    static std::shared_ptr<const AnimatorController> parse(const nlohmann::json& j,
                                                           LoadContext& ctx,
                                                           const std::string& where = "");

  private:
    void index();
    std::unordered_map<std::string, int> stateByName_;
    std::unordered_map<std::string, int> parameterByName_;
    std::vector<std::vector<int>> outgoing_;
};

}  // namespace cc
