/*
 * Runs a state machine over animation clips, one step per Tick(). A step advances the state's
 * time, writes the pose, fires the events passed, then takes at most one transition and poses the
 * new state as well. Event handlers and entry listeners run in the middle of this and may restart,
 * disable or destroy the animator, so a saved epoch and a life token are checked after calling
 * out. The controller is shared, read-only data. Parameters, state and time live in the animator,
 * and sync() ties them to the controller currently assigned.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

namespace {
// Times within this many seconds count as reached: frame steps add up in
// floats, and a key at 0.5 s must be reached on the 30th frame at 60 Hz.
constexpr double kTimeSlack = 1e-5;
// A looping clip's events fire for at most this many passes in one frame.
constexpr int kMaxPassesPerFrame = 100;
}  // namespace

// Accepts the short name or the full path: "Idle" and "Base Layer.Idle" both match the state named
// Idle.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    std::int32_t h = animatorHash(name);
    return h == shortNameHash || h == fullPathHash;
}

void Animator::Fields(FieldList<Animator>& f) {
    f.add("controller", &Animator::controller)
        .add("speed", &Animator::speed)
        .add("updateMode", &Animator::updateMode)
        .add("keepStateOnDisable", &Animator::keepStateOnDisable);
}

// ---------------------------------------------------------------- controller and parameters

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller = AnimatorControllerAsset(std::move(c));
    sync();
}

void Animator::sync() {
    // Compares addresses, so assigning the controller that is already bound restarts nothing and
    // keeps the parameter values.
    if (boundController_ == controller.get()) return;
    boundController_ = controller.get();
    resetParameters();
    // -1 makes the next Tick() enter the default state. The epoch bump below stops any event
    // delivery still running for the old state.
    state_ = -1;
    time_ = 0;
    transitionLeft_ = 0;
    freshEntry_ = false;
    ++epoch_;
    binding_.clear();
    reserveFor(boundController_);
}

// Works from the assigned controller, which sync() may not have bound yet, and leaves the playing
// state alone.
void Animator::Reserve() {
    reserveFor(controller.get());
}

void Animator::reserveFor(const AnimatorController* c) {
    // Room for the parameters and every state's targets, so that entering a state in play
    // allocates nothing.
    if (!c) return;
    params_.reserve(c->parameters.size());
    for (const AnimatorState& s : c->states)
        if (s.clip) binding_.reserveFor(*s.clip);
}

// Fills params_ in the controller's own order, so one index addresses a parameter in both lists.
void Animator::resetParameters() {
    params_.clear();
    if (!boundController_) return;
    for (const AnimatorParameter& p : boundController_->parameters)
        params_.push_back(p.defaultValue);
}

// A name declared with another type also gives -1, so SetBool() on a Float parameter does nothing
// and GetBool() on it reads false.
int Animator::parameterIndex(std::string_view name, AnimatorParameterType type) const {
    const AnimatorController* c = controller.get();
    if (!c) return -1;
    int i = c->findParameter(name);
    if (i < 0 || c->parameters[static_cast<size_t>(i)].type != type) return -1;
    return i;
}

float Animator::parameter(int index) const {
    if (index < 0) return 0;
    // Until sync() binds the assigned controller, params_ may be empty or belong to the previous
    // one. The declared default is read instead, which lets the const getters work before the
    // first Tick().
    if (boundController_ == controller.get() && static_cast<size_t>(index) < params_.size())
        return params_[static_cast<size_t>(index)];
    return controller.get()->parameters[static_cast<size_t>(index)].defaultValue;
}

void Animator::setParameter(std::string_view name, AnimatorParameterType type, float v) {
    // Binding first keeps the index and params_ on the same controller. A value set before the
    // first Tick() would otherwise be overwritten by the defaults.
    sync();
    int i = parameterIndex(name, type);
    if (i >= 0) params_[static_cast<size_t>(i)] = v;
}

void Animator::SetTrigger(std::string_view name) {
    setParameter(name, AnimatorParameterType::Trigger, 1);
}
void Animator::ResetTrigger(std::string_view name) {
    setParameter(name, AnimatorParameterType::Trigger, 0);
}
void Animator::SetBool(std::string_view name, bool v) {
    setParameter(name, AnimatorParameterType::Bool, v ? 1.f : 0.f);
}
void Animator::SetFloat(std::string_view name, float v) {
    setParameter(name, AnimatorParameterType::Float, v);
}
void Animator::SetInteger(std::string_view name, int v) {
    // Parameters share float storage, so integers are exact only up to 16777216 in magnitude.
    setParameter(name, AnimatorParameterType::Int, static_cast<float>(v));
}

bool Animator::GetBool(std::string_view name) const {
    return parameter(parameterIndex(name, AnimatorParameterType::Bool)) != 0;
}
float Animator::GetFloat(std::string_view name) const {
    return parameter(parameterIndex(name, AnimatorParameterType::Float));
}
int Animator::GetInteger(std::string_view name) const {
    return static_cast<int>(parameter(parameterIndex(name, AnimatorParameterType::Int)));
}
bool Animator::IsTriggerSet(std::string_view name) const {
    return parameter(parameterIndex(name, AnimatorParameterType::Trigger)) != 0;
}
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller.get()->findParameter(name) >= 0;
}

// ---------------------------------------------------------------- states

const AnimatorState* Animator::current() const {
    // Null before the first entry, after a reset, and while a newly assigned controller is not
    // bound yet, when state_ would index the wrong list.
    const AnimatorController* c = controller.get();
    if (!c || boundController_ != c || state_ < 0) return nullptr;
    return &c->states[static_cast<size_t>(state_)];
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
    const AnimatorController* c = controller.get();
    return c && Play(animatorHash(stateName), normalizedTime);
}

// Enters the state and tells the listeners now, but writes no pose and fires no events. The next
// Tick() does both, and freshEntry_ keeps events at the start time due until then.
bool Animator::Play(std::int32_t stateHash, float normalizedTime) {
    sync();
    const AnimatorController* c = controller.get();
    int s = c ? c->findStateByHash(stateHash) : -1;
    if (s < 0) return false;
    enter(s, normalizedTime);
    // The result is ignored and no member is read afterwards, because a listener may have
    // destroyed the animator.
    notifyEnter();
    return true;
}

bool Animator::HasState(std::int32_t stateHash) const {
    return controller && controller.get()->findStateByHash(stateHash) >= 0;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    const AnimatorController* c = controller.get();
    if (layer != 0 || !c) return info;
    const AnimatorState* s = current();
    // Before the first entry, the default state is reported at time 0.
    double t = s ? time_ : 0;
    if (!s) s = &c->states[static_cast<size_t>(c->defaultState)];
    info.shortNameHash = s->shortNameHash;
    info.fullPathHash = s->fullPathHash;
    info.length = s->length();
    // Not wrapped: 2.5 s into a 1 s loop reads 2.5, halfway through the third pass.
    info.normalizedTime = static_cast<float>(t / info.length);
    info.speed = s->speed;
    info.loop = s->looping();
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer == 0 && current() && transitionLeft_ > 0;
}

void Animator::onEvent(const std::string& function,
                       std::function<void(const AnimationEvent&)> handler) {
    handlers_[function].push_back(std::move(handler));
}

void Animator::enter(int state, float normalizedTime) {
    const AnimatorController* c = controller.get();
    const AnimatorState& s = c->states[static_cast<size_t>(state)];
    // The requested start and the offset both count passes. A request of 0.25 with offset 0.5 on a
    // 2 s clip starts at 1.5 s. An offset parameter replaces the fixed offset and is read at the
    // moment of entry.
    float offset = s.cycleOffset;
    if (s.cycleOffsetParameter >= 0) offset = parameter(s.cycleOffsetParameter);
    state_ = state;
    time_ = static_cast<double>(normalizedTime + offset) * s.length();
    if (time_ < 0) time_ = 0;
    freshEntry_ = true;
    transitionLeft_ = 0;
    ++epoch_;
    binding_.bind(s.clip, gameObject());
}

void Animator::OnDisable() {
    if (keepStateOnDisable) return;
    // Start over at the default state next time; pending triggers are dropped,
    // the other parameters keep their values.
    const AnimatorController* c = controller.get();
    // With an unbound controller assigned, its parameter list does not line up with params_, so
    // the loop is skipped.
    if (c && boundController_ == c)
        for (size_t i = 0; i < params_.size(); ++i)
            if (c->parameters[i].type == AnimatorParameterType::Trigger) params_[i] = 0;
    state_ = -1;
    time_ = 0;
    transitionLeft_ = 0;
    freshEntry_ = false;
    ++epoch_;
    binding_.clear();
}

// ---------------------------------------------------------------- frame step

void Animator::Update() {
    const Time& t = world().time();
    Tick(updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

bool Animator::stillCurrent(std::uint64_t epoch) const {
    return epoch_ == epoch && isActiveAndEnabled();
}

void Animator::Tick(float dt) {
    sync();
    const AnimatorController* c = controller.get();
    if (!c) return;
    // Must be tested before any member is read after a callback, since the callback may have
    // destroyed this object.
    std::shared_ptr<LifeToken> life = lifeToken();
    // Handlers may replace the controller or destroy the animator: the clip
    // whose events are being delivered stays alive until this step ends.
    std::shared_ptr<const AnimatorController> keep = controller.shared();
    if (state_ < 0) {
        enter(c->defaultState, 0);
        if (!notifyEnter()) return;
    }
    float rate = std::max(0.f, speed);
    const AnimatorState& s = c->states[static_cast<size_t>(state_)];
    double from = time_;
    // The state's speed scales its time but not the transition countdown. With dt 0.1, speed 2 and
    // state speed 0.5, time_ grows by 0.1 while transitionLeft_ drops by 0.2.
    time_ += static_cast<double>(dt) * rate * std::max(0.f, s.speed);
    transitionLeft_ -= dt * rate;
    if (transitionLeft_ <= kTimeSlack) transitionLeft_ = 0;

    // Saved before posing, because an Active channel can switch off the animator's own object.
    std::uint64_t epoch = epoch_;
    applyPose();
    if (!life->alive || !stillCurrent(epoch)) return;
    // The old state's events go first, so those passed in this step are delivered even if the step
    // also leaves the state.
    if (!fireEvents(from, time_)) return;
    if (!takeTransition()) return;
    epoch = epoch_;
    applyPose();
    if (!life->alive || !stillCurrent(epoch)) return;
    // An empty window: only events at the entry time itself are due, through freshEntry_.
    if (!fireEvents(time_, time_)) return;
    notifyEnter();
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    if (t.hasExitTime) {
        const AnimatorState& s = controller.get()->states[static_cast<size_t>(state_)];
        // time_ keeps counting across loops, so an exit time of 0.75 on a 2 s clip is reached at
        // 1.5 s and stays reached on later passes.
        if (time_ + kTimeSlack < static_cast<double>(t.exitTime) * s.length()) return false;
    }
    for (const AnimatorCondition& cond : t.conditions) {
        float v = parameter(cond.parameter);
        bool ok = false;
        switch (cond.mode) {
            // Testing a trigger does not use it up. takeTransition() clears it once all the
            // conditions hold.
            case AnimatorCondition::Mode::Trigger:
            case AnimatorCondition::Mode::If:
                ok = v != 0;
                break;
            case AnimatorCondition::Mode::IfNot:
                ok = v == 0;
                break;
            case AnimatorCondition::Mode::Greater:
                ok = v > cond.threshold;
                break;
            case AnimatorCondition::Mode::Less:
                ok = v < cond.threshold;
                break;
            // Exact comparison suits whole numbers; the controller reader accepts it for Int
            // parameters only.
            case AnimatorCondition::Mode::Equals:
                ok = v == cond.threshold;
                break;
            case AnimatorCondition::Mode::NotEquals:
                ok = v != cond.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::takeTransition() {
    // No new transition starts until the last one's duration has run out, though triggers set
    // meanwhile stay pending.
    if (transitionLeft_ > 0) return false;
    const AnimatorController* c = controller.get();
    for (int index : c->transitionsFrom(state_)) {
        const AnimatorTransition& t = c->transitions[static_cast<size_t>(index)];
        // Without this, an any-state transition whose condition stays true would re-enter its own
        // target again and again.
        if (t.from < 0 && t.to == state_ && !t.canTransitionToSelf) continue;
        if (!conditionsHold(t)) continue;
        for (const AnimatorCondition& cond : t.conditions)
            if (cond.mode == AnimatorCondition::Mode::Trigger)
                params_[static_cast<size_t>(cond.parameter)] = 0;
        enter(t.to, t.offset);
        // Set after enter(), which zeroes it. The pose does not blend: the duration only delays
        // the next transition and drives IsInTransition().
        transitionLeft_ = t.duration;
        return true;
    }
    return false;
}

void Animator::applyPose() {
    const AnimatorState* s = current();
    // A state without a clip writes nothing, so the targets keep the values they had.
    if (!s || !s->clip || !binding_.clip()) return;
    binding_.apply(s->clip->clipTime(time_));
}

bool Animator::fireEvents(double from, double to) {
    // Cleared even when nothing can fire, so the inclusive start applies to one window only.
    bool inclusive = freshEntry_;
    freshEntry_ = false;
    const AnimatorState* s = current();
    if (!s || !s->clip || s->clip->events.empty() || to < from) return true;
    const AnimationClip& clip = *s->clip;
    // The slack shifts both ends alike, so adjoining windows never share an event. One at 0.5 s
    // fires in a window ending at 0.499995, and the next, starting there, needs a time above
    // 0.500005.
    auto due = [&](double t) {
        bool afterStart = inclusive ? t >= from - kTimeSlack : t > from + kTimeSlack;
        return afterStart && t <= to + kTimeSlack;
    };
    if (!clip.looping()) {
        for (const AnimationEvent& e : clip.events)
            if (due(e.time) && !dispatch(e)) return false;
        return true;
    }
    double len = clip.length;
    if (len <= 0) return true;
    // Finds the passes the window touches. For a 1 s loop going from 0.9 to 2.1 these are passes 0
    // to 2, and an event at 0 fires at 1.0 and 2.0.
    auto first = static_cast<long long>(std::floor((from - kTimeSlack) / len));
    auto last = static_cast<long long>(std::floor((to + kTimeSlack) / len));
    // Keeps the latest passes when there are too many: with last at 250, delivery starts at pass
    // 151.
    first = std::max(first, last - kMaxPassesPerFrame + 1);
    for (long long pass = std::max(0LL, first); pass <= last; ++pass) {
        double base = static_cast<double>(pass) * len;
        for (const AnimationEvent& e : clip.events)
            if (due(base + e.time) && !dispatch(e)) return false;
    }
    return true;
}

bool Animator::dispatch(const AnimationEvent& e) {
    std::shared_ptr<LifeToken> life = lifeToken();
    std::uint64_t epoch = epoch_;
    if (auto it = handlers_.find(e.function); it != handlers_.end()) {
        auto handlers = it->second;  // a handler may register more
        for (auto& h : handlers) {
            h(e);
            if (!life->alive || !stillCurrent(epoch)) return false;
        }
    }
    // Receivers are listed before any is called, since one may add or remove components. Listing
    // them after the named handlers also picks up components those handlers added.
    auto lease = receivers_.take();
    for (auto& comp : gameObject().components())
        if (!comp->destroying() && comp->as<AnimationEventReceiver>())
            lease.list.emplace_back(comp.get());
    for (auto& r : lease.list) {
        Component* comp = r.get();
        // Null once an earlier receiver has destroyed this component.
        if (!comp) continue;
        comp->as<AnimationEventReceiver>()->OnAnimationEvent(e);
        if (!life->alive || !stillCurrent(epoch)) return false;
    }
    return true;
}

// Returns false when a listener restarted or destroyed the animator, and Tick() must then stop.
bool Animator::notifyEnter() {
    std::shared_ptr<LifeToken> life = lifeToken();
    std::uint64_t epoch = epoch_;
    auto lease = receivers_.take();
    std::vector<Ref<Component>>& listeners = lease.list;
    for (auto& comp : gameObject().components())
        if (!comp->destroying() && comp->as<AnimatorStateListener>())
            listeners.emplace_back(comp.get());
    if (listeners.empty()) return true;
    // One snapshot, so every listener gets the same description of the entry.
    AnimatorStateInfo info = GetCurrentStateInfo();
    for (auto& r : listeners) {
        Component* comp = r.get();
        if (!comp) continue;
        comp->as<AnimatorStateListener>()->OnAnimatorStateEnter(*this, info);
        if (!life->alive || epoch_ != epoch) return false;
    }
    return true;
}

// Covers what decides later playback: state, time, countdown and parameters. No current state
// hashes as 0.
void Animator::HashState(StateHasher& h) const {
    const AnimatorState* s = current();
    h.value(s ? s->shortNameHash : 0);
    h.value(time_);
    h.value(transitionLeft_);
    for (float p : params_) h.value(p);
}

CC_COMPONENT(Animator)

}  // namespace cc
