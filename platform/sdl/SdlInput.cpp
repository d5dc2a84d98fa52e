/*
 * Turns SDL events into game input events and remembers what is held, so that presses and releases
 * stay paired. translate sorts out each event, maps its position through the letterbox and hands
 * most results to push, which merges moves. The mouse and the first finger share one pointer, and
 * while one of them holds it the other cannot press it. Keyboard, gamepad buttons and stick share
 * one table of held keys. releaseAll ends everything held at once. The window size must be set
 * before positions mean anything, as the letterbox is computed from it.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

namespace cc {

using Type = InputEvent::Type;

// The smaller ratio decides the scale, so the whole game fits. A 540x960 game in a 1080x960 window
// gets scale 1 and bars 270 wide at each side. A side of zero or less returns the default box,
// whose scale of 1 is still fit to divide by.
Letterbox fitLetterbox(float windowW, float windowH, float gameW, float gameH) {
    Letterbox b;
    if (windowW <= 0 || windowH <= 0 || gameW <= 0 || gameH <= 0) return b;
    b.scale = std::min(windowW / gameW, windowH / gameH);
    b.w = gameW * b.scale;
    b.h = gameH * b.scale;
    b.x = (windowW - b.w) * 0.5f;
    b.y = (windowH - b.h) * 0.5f;
    return b;
}

// Window y grows downwards and game y upwards, hence the subtraction from gameH. With that same
// box, window point (270, 0) becomes game point (0, 960).
Vec2 windowToGame(Vec2 p, const Letterbox& box, float gameH) {
    if (box.scale <= 0) return {};
    return {(p.x - box.x) / box.scale, gameH - (p.y - box.y) / box.scale};
}

Vec2 gameToWindow(Vec2 g, const Letterbox& box, float gameH) {
    return {box.x + g.x * box.scale, box.y + (gameH - g.y) * box.scale};
}

void SdlInput::setWindowSize(int w, int h) {
    windowW_ = w;
    windowH_ = h;
    fit();
}

void SdlInput::setGameSize(int w, int h) {
    gameW_ = w;
    gameH_ = h;
    fit();
}

// Both size setters end here, so they can be called in either order.
void SdlInput::fit() {
    box_ = fitLetterbox(static_cast<float>(windowW_), static_cast<float>(windowH_),
                        static_cast<float>(gameW_), static_cast<float>(gameH_));
}

Vec2 SdlInput::toGame(float wx, float wy) const {
    return windowToGame({wx, wy}, box_, static_cast<float>(gameH_));
}

Vec2 SdlInput::touchToGame(float nx, float ny) const {
    // Touch positions are fractions of the window (and may leave 0..1).
    return toGame(nx * static_cast<float>(windowW_), ny * static_cast<float>(windowH_));
}

int SdlInput::fingerId(SDL_FingerID sdl, bool create) {
    for (const Finger& f : fingers_)
        if (f.sdlId == sdl) return f.id;
    if (!create) return -1;
    // With fingers 0 and 1 down, lifting 0 frees its id, and the next new finger becomes 0 while
    // the other stays 1.
    int id = 0;  // the lowest free id, so that a lone finger is always 0
    while (
        std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
        ++id;
    fingers_.push_back({sdl, id, {}});
    return id;
}

void SdlInput::push(std::vector<InputEvent>& out, InputEvent e) {
    // Noted before any merging, so releaseAll lets the pointer go at its latest position.
    if (e.type == Type::PointerDown || e.type == Type::PointerUp || e.type == Type::PointerMove)
        pointer_ = e.pos;
    bool isMove = e.type == Type::PointerMove || e.type == Type::TouchMove;
    // Only the last event in the list can absorb a move. A press or release in between therefore
    // keeps its place in the order.
    if (isMove && !out.empty() && out.back().type == e.type && out.back().id == e.id) {
        out.back().pos = e.pos;
        return;
    }
    out.push_back(e);
}

bool SdlInput::keyFromSdl(SDL_Keycode code, Key& out) {
    if (code == SDLK_SPACE || code == SDLK_RETURN || code == SDLK_KP_ENTER) {
        out = Key::Space;  // Enter is the tap too
    } else if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        out = Key::Escape;
    } else if (code >= SDLK_0 && code <= SDLK_9) {
        // Relies on Alpha0 to Alpha9 following each other in Key, as the digits do in SDL.
        out = static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
    } else if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        out = static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDLK_KP_1));
    } else if (code == SDLK_KP_0) {
        // SDL places keypad 0 after keypad 9, so it cannot join the range above.
        out = Key::Alpha0;
    } else if (code == SDLK_LEFT || code == SDLK_a) {
        out = Key::Left;
    } else if (code == SDLK_RIGHT || code == SDLK_d) {
        out = Key::Right;
    } else {
        return false;
    }
    return true;
}

void SdlInput::translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
    InputEvent e;
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL marks mouse events it makes from touches with this id; the finger cases below
            // already cover those touches.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            // Drops a repeated press, a release without a press, and mouse clicks while a finger
            // drives the pointer.
            if (down == mouseHeld_ || primaryFinger_ >= 0) return;
            mouseHeld_ = down;
            e.type = down ? Type::PointerDown : Type::PointerUp;
            e.pos = toGame(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_ >= 0) return;
            e.type = Type::PointerMove;
            e.pos = toGame(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            bool isDown = ev.type == SDL_FINGERDOWN;
            // Only a finger going down may create an entry; a motion or release from an unknown
            // finger yields -1.
            int id = fingerId(ev.tfinger.fingerId, isDown);
            if (id < 0) return;  // a finger we never saw go down
            e.id = id;
            e.pos = touchToGame(ev.tfinger.x, ev.tfinger.y);
            e.type = isDown ? Type::TouchDown
                            : (ev.type == SDL_FINGERUP ? Type::TouchUp : Type::TouchMove);
            // Kept so that releaseAll can end this touch where it last was.
            for (Finger& f : fingers_)
                if (f.id == id) f.pos = e.pos;
            push(out, e);
            // A finger takes the pointer only when nothing holds it. When that finger lifts, the
            // others still down do not inherit it; the next new finger does.
            if (isDown && primaryFinger_ < 0 && !mouseHeld_) primaryFinger_ = id;
            if (id == primaryFinger_) {
                InputEvent p;
                p.pos = e.pos;
                p.type = isDown ? Type::PointerDown
                                : (ev.type == SDL_FINGERUP ? Type::PointerUp : Type::PointerMove);
                push(out, p);
                if (ev.type == SDL_FINGERUP) primaryFinger_ = -1;
            }
            // The entry goes last, because the id must stay taken until the release has been sent.
            if (ev.type == SDL_FINGERUP)
                std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
            return;
        }
        case SDL_TEXTINPUT:
            if (!textMode_ || ev.text.text[0] == '\0') return;
            e.type = Type::Text;
            e.text = ev.text.text;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = ev.type == SDL_KEYDOWN;
            const SDL_Keycode code = ev.key.keysym.sym;
            // Comes before the repeat check, which would swallow the repeats. Each press or repeat
            // sends a full down and up pair, so the real release is dropped and the held table is
            // not touched.
            if (textMode_ && code == SDLK_BACKSPACE) {
                e.key = Key::Backspace;  // repeats too: held, it rubs out one after another
                if (!down) return;
                e.type = Type::KeyDown;
                push(out, e);
                e.type = Type::KeyUp;
                break;
            }
            if (ev.key.repeat) return;
            if (!keyFromSdl(code, e.key)) return;
            // Typing: a key already held may still be let go, no other goes down.
            if (textMode_ && down && e.key != Key::Escape &&
                !(e.key == Key::Space && code != SDLK_SPACE))
                return;
            // Several inputs lead to one game key, such as Space and Enter, so a press of a key
            // already down adds no event.
            bool& held = keysHeld_[static_cast<int>(e.key)];
            if (held == down) return;
            held = down;
            e.type = down ? Type::KeyDown : Type::KeyUp;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            SDL_GameControllerOpen(ev.cdevice.which);  // closed by SDL when it goes away
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // A is the tap, B and Back are Escape.
            const auto button = static_cast<SDL_GameControllerButton>(ev.cbutton.button);
            if (button == SDL_CONTROLLER_BUTTON_A)
                e.key = Key::Space;
            else if (button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_BACK)
                e.key = Key::Escape;
            else if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                e.key = Key::Left;
            else if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                e.key = Key::Right;
            else
                return;
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            // The same table as the keyboard's: button A while Space is held sends no second
            // press.
            bool& held = keysHeld_[static_cast<int>(e.key)];
            if (held == down) return;
            held = down;
            e.type = down ? Type::KeyDown : Type::KeyUp;
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick(ev.caxis.value, out);
            return;
        default:
            return;
    }
    push(out, e);
}

void SdlInput::stick(int value, std::vector<InputEvent>& out) {
    // Past the press threshold the stick holds Left or Right; it lets go only back near the
    // middle, so a stick resting on the threshold does not flicker.
    int side = stickSide_;
    // A value of 17000 presses Right, 10000 still holds it and 7999 lets it go. Between the two
    // thresholds no branch applies and the old side stays.
    if (value <= -kStickPress)
        side = -1;
    else if (value >= kStickPress)
        side = 1;
    else if (value > -kStickRelease && value < kStickRelease)
        side = 0;
    if (side == stickSide_) return;
    auto set = [&](Key k, bool down) {
        bool& held = keysHeld_[static_cast<int>(k)];
        if (held == down) return;
        held = down;
        InputEvent e;
        e.type = down ? Type::KeyDown : Type::KeyUp;
        e.key = k;
        out.push_back(e);
    };
    // The old side is let go before the new one goes down, so a stick thrown straight across never
    // has both held by its own doing.
    if (stickSide_ != 0) set(stickSide_ < 0 ? Key::Left : Key::Right, false);
    if (side != 0) set(side < 0 ? Key::Left : Key::Right, true);
    stickSide_ = side;
}

// Touches end first, then the pointer, then the keys, each with a release only if it was held.
// Calling it again with nothing held adds no events.
void SdlInput::releaseAll(std::vector<InputEvent>& out) {
    for (const Finger& f : fingers_) {
        InputEvent e;
        e.type = Type::TouchUp;
        e.id = f.id;
        e.pos = f.pos;
        out.push_back(e);
    }
    fingers_.clear();
    if (mouseHeld_ || primaryFinger_ >= 0) {
        InputEvent e;
        e.type = Type::PointerUp;
        e.pos = pointer_;
        out.push_back(e);
    }
    mouseHeld_ = false;
    primaryFinger_ = -1;
    // Reset along with the keys: a stick still pushed over then counts as a new press at its next
    // motion event, instead of being taken for unchanged.
    stickSide_ = 0;
    // Table indices are Key values, so the cast below gives back the key that was held.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (keysHeld_[k]) {
            keysHeld_[k] = false;
            InputEvent e;
            e.type = Type::KeyUp;
            e.key = static_cast<Key>(k);
            out.push_back(e);
        }
}

}  // namespace cc
