#pragma once
// Undoes a mirror inherited from a mirrored chunk: when the object is shown mirrored, its own
// x scale is negated so that text and signs read the right way round.
#include "platform/Component.h"

namespace cc {

class AlwaysScaledCorrectly : public Component {
  public:
    void OnEnable() override { Unmirror(); }
    void Start() override { Unmirror(); }

  private:
    void Unmirror();
};

}  // namespace cc
