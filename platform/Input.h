#pragma once
// Input as the game sees it: touches, the primary pointer, a few keys and the
// "pointer over user interface" test. Fed by the window or by a script.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace cc {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  // screen pixels, origin bottom-left
};

enum class Key {
    Space,
    Escape,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Left,       // steers the ball like a finger held at the left edge (arrow, A, stick, pad)
    Right,      // the same on the right
    Backspace,  // rubs out the last typed character (sent only while text is asked for)
    Count
};

// One input event as recorded and replayed. Positions are screen pixels,
// origin bottom-left. `id` is the finger for touches. A Screen event gives the
// game screen's new size in points (`width` x `height`); the frame loop hands
// it to the world before the frame's step. A Text event carries characters typed on a
// keyboard (`text`, UTF-8); the window sends them only while the game asks for text.
struct InputEvent {
    enum class Type {
        PointerDown,
        PointerUp,
        PointerMove,
        TouchDown,
        TouchMove,
        TouchUp,
        KeyDown,
        KeyUp,
        Screen,
        Text
    };
    int frame = 0;
    Type type = Type::PointerDown;
    int id = 0;
    Vec2 pos;
    Key key = Key::Space;
    int width = 0, height = 0;  // Screen only
    std::string text = {};      // Text only
    bool operator==(const InputEvent&) const = default;
};

const char* inputEventTypeName(InputEvent::Type t);
bool inputEventTypeFromName(const std::string& s, InputEvent::Type& out);
const char* keyName(Key k);
bool keyFromName(const std::string& s, Key& out);

// Sees the pointer before the game: the user-interface layer installs one
// (platform/ui/UiContext). Pointer ids: -1 is the mouse, others are fingers.
class PointerRouter {
  public:
    virtual ~PointerRouter() = default;
    // A press: true when the interface takes this pointer until its release.
    virtual bool pointerDown(int id, Vec2 at) = 0;
    virtual void pointerMove(int id, Vec2 at) = 0;
    virtual void pointerUp(int id, Vec2 at) = 0;
    virtual bool isOverInterface(Vec2 at) const = 0;
};

// The game-facing queries (GetMouseButton*, touches, GetTouch, touchCount)
// leave out every pointer the interface took: a press on a button never
// fires a barrel or steers the ball, however the game reads input. The raw*
// queries see everything (for the interface itself and for recording).
class Input {
  public:
    static constexpr int kMouse = -1;

    // Called by the frame loop at the start of every frame: clears the
    // pressed-this-frame flags and ends finished touches.
    void beginFrame();
    void apply(const InputEvent& e);

    bool GetMouseButton(int button = 0) const {
        return button == 0 && pointerHeld_ && !mouseTaken_;
    }
    bool GetMouseButtonDown(int button = 0) const {
        return button == 0 && pointerPressed_ && !mouseTaken_;
    }
    bool GetMouseButtonUp(int button = 0) const {
        return button == 0 && pointerReleased_ && !mouseTaken_;
    }
    Vec2 mousePosition() const { return pointer_; }

    int touchCount() const { return static_cast<int>(gameTouches_.size()); }
    const Touch& GetTouch(int i) const { return gameTouches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return gameTouches_; }

    // Everything, the interface's pointers included.
    bool rawMouseButton() const { return pointerHeld_; }
    const std::vector<Touch>& rawTouches() const { return touches_; }
    // True while the interface holds pointer `id` (from its press to the end
    // of the frame of its release).
    bool takenByInterface(int id) const;

    void setRouter(std::shared_ptr<PointerRouter> router) { router_ = std::move(router); }
    PointerRouter* router() const { return router_.get(); }

    bool GetKey(Key k) const { return held_[static_cast<size_t>(k)]; }
    bool GetKeyDown(Key k) const { return pressed_[static_cast<size_t>(k)]; }

    // What was typed this frame (Text events, in order).
    const std::string& typedText() const { return typed_; }
    // A text field asks for typed text during the step; after the step, textRequested()
    // tells whether any did, and the window, while asked, sends keyboard text (and
    // Backspace) instead of the game's keys for the space bar and letters.
    void requestText() { textAsked_ = true; }
    bool textRequested() const { return textRequested_; }

    // True when the pointer (id -1) or the finger `id` is over an interface
    // element that takes the pointer, or is held by the interface.
    bool IsPointerOverUI(int id = -1) const;
    std::function<bool(Vec2)> uiHitTest;  // an extra test (tests install one)

    // Every event applied this frame, in order (for recording).
    const std::vector<InputEvent>& frameEvents() const { return frameEvents_; }

  private:
    void refreshGameTouches();
    bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
    bool mouseTaken_ = false;
    Vec2 pointer_;
    std::vector<Touch> touches_;
    std::vector<int> takenFingers_;
    std::vector<Touch> gameTouches_;  // touches_ less the taken fingers
    std::shared_ptr<PointerRouter> router_;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, pressed_{};
    std::string typed_;
    bool textAsked_ = false;      // during this step
    bool textRequested_ = false;  // during the last one
    std::vector<InputEvent> frameEvents_;
};

}  // namespace cc
