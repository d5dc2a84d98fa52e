#pragma once
// Window input to game input: SDL events become cc::InputEvent in game screen
// points (origin bottom-left), through the letterbox that fits the game area
// (GameArea: 540 points across, its height following the window) into the window.
//
// The mouse acts as the finger. Real touches produce touch events and also
// drive the pointer with the first finger down; SDL's own touch-to-mouse
// emulation is dropped so that a tap is never counted twice.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace cc {

// Where the game area sits in a window: top-left corner and size, in the
// window's units (points for events, pixels for drawing), and the scale from
// game pixels to window units.
struct Letterbox {
    float x = 0, y = 0, w = 0, h = 0;
    float scale = 1;
    bool operator==(const Letterbox&) const = default;
};

// The largest game area of gameW:gameH aspect centred in the window.
Letterbox fitLetterbox(float windowW, float windowH, float gameW, float gameH);
// A window position (origin top-left) as a game screen position (origin
// bottom-left). Positions in the bars map outside 0..gameW / 0..gameH.
Vec2 windowToGame(Vec2 windowPos, const Letterbox& box, float gameH);
// The reverse, for drawing.
Vec2 gameToWindow(Vec2 gamePos, const Letterbox& box, float gameH);

class SdlInput {
  public:
    SdlInput(int gameW, int gameH) : gameW_(gameW), gameH_(gameH) {}

    // Size of the window in the units of mouse events (points).
    void setWindowSize(int w, int h);
    // Size of the game screen the window shows, in game points; events
    // translated from now on map into it.
    void setGameSize(int w, int h);
    int gameWidth() const { return gameW_; }
    int gameHeight() const { return gameH_; }
    const Letterbox& letterbox() const { return box_; }
    // Translates one event and appends the result to `out` (frame left at 0:
    // the game loop stamps it). Consecutive moves of the same pointer or finger
    // are merged into the latest one.
    void translate(const SDL_Event& ev, std::vector<InputEvent>& out);
    // Releases everything held (the window lost focus): pointer, fingers, keys.
    void releaseAll(std::vector<InputEvent>& out);

    static bool keyFromSdl(SDL_Keycode code, Key& out);

    // While the game asks for text: keyboard text becomes Text events, Backspace is sent,
    // and of the keys only Escape and Enter (as Space) reach the game, so that typing a
    // name neither steers nor taps.
    void setTextMode(bool on) { textMode_ = on; }
    bool textMode() const { return textMode_; }

  private:
    struct Finger {
        SDL_FingerID sdlId;
        int id;
        Vec2 pos;
    };
    void fit();
    Vec2 toGame(float wx, float wy) const;
    Vec2 touchToGame(float nx, float ny) const;
    int fingerId(SDL_FingerID sdl, bool create);
    void push(std::vector<InputEvent>& out, InputEvent e);

    int gameW_, gameH_;
    int windowW_ = 0, windowH_ = 0;
    Letterbox box_{};
    std::vector<Finger> fingers_;
    int primaryFinger_ = -1;  // the finger that drives the pointer
    bool mouseHeld_ = false;
    Vec2 pointer_;  // last pointer position given out
    bool keysHeld_[static_cast<int>(Key::Count)] = {};
    // The gamepad's left stick across: -1 held left, 1 held right, 0 in the middle.
    static constexpr int kStickPress = 16000, kStickRelease = 8000;
    int stickSide_ = 0;
    bool textMode_ = false;
    void stick(int value, std::vector<InputEvent>& out);
};

}  // namespace cc
