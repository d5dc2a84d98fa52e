#pragma once
// An on/off switch: a click flips `isOn`, shows `onGraphic` while on and
// `offGraphic` while off (each optional), then calls `onValueChanged` and the
// named `action` (see UiButton). Its looks while pressed and disabled are a
// button's: the toggle is a button that flips.
#include <functional>
#include <vector>

#include "platform/ui/UiButton.h"

namespace cc {

class GameObject;

class UiToggle : public UiButton {
  public:
    bool isOn = false;
    Ref<GameObject> onGraphic;
    Ref<GameObject> offGraphic;

    std::vector<std::function<void(UiToggle&, bool)>> onValueChanged;  // not data

    static void Fields(FieldList<UiToggle>& f);

    // Sets the value; `notify` calls onValueChanged and the action when it changed.
    void setOn(bool on, bool notify = true);

    void OnEnable() override;
    void Start() override;
    void handleClick() override;

  private:
    void showGraphics();
};

}  // namespace cc
