#pragma once
// Clips the element's children (not the element's own graphics) to its
// rectangle's bounds on screen; presses outside it do not reach them either.
// Masks nest: each clips to what its parents left.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiMask : public Component {
  public:
    bool clipChildren = true;
    static void Fields(FieldList<UiMask>& f) { f.add("clipChildren", &UiMask::clipChildren); }
};

}  // namespace cc
