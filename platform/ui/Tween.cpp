/*
 * Plays tweens and sequences by advancing a tree of runners one frame at a time. The builders fill
 * a TweenDef with settings and closures over the target, play() wraps a copy of it in a TweenRun,
 * and a routine on the owner feeds frame time to TweenRunner::advance. A leaf turns that time into
 * eased progress and writes its value; a sequence hands the time to the runners of its current
 * step. Time left over at an end passes on to the next pass or step, so chains do not drift with
 * the frame rate.
 */
#include "platform/ui/Tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

namespace cc {

// ------------------------------------------------------------------ eases

float easeValue(Ease e, float t) {
    t = clamp01(t);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::OutElastic: {
            // The formula does not land on its ends: at t = 1 it gives about 1.0005, so both ends
            // return t itself.
            if (t <= 0 || t >= 1) return t;
            constexpr float c4 = (2 * kPi) / 3;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
        // Four arcs of one parabola, each shifted to its own centre and raised so that neighbours
        // meet at 1. At t = 2 / 2.75 the second arc gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1, and
        // so does the third.
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

// ------------------------------------------------------------------ definition

struct TweenDef {
    using Values = std::array<float, 4>;
    float duration = 0, delay = 0;
    Ease easing = Ease::Linear;
    std::optional<Curve> curve;
    int loops = 1;
    TweenLoop loopType = TweenLoop::Restart;
    bool unscaled = false;
    std::function<void()> complete;

    // A leaf drives values: read the current ones, write new ones, say whether
    // the target still exists.
    std::function<bool()> alive;
    // get, set, from and to must agree on what each of the four slots holds; unused slots stay 0
    // at both ends.
    std::function<Values()> get;
    std::function<void(const Values&)> set;
    bool hasFrom = false;
    Values from{}, to{};
    std::function<void()> action;  // Call

    bool sequence = false;
    std::vector<std::vector<std::shared_ptr<const TweenDef>>> steps;

    float eased(float p) const { return curve ? curve->Evaluate(p) : easeValue(easing, p); }
    // A step lasts as long as its longest child, counting the child's delay and all its passes.
    // Steps of {0.1} and {0.1, 0.2} seconds give 0.1 + 0.2 = 0.3.
    float pass() const {
        if (!sequence) return duration;
        float total = 0;
        for (auto& step : steps) {
            float longest = 0;
            for (auto& t : step) longest = std::max(longest, t->delay + t->total());
            total += longest;
        }
        return total;
    }
    // All passes (a tween that loops for ever: one pass).
    float total() const { return pass() * static_cast<float>(loops > 0 ? loops : 1); }
};

// One playing tween (or sequence) of a definition.
struct TweenRunner {
    std::shared_ptr<const TweenDef> def;
    float delayLeft = 0;
    float into = 0;  // time into the current pass
    int pass = 0;
    bool begun = false, done = false, dead = false;
    TweenDef::Values start{};
    // Sequences: the step playing and its runners.
    size_t step = 0;
    // Empty means that the step has not started yet, which runSteps relies on.
    std::vector<TweenRunner> current;

    explicit TweenRunner(std::shared_ptr<const TweenDef> d) : def(std::move(d)) {
        delayLeft = def->delay;
    }

    // The eased progress is not clamped, so Back and Elastic carry the value past its ends. Waits,
    // calls and sequences have no setter and write nothing.
    void applyAt(float p) {
        const TweenDef& d = *def;
        if (!d.set) return;
        const float e = d.eased(p);
        TweenDef::Values v;
        for (size_t i = 0; i < v.size(); ++i) v[i] = start[i] + (d.to[i] - start[i]) * e;
        d.set(v);
    }
    void beginPass() {
        const TweenDef& d = *def;
        into = 0;
        if (d.sequence) {
            step = 0;
            current.clear();
            return;
        }
        // Only the first pass takes a start value. Reading it again on a later pass would pick up
        // the value the last pass ended on, and a restarting loop would stand still.
        if (pass == 0 && d.get) start = d.hasFrom ? d.from : d.get();
        if (d.action) d.action();
    }
    // Passes count from 0, so the odd ones run back, and a ping-pong of two passes ends on its
    // start value.
    bool backwards() const { return def->loopType == TweenLoop::PingPong && pass % 2 == 1; }
    // Advances by `dt`. True when finished; `left` is the part of `dt` past the end.
    bool advance(float dt, float& left) {
        left = dt;
        if (done) return true;
        const TweenDef& d = *def;
        // This check has to come before any read or write, because the get and set closures use
        // their target without testing it. A tween whose target is gone counts as ended and gives
        // all its time back, so a sequence goes on with its next step.
        if (d.alive && !d.alive()) {
            done = dead = true;
            return true;
        }
        if (delayLeft > 0) {
            if (dt < delayLeft) {
                delayLeft -= dt;
                return false;
            }
            // The rest of the frame goes into the tween: a delay of 0.1 met by a dt of 0.25 leaves
            // 0.15. The delay is spent once, not before each pass.
            dt -= delayLeft;
            delayLeft = 0;
        }
        if (!begun) {
            begun = true;
            beginPass();
        }
        // One call may finish several short passes. The limit keeps a long dt over tiny passes
        // from holding up the frame; time still left when it is reached is dropped.
        for (int guard = 0; guard < 10000; ++guard) {
            if (d.sequence) {
                if (!runSteps(dt)) return false;
            } else {
                into += dt;
                if (d.duration > 0 && into < d.duration) {
                    const float p = into / d.duration;
                    applyAt(backwards() ? 1 - p : p);
                    return false;
                }
                applyAt(backwards() ? 0.f : 1.f);
                // The overshoot starts the next pass: with a duration of 0.3, an into of 0.25 and
                // a dt of 0.1, the end value is written and 0.05 carries over.
                dt = into - std::max(d.duration, 0.f);
            }
            ++pass;
            if (d.loops >= 0 && pass >= std::max(d.loops, 1)) {
                done = true;
                left = dt;
                if (d.complete) d.complete();
                return true;
            }
            beginPass();
            if (d.total() <= 0 && d.loops < 0) return false;  // nothing to loop over: wait
        }
        return false;
    }
    // Plays the steps of a sequence for `dt`; true when the last has ended, with
    // `dt` then holding the time left over.
    bool runSteps(float& dt) {
        const TweenDef& d = *def;
        while (step < d.steps.size()) {
            // Runners are made when their step begins, so each child reads its start value after
            // the earlier steps have finished.
            if (current.empty())
                for (auto& child : d.steps[step]) current.emplace_back(child);
            bool all = true;
            // The step's spare time is that of the child that ended last, hence the minimum. With
            // children of 0.1 and 0.2 and frames of 0.15, the second frame gets 0.15 back from the
            // finished child and 0.10 from the other, so 0.10 goes to the next step.
            float spare = dt;
            for (auto& r : current) {
                float l = 0;
                if (r.advance(dt, l))
                    spare = std::min(spare, l);
                else
                    all = false;
            }
            if (!all) return false;
            current.clear();
            ++step;
            dt = spare;
        }
        return true;
    }
};

// Shared by the handle and the routine, so each sees when the other has finished the tween.
struct TweenRun {
    TweenRunner runner;
    Ref<Component> owner;
    bool finished = false;
    explicit TweenRun(std::shared_ptr<const TweenDef> d) : runner(std::move(d)) {}
};

// ------------------------------------------------------------------ handle

bool TweenHandle::running() const {
    // The routine is asked too, because one that ends with its owner never sets finished.
    return run_ && !run_->finished && routine_.running();
}

void TweenHandle::kill(bool complete) {
    if (!run_ || run_->finished) return;
    // Set before any callback runs, so a kill() made from inside one returns at once.
    run_->finished = true;
    if (Component* o = run_->owner.get()) o->StopCoroutine(routine_);
    if (!complete) return;
    // To the end at once: every step, callback and pass on the way.
    TweenRunner& r = run_->runner;
    float left = 0;
    if (r.def->loops >= 0) {
        // A huge time step drives the remaining passes through the normal path, so a finite
        // ping-pong ends where it would have ended by itself.
        r.advance(1e9f, left);
        return;
    }
    if (r.def->alive && !r.def->alive()) return;
    // An endless tween has no last pass, so the current one is brought to its end. One still in
    // its delay has to begin first, or it would have no start value.
    if (!r.begun) {
        r.begun = true;
        r.beginPass();
    }
    if (!r.def->sequence) r.applyAt(r.backwards() ? 0.f : 1.f);
    if (r.def->complete) r.def->complete();
}

// ------------------------------------------------------------------ building

Tween::Tween() : def_(std::make_shared<TweenDef>()) {}

namespace {

using Values = TweenDef::Values;

template <class T>
std::function<bool()> aliveOf(T& target) {
    Ref<T> ref(&target);
    return [ref] { return static_cast<bool>(ref); };
}

}  // namespace

Tween Tween::Move(GameObject& obj, Vec2 to, float seconds) {
    if (UiRect* r = obj.GetComponent<UiRect>()) return Move(*r, to, seconds);
    Tween t;
    Ref<GameObject> ref(&obj);
    t.def_->duration = seconds;
    t.def_->alive = [ref] { return static_cast<bool>(ref); };
    t.def_->get = [ref] {
        Vec3 p = ref->localPosition();
        return Values{p.x, p.y, p.z, 0};
    };
    t.def_->set = [ref](const Values& v) { ref->setLocalPosition({v[0], v[1], v[2]}); };
    // z is taken when the tween is built, not when it begins.
    t.def_->to = {to.x, to.y, obj.localPosition().z, 0};
    return t;
}

Tween Tween::Move(UiRect& rect, Vec2 to, float seconds) {
    Tween t;
    Ref<UiRect> ref(&rect);
    t.def_->duration = seconds;
    t.def_->alive = aliveOf(rect);
    t.def_->get = [ref] { return Values{ref->anchoredPosition.x, ref->anchoredPosition.y, 0, 0}; };
    t.def_->set = [ref](const Values& v) { ref->anchoredPosition = {v[0], v[1]}; };
    t.def_->to = {to.x, to.y, 0, 0};
    return t;
}

Tween Tween::Scale(GameObject& obj, Vec3 to, float seconds) {
    Tween t;
    Ref<GameObject> ref(&obj);
    t.def_->duration = seconds;
    t.def_->alive = [ref] { return static_cast<bool>(ref); };
    t.def_->get = [ref] {
        Vec3 s = ref->localScale();
        return Values{s.x, s.y, s.z, 0};
    };
    t.def_->set = [ref](const Values& v) { ref->setLocalScale({v[0], v[1], v[2]}); };
    t.def_->to = {to.x, to.y, to.z, 0};
    return t;
}

// Interpolates the plain number of degrees and does not look for the shorter way round: from 350
// to 10 it turns back through 340 degrees.
Tween Tween::Rotate(GameObject& obj, float toDegrees, float seconds) {
    Tween t;
    Ref<GameObject> ref(&obj);
    t.def_->duration = seconds;
    t.def_->alive = [ref] { return static_cast<bool>(ref); };
    t.def_->get = [ref] { return Values{ref->localRotation(), 0, 0, 0}; };
    t.def_->set = [ref](const Values& v) { ref->setLocalRotation(v[0]); };
    t.def_->to = {toDegrees, 0, 0, 0};
    return t;
}

Tween Tween::Fade(UiGroup& group, float toAlpha, float seconds) {
    Tween t;
    Ref<UiGroup> ref(&group);
    t.def_->duration = seconds;
    t.def_->alive = aliveOf(group);
    t.def_->get = [ref] { return Values{ref->alpha, 0, 0, 0}; };
    t.def_->set = [ref](const Values& v) { ref->alpha = v[0]; };
    t.def_->to = {toAlpha, 0, 0, 0};
    return t;
}

Tween Tween::Fade(UiGraphic& graphic, float toAlpha, float seconds) {
    Tween t;
    Ref<UiGraphic> ref(&graphic);
    t.def_->duration = seconds;
    t.def_->alive = aliveOf(graphic);
    t.def_->get = [ref] { return Values{ref->color.a, 0, 0, 0}; };
    t.def_->set = [ref](const Values& v) { ref->color.a = v[0]; };
    t.def_->to = {toAlpha, 0, 0, 0};
    return t;
}

Tween Tween::Colour(UiGraphic& graphic, Color to, float seconds) {
    Tween t;
    Ref<UiGraphic> ref(&graphic);
    t.def_->duration = seconds;
    t.def_->alive = aliveOf(graphic);
    t.def_->get = [ref] {
        const Color& c = ref->color;
        return Values{c.r, c.g, c.b, c.a};
    };
    t.def_->set = [ref](const Values& v) { ref->color = {v[0], v[1], v[2], v[3]}; };
    t.def_->to = {to.r, to.g, to.b, to.a};
    return t;
}

Tween Tween::Number(float from, float to, float seconds, std::function<void(float)> set) {
    Tween t;
    t.def_->duration = seconds;
    t.def_->hasFrom = true;
    t.def_->from = {from, 0, 0, 0};
    t.def_->to = {to, 0, 0, 0};
    // beginPass takes a start value only when there is a getter, so one is needed here even though
    // from is already set.
    t.def_->get = [from] { return Values{from, 0, 0, 0}; };
    t.def_->set = [f = std::move(set)](const Values& v) {
        if (f) f(v[0]);
    };
    return t;
}

Tween Tween::Wait(float seconds) {
    Tween t;
    t.def_->duration = seconds;
    return t;
}

// With no duration, the action runs as its pass begins and the whole dt stays available for the
// next step.
Tween Tween::Call(std::function<void()> action) {
    Tween t;
    t.def_->action = std::move(action);
    return t;
}

Tween Tween::Sequence() {
    Tween t;
    t.def_->sequence = true;
    return t;
}

Tween& Tween::ease(Ease e) {
    def_->easing = e;
    // A curve takes precedence over an ease in eased(), so an old one has to go.
    def_->curve.reset();
    return *this;
}
Tween& Tween::ease(Curve c) {
    def_->curve = std::move(c);
    return *this;
}
Tween& Tween::delay(float seconds) {
    def_->delay = std::max(0.f, seconds);
    return *this;
}
Tween& Tween::loops(int count, TweenLoop type) {
    def_->loops = count == 0 ? 1 : count;
    def_->loopType = type;
    return *this;
}
Tween& Tween::unscaled(bool on) {
    def_->unscaled = on;
    return *this;
}
Tween& Tween::onComplete(std::function<void()> f) {
    def_->complete = std::move(f);
    return *this;
}
Tween& Tween::from(Vec3 v) {
    def_->hasFrom = true;
    def_->from = {v.x, v.y, v.z, 0};
    return *this;
}
// Fills the first slot and leaves the others starting at 0, which suits targets with a single
// value such as Rotate and Fade.
Tween& Tween::from(float v) {
    def_->hasFrom = true;
    def_->from = {v, 0, 0, 0};
    return *this;
}
Tween& Tween::from(Color c) {
    def_->hasFrom = true;
    def_->from = {c.r, c.g, c.b, c.a};
    return *this;
}
// Keeps the child's definition itself, not a copy, so settings changed later through another copy
// of that Tween reach this step too.
Tween& Tween::then(Tween t) {
    def_->sequence = true;
    def_->steps.push_back({t.def_});
    return *this;
}
Tween& Tween::join(Tween t) {
    def_->sequence = true;
    if (def_->steps.empty())
        def_->steps.push_back({t.def_});
    else
        def_->steps.back().push_back(t.def_);
    return *this;
}

float Tween::duration() const {
    return def_->pass();
}

namespace {

Routine runTween(std::shared_ptr<TweenRun> run, World* world, bool unscaled) {
    float left = 0;
    // Advancing by 0 begins a tween that has no delay and writes its start value before the first
    // wait; one without length finishes here.
    if (run->runner.advance(0, left)) {
        run->finished = true;
        co_return;
    }
    while (true) {
        co_await Wait::Frame();
        if (run->finished) co_return;
        const Time& t = world->time();
        const float dt = unscaled ? t.unscaledDeltaTime : t.deltaTime;
        if (run->runner.advance(dt, left)) {
            run->finished = true;
            co_return;
        }
    }
}

}  // namespace

// Only the played tween's unscaled setting counts, since children get their time from it. The copy
// still shares the step definitions, which works because all progress is kept in the runners.
TweenHandle Tween::play(Component& owner) const {
    // Each play runs its own copy of the settings, so a Tween can be played again.
    auto run = std::make_shared<TweenRun>(std::make_shared<const TweenDef>(*def_));
    run->owner = Ref<Component>(&owner);
    TweenHandle h;
    h.run_ = run;
    h.routine_ = owner.StartCoroutine(runTween(run, &owner.world(), def_->unscaled));
    return h;
}

}  // namespace cc
