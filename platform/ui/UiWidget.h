#pragma once
// Base of the interface's interactive elements (UiButton, UiToggle,
// UiScrollView). The event system (UiContext) calls these hooks while it
// routes the pointer: a press on the widget's rectangle captures the pointer
// for the widget until release; a release inside the captured widget is a
// click (delivered during the next frame's updates); a drag beyond the drag
// threshold goes to the nearest widget under the press that takes drags (a
// scroll view) and cancels the press.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiWidget : public Component {
  public:
    bool interactable = true;

    // The widget's own flag and every UiGroup above it.
    bool isInteractable() const;

    // --- Pointer hooks (screen points). `pointer` is -1 for the mouse, else a finger.
    virtual bool takesPress() const { return true; }
    virtual bool takesDrag() const { return false; }
    virtual void onPress(int /*pointer*/, Vec2 /*at*/) {}
    virtual void onRelease(int /*pointer*/, Vec2 /*at*/, bool /*inside*/) {}
    virtual void onCancel(int /*pointer*/) {}  // a drag took the pointer, or the widget went away
    virtual void handleClick() {}              // a click, delivered during the frame's updates
    virtual void onBeginDrag(int /*pointer*/, Vec2 /*at*/) {}
    virtual void onDrag(int /*pointer*/, Vec2 /*at*/, Vec2 /*delta*/) {}
    virtual void onEndDrag(int /*pointer*/, Vec2 /*at*/) {}

  protected:
    template <class T>
    static void addWidgetFields(FieldList<T>& f) {
        f.add("interactable", static_cast<bool T::*>(&UiWidget::interactable));
    }
};

// A component that handles named actions of the buttons below it (a menu:
// "Close", "Retry"...). A button whose `action` is set asks each receiver on
// its own object and then up its parents, nearest first; the first that
// returns true has handled it. Components inherit this beside Component.
class UiActionReceiver {
  public:
    virtual ~UiActionReceiver() = default;
    virtual bool OnUiAction(const std::string& action, UiWidget& source) = 0;
};

}  // namespace cc
