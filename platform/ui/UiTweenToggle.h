#pragma once
// An open/close tween authored in data: drives one property of its own object
// between a closed and an open value. Toggle() opens a closed one and closes
// an open one (turning back midway when asked while moving); the callbacks
// run when it arrives (a menu's transition in / out ends there).
//
//   {"type": "UiTweenToggle", "property": "Position", "closedValue": [0, -900],
//    "openValue": [0, 0], "duration": 0.35, "openEase": "OutBack"}
//
// Position is the UiRect's anchored position (x, y), Scale the local scale
// (x, y, z), Rotation the local angle (x), Alpha the UiGroup's alpha (x; a
// group is added when the object has none). It starts at its closed value
// (`startOpen`: open) when first enabled, and runs on unscaled time unless
// `unscaledTime` is false.
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Tween.h"

namespace cc {

enum class UiTweenProperty { Position, Scale, Rotation, Alpha };

class UiTweenToggle : public Component {
  public:
    UiTweenProperty property = UiTweenProperty::Position;
    Vec3 closedValue{0, 0, 0};
    Vec3 openValue{0, 0, 0};
    float duration = 0.3f;
    float delay = 0;
    Ease openEase = Ease::OutCubic;
    Ease closeEase = Ease::InCubic;
    bool startOpen = false;
    bool unscaledTime = true;

    // Not data: wired by code.
    std::vector<std::function<void()>> onOpened;
    std::vector<std::function<void()>> onClosed;

    static void Fields(FieldList<UiTweenToggle>& f) {
        f.add("property", &UiTweenToggle::property)
            .add("closedValue", &UiTweenToggle::closedValue)
            .add("openValue", &UiTweenToggle::openValue)
            .add("duration", &UiTweenToggle::duration)
            .add("delay", &UiTweenToggle::delay)
            .add("openEase", &UiTweenToggle::openEase)
            .add("closeEase", &UiTweenToggle::closeEase)
            .add("startOpen", &UiTweenToggle::startOpen)
            .add("unscaledTime", &UiTweenToggle::unscaledTime);
    }

    // Where it is heading (or rests): true once Open() or Toggle() to open was asked.
    bool isOpen() const { return open_; }
    bool isMoving() const { return handle_.running(); }
    void Toggle();
    void Open();
    void Close();
    // Jumps to the open or closed value at once (no callbacks).
    void Snap(bool open);

    void Awake() override;
    void OnDisable() override;
    void HashState(StateHasher& h) const override;

  private:
    void go(bool open);
    void set(Vec3 v);
    Vec3 current() const;
    bool open_ = false;
    bool placed_ = false;
    TweenHandle handle_;
};

}  // namespace cc

CC_ENUM_NAMES(cc::UiTweenProperty, "Position", "Scale", "Rotation", "Alpha")
