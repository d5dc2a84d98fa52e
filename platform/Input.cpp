/*
 * Turns a stream of input events into state that a game polls once per frame: beginFrame() first,
 * then apply() for each event, then the queries. apply() offers a new press to the router, and an
 * accepted pointer stays hidden from the game until the beginFrame() after its release. touches_
 * holds every finger, and gameTouches_ is a filtered copy that must be rebuilt whenever a touch or
 * the taken fingers change. The name tables convert event types and keys to and from text.
 */
#include "platform/Input.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace cc {

namespace {
constexpr const char* kTypeNames[] = {"pointer_down", "pointer_up", "pointer_move", "touch_down",
                                      "touch_move",   "touch_up",   "key_down",     "key_up",
                                      "screen",       "text"};
constexpr int kTypeCount = static_cast<int>(std::size(kTypeNames));
// Checks only the number of names; their order must follow the enum by hand, because both
// directions of the conversion use the enum value as the index.
static_assert(kTypeCount == static_cast<int>(InputEvent::Type::Text) + 1);
constexpr const char* kKeyNames[] = {"space", "escape", "0", "1", "2",    "3",     "4",        "5",
                                     "6",     "7",      "8", "9", "left", "right", "backspace"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));
}  // namespace

const char* inputEventTypeName(InputEvent::Type t) {
    return kTypeNames[static_cast<int>(t)];
}

bool inputEventTypeFromName(const std::string& s, InputEvent::Type& out) {
    for (int i = 0; i < kTypeCount; ++i)
        if (s == kTypeNames[i]) {
            out = static_cast<InputEvent::Type>(i);
            return true;
        }
    return false;
}

const char* keyName(Key k) {
    return kKeyNames[static_cast<int>(k)];
}

bool keyFromName(const std::string& s, Key& out) {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i)
        if (s == kKeyNames[i]) {
            out = static_cast<Key>(i);
            return true;
        }
    return false;
}

void Input::beginFrame() {
    pointerPressed_ = pointerReleased_ = false;
    // While the pointer is down the flag must survive. After a release it lasts through that
    // frame, so that GetMouseButtonUp() does not report the interface's release to the game.
    if (!pointerHeld_) mouseTaken_ = false;
    pressed_.fill(false);
    typed_.clear();
    textRequested_ = std::exchange(textAsked_, false);
    frameEvents_.clear();
    // A finished touch stays listed for the frame it ended in and goes here. Its id leaves
    // takenFingers_ too, otherwise takenByInterface() would go on reporting it.
    std::erase_if(touches_, [this](const Touch& t) {
        bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (gone) std::erase(takenFingers_, t.fingerId);
        return gone;
    });
    // A touch that gets no event this frame must read as Stationary; a TouchMove in apply() raises
    // it to Moved again.
    for (auto& t : touches_)
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
            t.phase = TouchPhase::Stationary;
    refreshGameTouches();
}

bool Input::takenByInterface(int id) const {
    if (id == kMouse) return mouseTaken_;
    return std::find(takenFingers_.begin(), takenFingers_.end(), id) != takenFingers_.end();
}

void Input::refreshGameTouches() {
    gameTouches_.clear();
    for (const Touch& t : touches_)
        if (!takenByInterface(t.fingerId)) gameTouches_.push_back(t);
}

void Input::apply(const InputEvent& e) {
    frameEvents_.push_back(e);
    auto findTouch = [&](int id) {
        return std::find_if(touches_.begin(), touches_.end(),
                            [id](const Touch& t) { return t.fingerId == id; });
    };
    switch (e.type) {
        case InputEvent::Type::PointerDown:
            pointer_ = e.pos;
            // A second press while held only updates the position: no new pressed flag and no new
            // offer to the router.
            if (!pointerHeld_) {
                pointerPressed_ = true;
                // A new press: whoever gets it keeps it until its release.
                mouseTaken_ = router_ && router_->pointerDown(kMouse, e.pos);
            }
            pointerHeld_ = true;
            break;
        case InputEvent::Type::PointerUp:
            pointer_ = e.pos;
            if (pointerHeld_) {
                pointerReleased_ = true;
                if (router_) router_->pointerUp(kMouse, e.pos);
            }
            pointerHeld_ = false;
            break;
        case InputEvent::Type::PointerMove:
            pointer_ = e.pos;
            if (pointerHeld_ && router_) router_->pointerMove(kMouse, e.pos);
            break;
        case InputEvent::Type::TouchDown: {
            auto it = findTouch(e.id);
            if (it == touches_.end())
                touches_.push_back({e.id, TouchPhase::Began, e.pos});
            else
                *it = {e.id, TouchPhase::Began, e.pos};
            // An id may come back before beginFrame() has dropped its earlier touch, so the old
            // claim must go before the router decides anew.
            std::erase(takenFingers_, e.id);
            if (router_ && router_->pointerDown(e.id, e.pos)) takenFingers_.push_back(e.id);
            refreshGameTouches();
            break;
        }
        case InputEvent::Type::TouchMove: {
            auto it = findTouch(e.id);
            if (it != touches_.end()) {
                it->position = e.pos;
                // A down and a move in the same frame leave Began standing, so the game still sees
                // the start of the touch, at the newer position.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                if (router_) router_->pointerMove(e.id, e.pos);
                refreshGameTouches();
            }
            break;
        }
        case InputEvent::Type::TouchUp: {
            auto it = findTouch(e.id);
            if (it != touches_.end()) {
                it->position = e.pos;
                it->phase = TouchPhase::Ended;
                if (router_) router_->pointerUp(e.id, e.pos);
                refreshGameTouches();
            }
            break;
        }
        case InputEvent::Type::KeyDown:
            // Repeated KeyDown events for a held key are not new presses. A press and release
            // within one frame leave pressed_ true and held_ false.
            if (!held_[static_cast<size_t>(e.key)]) pressed_[static_cast<size_t>(e.key)] = true;
            held_[static_cast<size_t>(e.key)] = true;
            break;
        case InputEvent::Type::KeyUp:
            held_[static_cast<size_t>(e.key)] = false;
            break;
        case InputEvent::Type::Screen:
            break;  // the world's screen size; the frame loop sets it
        case InputEvent::Type::Text:
            typed_ += e.text;
            break;
    }
}

bool Input::IsPointerOverUI(int id) const {
    // Any negative id means the mouse. A pointer the interface holds counts as over it even after
    // being dragged away.
    if (takenByInterface(id < 0 ? kMouse : id)) return true;
    auto over = [this](Vec2 p) {
        return (router_ && router_->isOverInterface(p)) || (uiHitTest && uiHitTest(p));
    };
    if (id < 0) return over(pointer_);
    for (const auto& t : touches_)
        if (t.fingerId == id) return over(t.position);
    return false;
}

}  // namespace cc
