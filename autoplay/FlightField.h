#pragma once
// What a flight of the ball can meet, as the built-in player sees it: the catch zones of the
// live barrels, the finish lines, the pickups still to be taken and every solid collider that is
// not the ball's own, each with its shape now and, for the ones that movers carry, in the frames
// to come (from a PoseForecast). It only reads the world.
//
// Kept from frame to frame, it is brought up to date with Refresh: the colliders it looks at are
// gathered again only when the world's objects or components changed (World::structureVersion);
// their shapes and everything that can change without that are read afresh, so a refreshed
// field holds what a new one would.
//
// Solids that a flame or a timed toggle switches on and off are in `solids` whether they show
// now or not; ActiveAt says whether one will be there in a given frame, from the switch's own
// countdown, so a shot is judged against the flame that will be burning when the ball gets there.
//
//   FlightField field(world, ball);
//   for (const FlightField::Item& z : field.zones)
//       if (field.ShapeAt(z, k).Distance(p) < r) ...
//   world.Step(); field.Refresh(ball);
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "autoplay/PoseForecast.h"
#include "platform/Math.h"

namespace cc {

class Barrel;
class CharacterBall;
class Collider2D;
class Collectible;
class Component;
class World;

class FlightField {
  public:
    // A collider's shape in world space: a circle, or a rectangle with unit axes.
    struct Shape {
        bool circle = true;
        Vec2 center;
        float radius = 0;
        Vec2 ax{1, 0}, ay{0, 1};
        float hx = 0, hy = 0;
        // Distance from p to the shape (0 inside).
        float Distance(Vec2 p) const;
        // The shape's bounds along the world axes.
        void Bounds(float& x0, float& y0, float& x1, float& y1) const;
    };

    struct Item {
        const Collider2D* collider = nullptr;
        const Barrel* barrel = nullptr;       // catch zones: the barrel
        const Collectible* pickup = nullptr;  // pickups: what the ball collects
        Shape now;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the bounds of `now` along the world axes
        float slack = 0;      // what Far adds for the rounding of sums of these sizes
        bool moves = false;   // a mover carries it
        bool deadly = false;  // a hazard: touching it kills rather than bounces
        // The flame or timed toggle that switches it on and off (then `active` says whether it
        // is there now), or none for a solid that is always there.
        const Component* switcher = nullptr;
        bool active = true;
        mutable std::vector<char> activeAhead;  // its state in the frames to come, once worked out
        // Its shapes in the frames to come, worked out once each (index: frames); a shape
        // stamped otherwise than the item is one of an earlier frame's.
        struct Ahead {
            std::uint64_t stamp = 0;
            Shape shape;
        };
        mutable std::vector<Ahead> ahead;
        std::uint64_t stamp = 0;  // new each time the item is filled
        mutable PoseForecast::Hint hint;
    };

    FlightField(World& world, const CharacterBall& ball);

    // The field of the world as it is now, for `ball`.
    void Refresh(const CharacterBall& ball);

    std::vector<Item> zones;     // catch zones of the usable barrels
    std::vector<Item> finishes;  // finish lines
    std::vector<Item> pickups;   // "Coin" and "TreasureChest" zones not yet collected
    std::vector<Item> solids;

    // The item's shape after `frames` more frames (worked out once per item and frame).
    Shape ShapeAt(const Item& item, int frames);
    // Whether an item that does not move is surely farther than `room` from p: its bounds are,
    // by more than any rounding of Distance could make up. False for one that moves.
    static bool Far(const Item& item, Vec2 p, float room) {
        return !item.moves && Gap(item, p) > FarRoom(p, room) + item.slack;
    }
    // The parts of Far's test: the gap from p to the item's bounds, and the room with p's share
    // of the rounding (for callers that test many items against one point).
    static float Gap(const Item& item, Vec2 p) {
        return std::max(std::max(item.x0 - p.x, p.x - item.x1),
                        std::max(item.y0 - p.y, p.y - item.y1));
    }
    static float FarRoom(Vec2 p, float room) {
        return room * 1.001f + 1e-3f + 1e-5f * (std::fabs(p.x) + std::fabs(p.y));
    }
    // Hands `f` every solid that may be within `room` of p, in no set order: the ones that
    // move, and the still ones near p's height that are not Far; `f` returns false to stop.
    template <class F>
    void ForSolidsNear(Vec2 p, float room, F&& f) const {
        for (const std::uint32_t i : movingSolids_)
            if (!f(solids[i])) return;
        const std::uint32_t* first = stillSolids_.data();
        const std::uint32_t* last = first + stillSolids_.size();
        if (const int b = band(p.y); room <= kBandPad && b != kUnbanded) {
            if (b == kOutside) return;  // above or below every still solid
            const auto k = static_cast<std::size_t>(b);
            first = bandItems_.data() + bandStart_[k];
            last = bandItems_.data() + bandStart_[k + 1];
        }
        const float farRoom = FarRoom(p, room);
        for (; first != last; ++first)
            if (const Item& it = solids[*first]; Gap(it, p) <= farRoom + it.slack && !f(it)) return;
    }
    // Whether the item is there after `frames` more frames, or within a few frames of it (a
    // switched solid is kept a little longer on each side: its beat is read at today's rate).
    bool ActiveAt(const Item& item, int frames) const;
    static constexpr int kSwitchMargin = 2;
    PoseForecast& forecast() { return forecast_; }
    // The ball's gravity (the world's times the ball body's scale).
    Vec2 gravity() const { return gravity_; }

    // A barrel that can catch now: enabled, active and not disabled.
    static bool Usable(const Barrel* b);
    // The usable registered barrels.
    static std::vector<const Barrel*> LiveBarrels(const World& world);
    // The world shape of a circle or box collider under the world matrix `m` (a polygon as its
    // bounding circle); false for other colliders.
    static bool ShapeOf(const Collider2D& c, const Affine2& m, Shape& out);

  private:
    // Takes an item for `list` (reusing the storage of one from an earlier frame).
    Item& add(std::vector<Item>& list);
    void gather();
    void fill(const CharacterBall& ball);

    World& world_;
    PoseForecast forecast_;
    Vec2 gravity_;
    std::uint64_t gathered_ = 0;                // the structure the lists below are of
    std::uint64_t stamps_ = 0;                  // the last item stamp handed out
    std::vector<const Collider2D*> colliders_;  // every collider in the active scene
    // Colliders that flames and timed toggles switch, shown or not, with their switch.
    std::vector<std::pair<const Collider2D*, const Component*>> switched_;
    std::vector<char> colliderSwitched_;  // by index into colliders_: one of switched_
    // The states of a switched item over the frames to come.
    void forecastSwitch(const Item& item, int frames) const;
    std::vector<std::pair<const Barrel*, std::vector<const Collider2D*>>> barrelColliders_;
    std::vector<Item> spare_;

    // The solids by height, for ForSolidsNear: still solids are listed in every band of
    // kBandHeight that comes within kBandPad of their bounds.
    static constexpr float kBandHeight = 1.f, kBandPad = 0.75f;
    static constexpr int kMaxBands = 8192;
    void index();
    // y's band from the lowest; kOutside beyond the bands, kUnbanded without bands (then every
    // still solid is looked at).
    static constexpr int kOutside = -1, kUnbanded = -2;
    int band(float y) const;
    std::vector<std::uint32_t> movingSolids_, stillSolids_;  // indices into solids
    bool banded_ = false;
    float bandBase_ = 0;                    // the lowest band's bottom
    std::vector<std::uint32_t> bandStart_;  // bands + 1 offsets into bandItems_
    std::vector<std::uint32_t> bandItems_;
    std::vector<std::uint32_t> bandFill_;  // working space of index()
};

}  // namespace cc
