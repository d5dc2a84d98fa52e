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
    };

    struct Item {
        const Collider2D* collider = nullptr;
        const Barrel* barrel = nullptr;       // catch zones: the barrel
        const Collectible* pickup = nullptr;  // pickups: what the ball collects
        Shape now;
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
};

}  // namespace cc
