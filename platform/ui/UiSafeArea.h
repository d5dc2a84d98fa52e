#pragma once
// Fits the element to the screen's safe area: it stretches over its canvas
// less the safe-area insets (screen points, from UiContext::setSafeArea: a
// notch, rounded corners, a system bar). Put the HUD and menus under one so
// that nothing important sits under the notch. Its UiRect fields are ignored.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiSafeArea : public Component {
  public:
    static void Fields(FieldList<UiSafeArea>&) {}
};

}  // namespace cc
