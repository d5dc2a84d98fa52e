#pragma once
// Shows the level being played ("LEVEL_NUMBER", e.g. "Level {0}") in levels mode, nothing in
// endless mode. The number comes from the level manager, once the game has one; until then the
// text stays empty.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/WidgetText.h"

namespace cc {

class UiLabel;

class LevelNumberText : public Component {
  public:
    Ref<UiLabel> LevelTitle;  // the level title (none: the text on this object)

    static void Fields(FieldList<LevelNumberText>& f);  // in the .cpp

    void Awake() override;
    void Update() override;

  private:
    WidgetText m_text;
};

}  // namespace cc
