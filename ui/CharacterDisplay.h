#pragma once
// One character figure: makes the character's look (its visual template from the catalogue)
// inside the child "VisualContainer", takes the animator that plays its moves and shows the
// lock badge while the character is locked. The character is the equipped one
// (m_useCurrentEquipped, following every change), a random one (m_useRandom), a named one
// (m_useSpecific) or whatever SetCharacter gives it.
//
//   display.SetCharacter("Panda");
//   display.SetTrigger("Equip");
//
// The look's trails are switched off: a figure stands, it does not fly. A figure on a 2D screen
// (m_isUI) keeps its container unparented and moves it to the world point under the display's
// screen position each frame.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Animator;
class UiLabel;

class CharacterDisplay : public Component {
  public:
    // --- Fields, in declaration order.
    bool m_isUI = false;                // belongs to a 2D screen
    Ref<UiLabel> m_characterTitle;      // shows the catalogue name of the character
    bool m_useCurrentEquipped = false;  // always the equipped character
    bool m_useRandom = false;           // a random catalogue character
    std::string m_useSpecific;          // this character
    std::string m_defaultAnimationTrigger;
    Ref<GameObject> m_visual;           // the look made from the character's template
    Ref<GameObject> m_visualContainer;  // "VisualContainer", parent of the look
    std::string m_characterName;
    Ref<Animator> m_animator;  // the figure's moves (on the display or inside the look)
    Ref<GameObject> m_lockedIcon;
    std::vector<std::string> m_randomAnimationTriggers;
    bool CanShowLockedIcon = false;

    static void Fields(FieldList<CharacterDisplay>& f);

    const std::string& CharacterName() const { return m_characterName; }
    // The catalogue has the character and it is not unlocked.
    bool IsLocked() const;
    void SetCharacter(const std::string& name);
    void SetTrigger(const std::string& trigger);
    void PlayRandomAnimation();
    // Keeps the locked look on an unlocked character (a prize whose reveal is still to come).
    void HoldLockedLook(bool on) { m_holdLocked = on; }
    // The figure shows its locked look: lock badge and dark silhouette.
    bool ShowsLocked() const { return m_showsLocked; }

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void SetupVisual();
    void ShowContainer(bool on);
    void ApplyLockedLook();
    int m_shownEquipped = 0;
    bool m_holdLocked = false;
    bool m_showsLocked = false;  // the equipped hash last shown (m_useCurrentEquipped)
};

}  // namespace cc
