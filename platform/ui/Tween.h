#pragma once
// Tweens: a value driven from where it is (or a given start) to a target over
// a time, through an ease curve. Position, scale, rotation, alpha, colour or
// any number; after a delay; looped (restarting or back and forth); in
// sequences (one after another, with joined steps running together); with a
// callback on completion; on scaled or unscaled time (menus over a paused
// game use unscaled time: Tween::unscaled()).
//
//   Tween::Move(rect, {0, 120}, 0.3f).ease(Ease::OutBack).onComplete([&] { shown(); })
//       .play(*this);
//   Tween::Sequence()
//       .then(Tween::Scale(obj, {1.2f, 1.2f, 1}, 0.1f))
//       .then(Tween::Scale(obj, {1, 1, 1}, 0.1f))
//       .join(Tween::Fade(group, 1, 0.2f))
//       .unscaled().loops(3).play(*this);
//
// A tween plays as a routine of the component it is played on: it ends with
// that component (disabled, its object deactivated, or destroyed), and also
// when its target is destroyed, in both cases without its completion
// callback. A "to" tween reads its start value when it begins (after its
// delay), so chained tweens continue from each other.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace cc {

class Component;
class GameObject;
class UiGraphic;
class UiGroup;
class UiRect;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce
};
// The eased progress for t in 0..1 (0 at 0, 1 at 1; Back and Elastic overshoot).
float easeValue(Ease e, float t);

enum class TweenLoop { Restart, PingPong };

struct TweenDef;

class TweenHandle {
  public:
    TweenHandle() = default;
    bool running() const;
    // Stops the tween where it is (no callback); with `complete`, jumps to the
    // end of the current pass and calls its completion callback.
    void kill(bool complete = false);

  private:
    friend class Tween;
    RoutineHandle routine_;
    std::shared_ptr<struct TweenRun> run_;
};

class Tween {
  public:
    // --- Targets. Each drives its property from the current value to `to`.
    // A UiRect's anchored position (an element without a UiRect: the local position).
    static Tween Move(GameObject& obj, Vec2 to, float seconds);
    static Tween Move(UiRect& rect, Vec2 to, float seconds);
    static Tween Scale(GameObject& obj, Vec3 to, float seconds);
    static Tween Rotate(GameObject& obj, float toDegrees, float seconds);
    static Tween Fade(UiGroup& group, float toAlpha, float seconds);
    static Tween Fade(UiGraphic& graphic, float toAlpha, float seconds);
    static Tween Colour(UiGraphic& graphic, Color to, float seconds);
    // A number from `from` to `to`, handed to `set` every frame (a counter).
    static Tween Number(float from, float to, float seconds, std::function<void(float)> set);
    // Nothing but time passing (a pause inside a sequence).
    static Tween Wait(float seconds);
    // An action at that point of a sequence (no time).
    static Tween Call(std::function<void()> action);
    // An empty sequence: add steps with then() and join().
    static Tween Sequence();

    // --- Settings (chainable).
    Tween& ease(Ease e);
    Tween& ease(Curve c);  // progress 0..1 over time 0..1
    Tween& delay(float seconds);
    // How many passes (1: once; -1: for ever), each restarting or reversing.
    Tween& loops(int count, TweenLoop type = TweenLoop::Restart);
    Tween& unscaled(bool on = true);
    Tween& onComplete(std::function<void()> f);
    // Sets the start value instead of reading it when the tween begins.
    Tween& from(Vec3 value);
    Tween& from(float value);
    Tween& from(Color value);
    // Sequences: `then` appends a step after the previous ones; `join` runs
    // with the last step (the step lasts as long as its longest tween).
    Tween& then(Tween t);
    Tween& join(Tween t);

    float duration() const;  // one pass, delay excluded (a sequence: its steps)

    // Starts the tween as a routine of `owner` (it ends with it).
    TweenHandle play(Component& owner) const;

  private:
    Tween();
    std::shared_ptr<TweenDef> def_;
};

}  // namespace cc

CC_ENUM_NAMES(cc::Ease, "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad",
              "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InBack", "OutBack", "InOutBack",
              "OutElastic", "OutBounce")
CC_ENUM_NAMES(cc::TweenLoop, "Restart", "PingPong")
