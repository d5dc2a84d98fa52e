#pragma once
// Where objects will stand a few frames from now. It asks the movers on an object and on each
// of its parents where their frame steps will have put them (MovingBarrel, PivotingBarrel,
// MovementModifier, RotationModifier, RotateIntervalModifier, a locked barrel angle) and
// composes the hierarchy from those poses, so a barrel riding on a moving or turning parent is
// forecast too. Balloons are followed along their current drift until their next redraw. An
// object that nothing moves stays where it is; so does anything that moves in ways not listed
// here (animations, toggles, pulls).
//
// It only reads the world. A forecast holds its answers for the world as it was when made or
// last renewed: renew it (or make a new one) after every frame. Renewing keeps what cannot
// have changed (which movers an object carries, while the world's objects and components stay
// the same) and the storage of its answers.
//
//   PoseForecast ahead(world);
//   Affine2 m = ahead.Matrix(zone.gameObject(), 30);  // the zone's world matrix 30 frames on
//   world.Step(); ahead.Renew();
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gameplay/RotateIntervalModifier.h"
#include "platform/Math.h"

namespace cc {

class AutoAimBarrel;
class Balloon;
class Barrel;
class GameObject;
class MovementModifier;
class MovingBarrel;
class PivotingBarrel;
class RotationModifier;
class World;

class PoseForecast {
    struct ObjectEntry;

  public:
    // Kept by a caller that asks about the same object again and again: its answers are then
    // found without a look-up. A hint made for one object is simply not used for another.
    class Hint {
        const GameObject* object_ = nullptr;
        ObjectEntry* entry_ = nullptr;
        friend class PoseForecast;
    };

    // Frames of `frameDt` seconds (default: the world's next frame, 1/60 s at the current clock
    // rate).
    explicit PoseForecast(const World& world);
    PoseForecast(const World& world, float frameDt);

    // Forgets the answers for the world as it was (the world has stepped since).
    void Renew();
    void Renew(float frameDt);

    // The world matrix of `o` after `frames` more frames (0: now).
    Affine2 Matrix(const GameObject& o, int frames);
    Affine2 Matrix(const GameObject& o, int frames, Hint& hint);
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
    // The mover components on an object (running or not), kept while the world's structure
    // stays the same; and what they make of it in the current round.
    struct MoverParts {
        const MovingBarrel* moving = nullptr;
        const PivotingBarrel* pivot = nullptr;
        const MovementModifier* path = nullptr;
        const RotationModifier* spin = nullptr;
        const RotateIntervalModifier* interval = nullptr;
        const Balloon* balloon = nullptr;
        const Barrel* barrel = nullptr;
        const AutoAimBarrel* aim = nullptr;
    };
    struct MatrixEntry {
        std::uint64_t round = 0;  // the round it was worked out in
        Affine2 m;
    };
    struct ObjectEntry {
        std::uint64_t partsVersion = 0;  // the world structure the parts were found in
        MoverParts parts;
        std::uint64_t round = 0;  // the round `movers` and `moves` were worked out in
        Movers movers;
        int moves = -1;  // -1: not known yet this round
        // Its world matrices in the frames to come (index: frames), kept from round to round
        // for their storage.
        std::vector<MatrixEntry> ahead;
        // Its parent and the parent's entry, found with the parts.
        const GameObject* parent = nullptr;
        ObjectEntry* parentEntry = nullptr;
        // While it stands still: the inverse and the angle of its world matrix, worked out once
        // a round for the children that ask.
        std::uint64_t inverseRound = 0, angleRound = 0;
        Affine2 inverse;
        float angle = 0;
        // The cosine and sine of the local angle last asked for (the same angle in frame after
        // frame, as a rule), by the angle's bits.
        std::uint32_t trigAngle = 0x7fc00000u;  // a NaN: none yet
        float cos = 1, sin = 0;
        // The interval turner's motion stepped so far this round (frames are asked in order,
        // as a rule, so each is one step on from the last).
        std::uint64_t intervalRound = 0;
        RotateIntervalModifier::Run interval;
    };
    // An object's entry, brought up to date. Entries live in a node map: a reference stays
    // good while other entries are added.
    ObjectEntry& entry(const GameObject& o);
    ObjectEntry& refreshed(ObjectEntry& e, const GameObject& o);
    bool moves(ObjectEntry& e);
    Affine2 matrix(ObjectEntry& e, const GameObject& o, int frames);
    const Movers& MoversOf(const GameObject& o);
    Vec2 BalloonPosition(const Balloon& b, int frames) const;

    const World& world_;
    float dt_;
    std::uint64_t round_ = 1;
    std::unordered_map<const GameObject*, ObjectEntry> objects_;
};

}  // namespace cc
