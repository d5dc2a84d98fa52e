#pragma once
// A built-in player. It plays through the same input a person uses: before each frame it looks
// at the world as the last frame left it and returns the pointer events to apply, so that a
// recording of its run replays without it. It never changes the world itself (it is not part of
// the world, draws no random numbers and makes no physics queries), so a run that it plays and
// the replay of its recorded input end in the same state.
//
//   AutoPlayer player(world);
//   for (;;) loop.stepFrame(player.NextEvents());
//
// Firing: once the held barrel's catch glide is over and a short reaction time has passed, it
// predicts the flight (the barrel's up direction times its force, the ball body's gravity in
// 1/60 s steps as the physics takes them, the ball's speed limit) and taps when the flight enters
// the catch zone of another barrel above the held one (or the finish line) before it touches
// anything solid; failing that, when it enters one with the steering that the player will add on
// the way down. Guided
// barrels are tapped at once. Auto-fire-only barrels are left to fire by themselves, and so are
// auto-fire barrels without a good shot. A barrel about to drop the ball, or one held for long
// without a good shot, is tapped anyway.
//
// Steering: once the ball has passed the top of its arc, it holds the pointer over the column of
// the barrel that the ball is falling towards and lets go when the ball is caught. It never
// presses in a frame in which the ball may enter a catch zone: the barrel would take that press
// as a fire press the moment it catches the ball.
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace cc {

class Barrel;
class CharacterBall;
class World;

class AutoPlayer {
  public:
    static constexpr int kReactionFrames = 8;     // after the catch glide, before a tap
    static constexpr int kGiveUpFrames = 240;     // held this long without a good shot: tap
    static constexpr float kDropMargin = 0.4f;    // seconds before a drop: tap anyway
    static constexpr int kMaxFlightFrames = 300;  // how far ahead a flight is followed

    explicit AutoPlayer(World& world) : world_(world) {}

    // The events to apply before the next frame, decided from the world as it is now.
    std::vector<InputEvent> NextEvents();

    // A predicted flight: the barrel whose catch zone it enters first (none if it hits
    // something solid, falls away or runs out of time), and in which frame after the shot the
    // catch happens (the physics reports a zone one step after the ball has entered it).
    struct Flight {
        const Barrel* hit = nullptr;
        int frames = 0;
        bool finish = false;   // entered the finish line first
        bool blocked = false;  // ended on a solid collider
        bool good() const { return hit || finish; }
    };
    // The shot that `from` would fire now with `ball`; with `steerTo`, the player steers
    // towards that barrel's column once the ball has passed the top of its arc.
    Flight PredictShot(const Barrel& from, const CharacterBall& ball,
                       const Barrel* steerTo = nullptr) const;

    int taps() const { return taps_; }

  private:
    bool ShouldFire(Barrel& held, const CharacterBall& ball);
    // Whether a shot from `from` now gets somewhere; `target` gets the barrel it reaches.
    bool BestShot(const Barrel& from, const CharacterBall& ball, const Barrel*& target) const;
    const Barrel* SteerTarget(const CharacterBall& ball) const;
    bool ZoneAhead(const CharacterBall& ball) const;
    float ScreenXForColumn(float x, const CharacterBall& ball) const;
    void Press(std::vector<InputEvent>& out, Vec2 pos);
    void Release(std::vector<InputEvent>& out);

    World& world_;
    bool pointerDown_ = false;
    bool steering_ = false;  // the held pointer steers (else it is a tap, lifted next frame)
    Vec2 pointerPos_;
    Ref<Barrel> held_;    // the barrel holding the ball at the last look
    int heldFrames_ = 0;  // frames seen held by it since the catch glide ended
    Ref<Barrel> aimed_;   // the barrel the current shot should reach
    int taps_ = 0;
};

}  // namespace cc
