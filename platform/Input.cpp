#include "platform/Input.h"

#include <algorithm>
#include <iterator>

namespace cc {

namespace {
constexpr const char* kTypeNames[] = {"pointer_down", "pointer_up", "pointer_move",
                                      "touch_down",   "touch_move", "touch_up",
                                      "key_down",     "key_up",     "screen"};
constexpr int kTypeCount = static_cast<int>(std::size(kTypeNames));
static_assert(kTypeCount == static_cast<int>(InputEvent::Type::Screen) + 1);
constexpr const char* kKeyNames[] = {"space", "escape", "0", "1", "2", "3",
                                     "4",     "5",      "6", "7", "8", "9"};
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
    pressed_.fill(false);
    frameEvents_.clear();
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_)
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
            t.phase = TouchPhase::Stationary;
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
            if (!pointerHeld_) pointerPressed_ = true;
            pointerHeld_ = true;
            break;
        case InputEvent::Type::PointerUp:
            pointer_ = e.pos;
            if (pointerHeld_) pointerReleased_ = true;
            pointerHeld_ = false;
            break;
        case InputEvent::Type::PointerMove:
            pointer_ = e.pos;
            break;
        case InputEvent::Type::TouchDown: {
            auto it = findTouch(e.id);
            if (it == touches_.end())
                touches_.push_back({e.id, TouchPhase::Began, e.pos});
            else
                *it = {e.id, TouchPhase::Began, e.pos};
            break;
        }
        case InputEvent::Type::TouchMove: {
            auto it = findTouch(e.id);
            if (it != touches_.end()) {
                it->position = e.pos;
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            }
            break;
        }
        case InputEvent::Type::TouchUp: {
            auto it = findTouch(e.id);
            if (it != touches_.end()) {
                it->position = e.pos;
                it->phase = TouchPhase::Ended;
            }
            break;
        }
        case InputEvent::Type::KeyDown:
            if (!held_[static_cast<size_t>(e.key)]) pressed_[static_cast<size_t>(e.key)] = true;
            held_[static_cast<size_t>(e.key)] = true;
            break;
        case InputEvent::Type::KeyUp:
            held_[static_cast<size_t>(e.key)] = false;
            break;
        case InputEvent::Type::Screen:
            break;  // the world's screen size; the frame loop sets it
    }
}

bool Input::IsPointerOverUI(int id) const {
    if (!uiHitTest) return false;
    if (id < 0) return uiHitTest(pointer_);
    for (const auto& t : touches_)
        if (t.fingerId == id) return uiHitTest(t.position);
    return false;
}

}  // namespace cc
