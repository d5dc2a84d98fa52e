/*
 * Turns a controller's JSON into a checked set of parameters, states and transitions, and answers
 * lookups by name or hash. parse() runs a reader that resolves names to list positions as it goes,
 * so parameters are read before states, and states before the transitions that refer to them. Once
 * the lists have their final order, index() builds the name maps and each state's outgoing
 * transitions. Problems in the data are thrown as errors carrying the JSON location, so a caller
 * gets either a complete controller or none.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimJson.h"
#include "platform/anim/AnimationAssets.h"

namespace cc {

using namespace animjson;

// 32-bit FNV-1a over the bytes of the name. The result depends on case and on every byte, and the
// unsigned arithmetic wraps by design.
std::int32_t animatorHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // Read as unsigned char so that bytes above 127 are not sign-extended, which would give
    // different hashes on platforms where char is signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

float AnimatorState::length() const {
    if (!clip) return 1;
    return clip->length > 0 ? clip->length : 0;
}

int AnimatorController::findState(std::string_view name) const {
    auto it = stateByName_.find(std::string(name));
    return it == stateByName_.end() ? -1 : it->second;
}

// Scans in list order and takes the first state whose short or full hash matches, so callers may
// pass either kind.
int AnimatorController::findStateByHash(std::int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].shortNameHash == hash || states[i].fullPathHash == hash)
            return static_cast<int>(i);
    return -1;
}

// The position returned also addresses the value in an animator's own parameter list, which is
// filled in the same order.
int AnimatorController::findParameter(std::string_view name) const {
    auto it = parameterByName_.find(std::string(name));
    return it == parameterByName_.end() ? -1 : it->second;
}

// Stores positions, not pointers, so it must run again after any change to the order or number of
// states, parameters or transitions.
void AnimatorController::index() {
    stateByName_.clear();
    parameterByName_.clear();
    for (size_t i = 0; i < states.size(); ++i) stateByName_[states[i].name] = static_cast<int>(i);
    for (size_t i = 0; i < parameters.size(); ++i)
        parameterByName_[parameters[i].name] = static_cast<int>(i);
    outgoing_.assign(states.size(), {});
    // Gives each state its candidates in the order they are tried, any-state transitions before
    // its own. With transitions any to 1, 0 to 1 and 1 to 0, state 0 gets {0, 1} and state 1 gets
    // {0, 2}.
    for (size_t s = 0; s < states.size(); ++s) {
        for (size_t t = 0; t < transitions.size(); ++t)
            if (transitions[t].from < 0) outgoing_[s].push_back(static_cast<int>(t));
        for (size_t t = 0; t < transitions.size(); ++t)
            if (transitions[t].from == static_cast<int>(s))
                outgoing_[s].push_back(static_cast<int>(t));
    }
}

namespace {

const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Trigger:
            return "Trigger";
        case AnimatorParameterType::Bool:
            return "Bool";
        case AnimatorParameterType::Float:
            return "Float";
        case AnimatorParameterType::Int:
            return "Int";
    }
    // Reached only for a value outside the enum.
    return "?";
}

// Searches the list directly because the name map is not built until reading has finished, while
// parameters are still being added.
int findLocal(const AnimatorController& c, const std::string& name) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
        if (c.parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Reads and checks the controller, one section at a time.
class ControllerReader {
  public:
    ControllerReader(AnimatorController& c, LoadContext& ctx, std::string where)
        : c_(c), ctx_(ctx), where_(std::move(where)) {}

    void read(const nlohmann::json& j) {
        expectObject(j, where_, {"parameters", "states", "default", "transitions"});
        // Parameters come first so that their declared types are known when a state's cycle offset
        // or a condition names one.
        if (const nlohmann::json* ps = member(j, "parameters")) readParameters(*ps);
        const nlohmann::json* ss = member(j, "states");
        if (!ss) throw error(where_, "missing \"states\"");
        readStates(*ss);
        // Has to follow the states, since the name is turned into a position in their list.
        // Without this key defaultState keeps its initial value.
        if (const nlohmann::json* d = member(j, "default")) {
            if (!d->is_string()) throw error(where_ + "/default", "expected a state name");
            c_.defaultState = stateIndex(d->get<std::string>(), where_ + "/default");
        }
        if (const nlohmann::json* ts = member(j, "transitions")) readTransitions(*ts);
        // Any-state transitions are tried first, in authored order among themselves.
        std::stable_partition(c_.transitions.begin(), c_.transitions.end(),
                              [](const AnimatorTransition& t) { return t.from < 0; });
    }

  private:
    void readParameters(const nlohmann::json& ps) {
        std::string at = where_ + "/parameters";
        if (!ps.is_array()) throw error(at, "expected a list");
        for (size_t i = 0; i < ps.size(); ++i) {
            // Each entry gets its own path, such as /parameters/2/type below the starting point,
            // so an error names the exact spot.
            std::string pat = at + "/" + std::to_string(i);
            const nlohmann::json& p = ps[i];
            expectObject(p, pat, {"name", "type", "default"});
            AnimatorParameter param;
            param.name = requiredString(p, "name", pat);
            std::string type = requiredString(p, "type", pat);
            if (type == "Trigger")
                param.type = AnimatorParameterType::Trigger;
            else if (type == "Bool")
                param.type = AnimatorParameterType::Bool;
            else if (type == "Float")
                param.type = AnimatorParameterType::Float;
            else if (type == "Int")
                param.type = AnimatorParameterType::Int;
            else
                throw error(pat + "/type",
                            "expected Trigger, Bool, Float or Int, not \"" + type + "\"");
            if (param.name.empty()) throw error(pat + "/name", "a parameter needs a name");
            // Names must be unique, because conditions and animator calls find a parameter by name
            // alone.
            if (findLocal(c_, param.name) >= 0)
                throw error(pat + "/name", "parameter \"" + param.name + "\" is declared twice");
            // Defaults end up as floats whatever the type: true becomes 1 and the integer 3
            // becomes 3.0. Triggers are refused one because they start unset.
            if (const nlohmann::json* d = member(p, "default")) {
                switch (param.type) {
                    case AnimatorParameterType::Trigger:
                        throw error(pat + "/default", "a trigger has no default");
                    case AnimatorParameterType::Bool:
                        param.defaultValue = boolean(p, "default", pat, false) ? 1.f : 0.f;
                        break;
                    case AnimatorParameterType::Float:
                        param.defaultValue = number(p, "default", pat, 0);
                        break;
                    case AnimatorParameterType::Int:
                        param.defaultValue = static_cast<float>(integer(p, "default", pat, 0));
                        break;
                }
                (void)d;
            }
            c_.parameters.push_back(param);
        }
    }

    void readStates(const nlohmann::json& ss) {
        std::string at = where_ + "/states";
        // An empty list is refused because an animator always needs a default state to enter.
        if (!ss.is_array() || ss.empty()) throw error(at, "expected a list of at least one state");
        for (size_t i = 0; i < ss.size(); ++i) {
            std::string sat = at + "/" + std::to_string(i);
            const nlohmann::json& s = ss[i];
            expectObject(s, sat, {"name", "clip", "speed", "cycleOffset"});
            AnimatorState state;
            state.name = requiredString(s, "name", sat);
            if (state.name.empty()) throw error(sat + "/name", "a state needs a name");
            // A transition's "from" uses this word for every state, so a state of that name could
            // not be told apart from it.
            if (state.name == "any")
                throw error(sat + "/name", "\"any\" is reserved for any-state transitions");
            for (const AnimatorState& other : c_.states)
                if (other.name == state.name)
                    throw error(sat + "/name", "state \"" + state.name + "\" is declared twice");
            state.shortNameHash = animatorHash(state.name);
            // Both hashes are stored so that a state called Idle is also found as "Base
            // Layer.Idle".
            state.fullPathHash = animatorHash("Base Layer." + state.name);
            state.speed = number(s, "speed", sat, 1);
            // Written as a negated test so that NaN is refused too; infinity needs the separate
            // check.
            if (!(state.speed >= 0) || !std::isfinite(state.speed))
                throw error(sat + "/speed", "the speed must be 0 or more");
            // A string names a Float parameter, read each time the state is entered; a number is a
            // fixed offset. Both count passes of the clip, so 0.5 starts halfway through.
            if (const nlohmann::json* off = member(s, "cycleOffset")) {
                if (off->is_string())
                    state.cycleOffsetParameter =
                        parameter(off->get<std::string>(), AnimatorParameterType::Float,
                                  sat + "/cycleOffset");
                else
                    state.cycleOffset = number(s, "cycleOffset", sat, 0);
            }
            if (const nlohmann::json* clip = member(s, "clip"))
                state.clip = readClip(*clip, sat + "/clip", state.name);
            c_.states.push_back(std::move(state));
        }
    }

    std::shared_ptr<const AnimationClip> readClip(const nlohmann::json& j, const std::string& at,
                                                  const std::string& stateName) {
        // An explicit null means a state without a clip, which still runs with a pass of 1 s.
        if (j.is_null()) return nullptr;
        if (j.is_string()) {
            try {
                return loadAnimationClip(j.get<std::string>());
            } catch (const DataError& e) {
                // An error that already names a file came with its own location and is passed on
                // unchanged. Otherwise it is given the place in this controller where the clip was
                // requested.
                if (!e.file().empty()) throw;
                throw e.in("", at);
            }
        }
        auto clip = AnimationClip::parse(j, ctx_, at);
        if (clip->name.empty()) {
            // The parsed clip is const, so the name is set on a copy. Only inline clips get the
            // state's name; one loaded by path has already been returned as it is.
            auto named = std::make_shared<AnimationClip>(*clip);
            named->name = stateName;
            return named;
        }
        return clip;
    }

    void readTransitions(const nlohmann::json& ts) {
        std::string at = where_ + "/transitions";
        if (!ts.is_array()) throw error(at, "expected a list");
        for (size_t i = 0; i < ts.size(); ++i) {
            std::string tat = at + "/" + std::to_string(i);
            const nlohmann::json& t = ts[i];
            expectObject(t, tat,
                         {"from", "to", "conditions", "exitTime", "duration", "offset",
                          "canTransitionToSelf"});
            AnimatorTransition tr;
            std::string from = requiredString(t, "from", tat);
            // -1 stands for any state, and the ordering, the index and the self-transition check
            // all test for a negative value.
            tr.from = from == "any" ? -1 : stateIndex(from, tat + "/from");
            tr.to = stateIndex(requiredString(t, "to", tat), tat + "/to");
            // Presence alone turns the exit time on, so an explicit 0 counts and is met at once.
            // Values above 1 mean later passes: 2.5 waits for two and a half.
            if (member(t, "exitTime")) {
                tr.hasExitTime = true;
                tr.exitTime = number(t, "exitTime", tat, 1);
                if (!(tr.exitTime >= 0))
                    throw error(tat + "/exitTime", "the exit time must be 0 or more");
            }
            tr.duration = number(t, "duration", tat, 0);
            if (!(tr.duration >= 0))
                throw error(tat + "/duration", "the duration must be 0 or more seconds");
            // Counted in passes of the target state, unlike the duration, which is in seconds.
            tr.offset = number(t, "offset", tat, 0);
            if (!(tr.offset >= 0)) throw error(tat + "/offset", "the offset must be 0 or more");
            tr.canTransitionToSelf = boolean(t, "canTransitionToSelf", tat, false);
            // A transition from a named state may target that same state without the flag, because
            // only any-state transitions are held back from their own target.
            if (tr.canTransitionToSelf && tr.from >= 0)
                throw error(tat + "/canTransitionToSelf",
                            "only any-state transitions take this flag");
            if (const nlohmann::json* cs = member(t, "conditions")) {
                if (!cs->is_array()) throw error(tat + "/conditions", "expected a list");
                for (size_t k = 0; k < cs->size(); ++k)
                    tr.conditions.push_back(
                        readCondition((*cs)[k], tat + "/conditions/" + std::to_string(k)));
            }
            // With neither, the animator's condition test would pass every time and the state
            // would be left as soon as it was entered.
            if (tr.conditions.empty() && !tr.hasExitTime)
                throw error(tat, "a transition needs conditions or an exit time");
            c_.transitions.push_back(std::move(tr));
        }
    }

    AnimatorCondition readCondition(const nlohmann::json& j, const std::string& at) {
        using Mode = AnimatorCondition::Mode;
        if (!j.is_object()) throw error(at, "expected a condition object");
        AnimatorCondition c;
        // The key that names the parameter picks the kind of condition, and the parameter's type
        // has to agree with it.
        if (member(j, "trigger")) {
            expectObject(j, at, {"trigger"});
            c.parameter = parameter(requiredString(j, "trigger", at),
                                    AnimatorParameterType::Trigger, at + "/trigger");
            c.mode = Mode::Trigger;
        } else if (member(j, "bool")) {
            expectObject(j, at, {"bool", "is"});
            c.parameter =
                parameter(requiredString(j, "bool", at), AnimatorParameterType::Bool, at + "/bool");
            // "is" may be left out: a bool condition alone requires true, and "is": false requires
            // the opposite.
            c.mode = boolean(j, "is", at, true) ? Mode::If : Mode::IfNot;
        } else if (member(j, "float") || member(j, "int")) {
            bool isInt = member(j, "int") != nullptr;
            const char* kind = isInt ? "int" : "float";
            // Only the chosen kind is in the key list, so "float" is not an accepted key once
            // "int" has been found.
            expectObject(j, at, {kind, "greater", "less", "equals", "notEquals"});
            c.parameter = parameter(
                requiredString(j, kind, at),
                isInt ? AnimatorParameterType::Int : AnimatorParameterType::Float, at + "/" + kind);
            // Counts the comparisons given. An int condition with both "greater": 0 and "less": 5
            // counts 2 and is refused; a range takes two conditions, which must both hold.
            int tests = 0;
            for (auto [key, mode] : {std::pair{"greater", Mode::Greater},
                                     {"less", Mode::Less},
                                     {"equals", Mode::Equals},
                                     {"notEquals", Mode::NotEquals}}) {
                if (!member(j, key)) continue;
                // Floats that change in small steps rarely hit a value exactly, so equality is
                // limited to ints.
                if (!isInt && (mode == Mode::Equals || mode == Mode::NotEquals))
                    throw error(at + "/" + key,
                                "float parameters compare with greater or less only");
                c.mode = mode;
                // Int thresholds are kept as floats, like the parameter values they are compared
                // with.
                c.threshold =
                    isInt ? static_cast<float>(integer(j, key, at, 0)) : number(j, key, at, 0);
                ++tests;
            }
            if (tests != 1)
                throw error(at, std::string("a ") + kind + " condition needs exactly one of " +
                                    (isInt ? "greater, less, equals, notEquals" : "greater, less"));
        } else {
            throw error(at, "expected a \"trigger\", \"bool\", \"float\" or \"int\" condition");
        }
        return c;
    }

    // The index of a parameter, declared now when the file did not list it.
    int parameter(const std::string& name, AnimatorParameterType type, const std::string& at) {
        if (name.empty()) throw error(at, "expected a parameter name");
        int i = findLocal(c_, name);
        // Appending leaves earlier positions valid: after two listed parameters the new one gets
        // index 2. It starts at 0, and this first use fixes its type, so a later use as another
        // type is refused.
        if (i < 0) {
            c_.parameters.push_back({name, type, 0});
            return static_cast<int>(c_.parameters.size() - 1);
        }
        AnimatorParameterType declared = c_.parameters[static_cast<size_t>(i)].type;
        if (declared != type)
            throw error(at, "parameter \"" + name + "\" is a " + typeName(declared) + ", not a " +
                                typeName(type));
        return i;
    }

    // Never returns -1: an unknown name throws, and the message lists the known states, for
    // example "Idle, Walk", to make a misspelling easy to spot.
    int stateIndex(const std::string& name, const std::string& at) const {
        for (size_t i = 0; i < c_.states.size(); ++i)
            if (c_.states[i].name == name) return static_cast<int>(i);
        std::string list;
        for (const AnimatorState& s : c_.states) list += (list.empty() ? "" : ", ") + s.name;
        throw error(at, "unknown state \"" + name + "\" (states: " + list + ")");
    }

    // Both references are borrowed for the length of one parse() call, where the reader is only a
    // temporary.
    AnimatorController& c_;
    LoadContext& ctx_;
    std::string where_;
};

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::parse(const nlohmann::json& j,
                                                                    LoadContext& ctx,
                                                                    const std::string& where) {
    // Filled through this non-const pointer and handed out as const, so animators sharing the
    // controller cannot change it through the result. If reading throws, the half-filled object is
    // dropped.
    auto c = std::make_shared<AnimatorController>();
    ControllerReader(*c, ctx, where).read(j);
    // Must come after reading, which moves any-state transitions to the front; positions taken
    // earlier would point at the wrong ones.
    c->index();
    return c;
}

}  // namespace cc
