#pragma once
// Plays an AnimatorController on its object: keeps the parameters, the current
// state and its time, takes transitions, writes the clip's channels to the
// object and its children, and delivers the clip's events. Runs in Update on
// frame time (scaled, or real time in UnscaledTime mode); deterministic.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Scratch.h"
#include "platform/TypeRegistry.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerCodec.h"
#include "platform/anim/ClipBinding.h"

namespace cc {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::int32_t shortNameHash = 0;
    std::int32_t fullPathHash = 0;
    float normalizedTime =
        0;  // passes of the state so far (counts on past 1; a loop's whole part is the pass)
    float length = 0;  // seconds of one pass
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

class Animator : public Component {
  public:
    // --- Data fields.
    AnimatorControllerAsset controller;  // resource path under resources/ or an inline controller
    float speed = 1;                     // playback rate of the whole machine (negative reads as 0)
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepStateOnDisable =
        false;  // resume where it was instead of restarting at the default state

    static void Fields(FieldList<Animator>& f);

    static std::int32_t StringToHash(std::string_view name) { return animatorHash(name); }

    // Replaces the controller (parameters back to their defaults, default state next frame).
    void setController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* runtimeController() const { return controller.get(); }

    // --- Parameters. Names the controller does not declare are ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool v);
    void SetFloat(std::string_view name, float v);
    void SetInteger(std::string_view name, int v);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // --- States.
    // Jumps to a state at once (no transition); false when there is no such state.
    bool Play(std::string_view stateName, float normalizedTime = 0);
    bool Play(std::int32_t stateHash, float normalizedTime = 0);
    bool HasState(std::int32_t stateHash) const;
    // Only layer 0 exists; other layers read as empty.
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    // Named handlers called for events of that name, before the receivers on the object.
    void onEvent(const std::string& function, std::function<void(const AnimationEvent&)> handler);

    // Advances the machine by `dt` seconds of its own clock now (also what Update does).
    void Tick(float dt);

    void Reserve() override;
    void OnDisable() override;
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    const AnimatorState* current() const;
    void sync();  // follows a controller set through the data field
    void reserveFor(const AnimatorController* c);
    void resetParameters();
    int parameterIndex(std::string_view name, AnimatorParameterType type) const;
    float parameter(int index) const;
    void setParameter(std::string_view name, AnimatorParameterType type, float v);
    void enter(int state, float normalizedTime);
    bool takeTransition();
    bool conditionsHold(const AnimatorTransition& t) const;
    // Fires events in (from, to] of the current state's time (or [from, to] right after entry).
    // Returns false when a handler changed the animator's state, or disabled or destroyed it.
    bool fireEvents(double from, double to);
    bool dispatch(const AnimationEvent& e);
    bool notifyEnter();
    void applyPose();
    // Nothing has restarted, disabled or switched off the animator since `epoch`.
    // Callers test their copy of the life token first: a handler may destroy it.
    bool stillCurrent(std::uint64_t epoch) const;

    const AnimatorController* boundController_ = nullptr;
    std::vector<float> params_;  // per controller parameter; triggers 0/1
    int state_ = -1;             // -1: not entered yet
    double time_ = 0;            // seconds since the state started, times the state's speed
    bool freshEntry_ = false;    // events at exactly time_ still due
    float transitionLeft_ = 0;
    std::uint64_t epoch_ = 0;  // bumped on every entry or reset
    ClipBinding binding_;
    Scratch<Ref<Component>> receivers_;  // of events and state entries
    std::unordered_map<std::string, std::vector<std::function<void(const AnimationEvent&)>>>
        handlers_;
};

}  // namespace cc

CC_ENUM_NAMES(cc::AnimatorUpdateMode, "Normal", "UnscaledTime")
