#pragma once
// Destroys its object `time` seconds of game time after it first becomes active. A depot copy
// destroyed this way leaves an empty slot in its list.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class DestroyEffect : public Component {
  public:
    float time = 1;  // seconds until the object is destroyed

    static void Fields(FieldList<DestroyEffect>& f) { f.add("time", &DestroyEffect::time); }

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    void DestroyWhenDue();

    bool started_ = false;
    double deadline_ = 0;  // the world's game clock when the object goes
};

}  // namespace cc
