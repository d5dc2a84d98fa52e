#pragma once
// A development aid: the number keys 5, 6 and 7 flip object1, object2 and object3 on and off.
// Nothing on a touch device.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GroupOnOff : public Component {
  public:
    Ref<GameObject> object1, object2, object3;

    static void Fields(FieldList<GroupOnOff>& f) {
        f.add("object1", &GroupOnOff::object1)
            .add("object2", &GroupOnOff::object2)
            .add("object3", &GroupOnOff::object3);
    }

    void Update() override;
};

}  // namespace cc
