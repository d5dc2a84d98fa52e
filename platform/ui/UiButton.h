#pragma once
// A button: pressed, it takes the pressed look (tint, sprite, scale); a
// release inside it clicks. Not interactable (its flag or a group above), it
// takes the disabled look and ignores presses, which still never reach the
// game.
//
// A click calls, in order: the context's click hooks (UiContext::addClickHook,
// e.g. the click sound), every callback in `onClick`, then the named `action`
// when one is set (see UiActionReceiver and UiContext::setAction).
#include <functional>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiGraphic;

class UiButton : public UiWidget {
  public:
    Ref<UiGraphic> targetGraphic;  // none: the first graphic on the button's object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    std::string pressedSprite;   // empty: keep the sprite
    std::string disabledSprite;  // empty: keep the sprite
    float pressedScale = 0.94f;  // the button's scale while pressed (1: none)
    std::string action;          // a named action run on click

    std::vector<std::function<void(UiButton&)>> onClick;  // not data: wired by code

    static void Fields(FieldList<UiButton>& f);  // in the .cpp (UiGraphic complete there)
    // The button's fields for a derived type's list (instantiate where UiGraphic is complete).
    template <class T>
    static void addButtonFields(FieldList<T>& f) {
        f.add("targetGraphic", &UiButton::targetGraphic)
            .add("normalColor", &UiButton::normalColor)
            .add("pressedColor", &UiButton::pressedColor)
            .add("disabledColor", &UiButton::disabledColor)
            .add("pressedSprite", &UiButton::pressedSprite)
            .add("disabledSprite", &UiButton::disabledSprite)
            .add("pressedScale", &UiButton::pressedScale)
            .add("action", &UiButton::action);
        addWidgetFields(f);
    }

    bool isPressed() const { return pressedBy_ != kNone; }
    // Clicks as if pressed and released (when interactable).
    void Click();

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    void onPress(int pointer, Vec2 at) override;
    void onRelease(int pointer, Vec2 at, bool inside) override;
    void onCancel(int pointer) override;
    void handleClick() override;

  private:
    static constexpr int kNone = -1000;
    UiGraphic* graphic() const;
    void applyLook();
    int pressedBy_ = kNone;
};

// Runs a named action from `source`: the receivers from its object up, then
// the context's registered actions. Returns false (and logs once per name)
// when nothing handled it.
bool runUiAction(UiWidget& source, const std::string& action);

}  // namespace cc
