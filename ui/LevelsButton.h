#pragma once
// The title's level-map button: opens the level map above the title ("PushMenu" through its
// MenuButton) and stays hidden while the scene has no map or no level list.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class LevelsButton : public Component {
  public:
    static void Fields(FieldList<LevelsButton>&) {}
    void OnEnable() override;
};

}  // namespace cc
