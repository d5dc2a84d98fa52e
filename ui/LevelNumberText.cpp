#include "ui/LevelNumberText.h"

#include "platform/GameObject.h"
#include "platform/ui/UiLabel.h"
#include "run/GameManager.h"

namespace cc {

void LevelNumberText::Fields(FieldList<LevelNumberText>& f) {
    f.add("LevelTitle", &LevelNumberText::LevelTitle);
}

CC_COMPONENT(LevelNumberText)

void LevelNumberText::Awake() {
    m_text.Find(LevelTitle ? LevelTitle->gameObject() : gameObject());
}

void LevelNumberText::Update() {
    // LevelManager (levels mode): in a level, the term LEVEL_NUMBER with LevelNumber for {0}.
    // Without a level manager there is no level number to show.
    m_text.Set("");
}

}  // namespace cc
