#pragma once
// Where objects will stand a few frames from now. It asks the movers on an object and on each
// of its parents where their frame steps will have put them (MovingBarrel, PivotingBarrel,
// MovementModifier, RotationModifier, RotateIntervalModifier, a locked barrel angle) and
// composes the hierarchy from those poses, so a barrel riding on a moving or turning parent is
// forecast too. Balloons are followed along their current drift until their next redraw. An
// object that nothing moves stays where it is; so does anything that moves in ways not listed
// here (animations, toggles, pulls).
//
// It only reads the world. A forecast holds its answers for the world as it was when made:
// make a new one after every frame.
//
//   PoseForecast ahead(world);
//   Affine2 m = ahead.Matrix(zone.gameObject(), 30);  // the zone's world matrix 30 frames on
#include <cstdint>
#include <unordered_map>

#include "platform/Math.h"

namespace cc {

class Balloon;
class Barrel;
class GameObject;
class MovementModifier;
class MovingBarrel;
class PivotingBarrel;
class RotateIntervalModifier;
class RotationModifier;
class World;

class PoseForecast {
  public:
    // Frames of `frameDt` seconds (default: the world's next frame, 1/60 s at the current clock
    // rate).
    explicit PoseForecast(const World& world);
    PoseForecast(const World& world, float frameDt);

    // The world matrix of `o` after `frames` more frames (0: now).
    Affine2 Matrix(const GameObject& o, int frames);
    // The world position of `o` after `frames` more frames.
    Vec2 Position(const GameObject& o, int frames) { return Matrix(o, frames).point({0, 0}); }
    // Whether a mover on `o` or on one of its parents moves it.
    bool Moves(const GameObject& o);

    float frameDt() const { return dt_; }

  private:
    struct Movers {
        const MovingBarrel* moving = nullptr;
        const PivotingBarrel* pivot = nullptr;
        const MovementModifier* path = nullptr;
        const RotationModifier* spin = nullptr;
        const RotateIntervalModifier* interval = nullptr;
        const Balloon* balloon = nullptr;
        const Barrel* locked = nullptr;  // a barrel pinned at an angle
        bool keepsWorldAngle = false;    // an auto-aim barrel: its world angle is set each frame
        bool any() const {
            return moving || pivot || path || spin || interval || balloon || locked ||
                   keepsWorldAngle;
        }
    };
    const Movers& MoversOf(const GameObject& o);
    Vec2 BalloonPosition(const Balloon& b, int frames) const;

    const World& world_;
    float dt_;
    std::unordered_map<const GameObject*, Movers> movers_;
    std::unordered_map<const GameObject*, bool> moves_;
    std::unordered_map<std::uint64_t, Affine2> matrices_;  // by object and frame
    std::unordered_map<const GameObject*, std::uint32_t> ids_;
};

}  // namespace cc
