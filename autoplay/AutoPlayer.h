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
// the way down. Barrels and whatever carries them are judged where their movers will have put
// them in the frame the flight gets there (autoplay/PoseForecast.h), the shot itself from where the
// held barrel will point when the tap lands. When the held barrel or the target moves, the good
// moments to tap come in windows: it waits for the middle of the window, unless the barrel would
// fire or drop the ball by itself first. Guided barrels are tapped at once. Auto-fire-only
// barrels are left to fire by themselves, and so are auto-fire barrels without a good shot. A
// barrel about to drop the ball, or one held for long without a good shot, is tapped anyway.
//
// Steering: once the ball has passed the top of its arc (after a boost: from the boost on), it
// holds the pointer over the column where the barrel that the ball is falling towards will be
// when the ball gets down to it, and lets go when the ball is caught. Flights are predicted with
// the rest of a boost (its climbing speed, then free flight), the grace after it in which no
// barrel catches (a zone passed through then catches only once left and entered again) and the
// walls it passes through until the top of the arc. When the flight steered to that barrel is
// predicted to miss it, and always after a boost, it steers instead to the barrel that the
// flight falls into anyway, else to the highest barrel that a flight steered to it reaches. A
// pickup (a zone tagged "Coin" or "TreasureChest") near the rest of the way is steered to
// first, but only when the flight predicted with that detour still ends in the same barrel. It
// never presses in a frame in which the ball may enter a catch zone: the barrel would take that
// press as a fire press the moment it catches the ball (a boost and its grace keep barrels from
// catching, so it presses at once then).
#include <memory>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace cc {

class Barrel;
class CharacterBall;
class Collectible;
class FlightField;
class GameObject;
class World;

class AutoPlayer {
  public:
    static constexpr int kReactionFrames = 8;     // after the catch glide, before a tap
    static constexpr int kGiveUpFrames = 240;     // held this long without a good shot: tap
    static constexpr float kDropMargin = 0.4f;    // seconds before a drop: tap anyway
    static constexpr int kMaxFlightFrames = 300;  // how far ahead a flight is followed
    static constexpr int kWindowFrames = 24;      // how far ahead a window of good taps is looked
    static constexpr int kRelookFrames = 12;      // a still scene without a shot: look again after

    explicit AutoPlayer(World& world);
    ~AutoPlayer();

    // The events to apply before the next frame, decided from the world as it is now.
    std::vector<InputEvent> NextEvents();
    // Whether it presses the menus' buttons (on by default). Off beside an input file that
    // presses them itself: the script's presses would meet the player's.
    void setPressesMenus(bool on) { pressesMenus_ = on; }

    // A predicted flight: the barrel whose catch zone it enters first (none if it hits
    // something solid, falls away or runs out of time), and in which frame after the shot the
    // catch happens (the physics reports a zone one step after the ball has entered it).
    struct Flight {
        const Barrel* hit = nullptr;
        int frames = 0;
        bool finish = false;     // entered the finish line first
        bool blocked = false;    // ended on a solid collider
        bool collected = false;  // passed through the pickup it steered to
        bool good() const { return hit || finish; }
    };
    // The shot that `from` would fire with `ball` on a tap now (or `delay` frames later); with
    // `steerTo`, the player steers towards that barrel once the ball has passed the top of its
    // arc.
    Flight PredictShot(const Barrel& from, const CharacterBall& ball,
                       const Barrel* steerTo = nullptr, int delay = 0) const;
    // The rest of the ball's flight from where it is now, steering towards `steerTo` (after a
    // detour through `via`, when given) once it has passed the top of its arc.
    Flight PredictFlight(const CharacterBall& ball, const Barrel* steerTo,
                         const Collectible* via = nullptr) const;

    int taps() const { return taps_; }
    // Pickups that the player chose to steer to.
    int detours() const { return detours_; }

  private:
    struct Launch;
    Flight Fly(const CharacterBall& ball, const Launch& s) const;
    // The field of the world as it is now (refreshed once per frame).
    FlightField& Field(const CharacterBall& ball) const;
    // The column the player steers to for `goal` from a ball at p with velocity v, `frame`
    // frames from now, with `boostLeft` seconds of a boost at `boostSpeed` still to come: where
    // the goal will be when the ball has fallen to its height.
    float SteerColumn(const CharacterBall& ball, const GameObject& goal, Vec2 p, Vec2 v, int frame,
                      float boostLeft = 0, float boostSpeed = 0) const;

    bool ShouldFire(Barrel& held, const CharacterBall& ball);
    // Without a good shot: whether the barrel is about to drop the ball or has been held too
    // long (then it is tapped anyway).
    bool OwnTimeUp(const Barrel& held) const;
    // Whether nothing that a shot from `held` can meet moves (its answer stays the same).
    bool StillScene(const Barrel& held, const CharacterBall& ball) const;
    // Whether a shot from `from` (tapped `delay` frames from now) gets somewhere; `target`
    // gets the barrel it reaches.
    bool BestShot(const Barrel& from, const CharacterBall& ball, const Barrel*& target,
                  int delay = 0) const;
    // How many of the next taps after this one reach `target` in a row (at most
    // kWindowFrames).
    int GoodTapsAhead(const Barrel& from, const CharacterBall& ball, const Barrel* target,
                      bool steered) const;
    const Barrel* SteerTarget(const CharacterBall& ball) const;
    // The barrel to steer to: `preferred` while the flight steered to it reaches it, else the
    // barrel it would fall into instead or the highest one that it reaches when steered to it
    // (kept for the rest of the flight while it stays in reach).
    const Barrel* ReachableTarget(const CharacterBall& ball, const Barrel* preferred);
    // A pickup worth the detour on the way to `target`, or none.
    const Collectible* Detour(const CharacterBall& ball, const Barrel* target);
    // Whether a ball at p with velocity v, `frame` frames from now, may enter a catch zone in
    // the next few frames (then the player does not press).
    bool ZoneNear(FlightField& field, Vec2 p, Vec2 v, int frame, float r) const;
    bool ZoneAhead(const CharacterBall& ball) const;
    float ScreenXForColumn(float x, const CharacterBall& ball) const;
    void Press(std::vector<InputEvent>& out, Vec2 pos);
    // Presses the active menu's "AutoPlayPress" button, when one shows.
    void PressMenuButton(std::vector<InputEvent>& out);
    void Release(std::vector<InputEvent>& out);

    World& world_;
    bool pointerDown_ = false;
    bool steering_ = false;  // the held pointer steers (else it is a tap, lifted next frame)
    Vec2 pointerPos_;
    Ref<Barrel> held_;        // the barrel holding the ball at the last look
    int heldFrames_ = 0;      // frames seen held by it since the catch glide ended
    Ref<Barrel> aimed_;       // the barrel the current shot should reach
    Ref<Barrel> goodTarget_;  // the barrel that the taps of the last frames reached
    int goodRun_ = 0;         // frames in a row in which a tap reached it
    int windowWait_ = 0;      // frames from the start of that window to its middle
    int nextLook_ = 0;        // held frames before the shots are worked out again
    Ref<Collectible> via_;    // the pickup being steered to
    Ref<Barrel> rescue_;      // the barrel picked in flight when the first choice was missed
    Ref<Barrel> confirmed_;   // the steering target last seen in reach
    int nextConfirm_ = 0;     // the frame in which that is looked at again
    int taps_ = 0;
    int detours_ = 0;
    // The field as of one frame, refreshed for the next; only a cache of what the world shows.
    mutable std::unique_ptr<FlightField> field_;
    mutable int fieldFrame_ = -1;
    mutable const CharacterBall* fieldBall_ = nullptr;
    bool pressesMenus_ = true;
};

}  // namespace cc
