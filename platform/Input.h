#pragma once
// Input as the game sees it: touches, the primary pointer, a few keys and the
// "pointer over user interface" test. Fed by the window or by a script.
#include <array>
#include <functional>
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
    Count
};

// One input event as recorded and replayed. Positions are screen pixels,
// origin bottom-left. `id` is the finger for touches. A Screen event gives the
// game screen's new size in points (`width` x `height`); the frame loop hands
// it to the world before the frame's step.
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
        Screen
    };
    int frame = 0;
    Type type = Type::PointerDown;
    int id = 0;
    Vec2 pos;
    Key key = Key::Space;
    int width = 0, height = 0;  // Screen only
    bool operator==(const InputEvent&) const = default;
};

const char* inputEventTypeName(InputEvent::Type t);
bool inputEventTypeFromName(const std::string& s, InputEvent::Type& out);
const char* keyName(Key k);
bool keyFromName(const std::string& s, Key& out);

class Input {
  public:
    // Called by the frame loop at the start of every frame: clears the
    // pressed-this-frame flags and ends finished touches.
    void beginFrame();
    void apply(const InputEvent& e);

    bool GetMouseButton(int button = 0) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonDown(int button = 0) const { return button == 0 && pointerPressed_; }
    bool GetMouseButtonUp(int button = 0) const { return button == 0 && pointerReleased_; }
    Vec2 mousePosition() const { return pointer_; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }

    bool GetKey(Key k) const { return held_[static_cast<size_t>(k)]; }
    bool GetKeyDown(Key k) const { return pressed_[static_cast<size_t>(k)]; }

    // True when the pointer (id -1) or the finger `id` is over a UI element.
    bool IsPointerOverUI(int id = -1) const;
    std::function<bool(Vec2)> uiHitTest;  // installed by the user-interface layer

    // Every event applied this frame, in order (for recording).
    const std::vector<InputEvent>& frameEvents() const { return frameEvents_; }

  private:
    bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
    Vec2 pointer_;
    std::vector<Touch> touches_;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, pressed_{};
    std::vector<InputEvent> frameEvents_;
};

}  // namespace cc
