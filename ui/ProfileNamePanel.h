#pragma once
// The name panel of the leaderboard list: the signed-in player types a display name on its
// on-screen keys (NameKey buttons) and keeps it with OK (the platform's SetUserName), or leaves
// it with Cancel. Letters are capitalised at the start of each word. Actions: "NameOk",
// "NameCancel", "NameBackspace"; the keys call Type(). While it is open it also asks for
// keyboard text: typed letters, digits and spaces go in, Backspace rubs out, Enter is OK
// and Escape is Cancel (the menu's own keys wait while text is asked for).
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiLabel;

class ProfileNamePanel : public Component, public UiActionReceiver {
  public:
    Ref<UiLabel> m_nameText;   // the name being typed
    Ref<UiLabel> m_errorText;  // why a name was refused
    int m_maxLength = 16;      // characters
    std::string m_name;        // what has been typed

    static void Fields(FieldList<ProfileNamePanel>& f);

    // Shows the panel with `current` to edit.
    void Open(const std::string& current);
    void Type(const std::string& key);
    void Backspace();
    // Keeps the name; true when the platform took it (the panel closes).
    bool Confirm();
    void Cancel();

    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

// One key of the panel: types its character.
class NameKey : public Component, public UiActionReceiver {
  public:
    std::string m_char;  // "A" ... "Z", " "
    static void Fields(FieldList<NameKey>& f) { f.add("m_char", &NameKey::m_char); }
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
