/*
 * Edits a display name in m_name and hands it to the platform to keep. On-screen keys and the
 * keyboard both end in Type, which applies the spacing, case and length rules, so either source
 * gives the same name. Update polls the keyboard and redraws the label from m_name, so the editing
 * methods leave that label alone. Confirm hides the panel only when the platform accepts the name;
 * a refusal leaves it open with an error text.
 */
#include "ui/ProfileNamePanel.h"

#include <cctype>

#include "online/PlatformManager.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"

namespace cc {

void ProfileNamePanel::Fields(FieldList<ProfileNamePanel>& f) {
    f.add("m_nameText", &ProfileNamePanel::m_nameText)
        .add("m_errorText", &ProfileNamePanel::m_errorText)
        .add("m_maxLength", &ProfileNamePanel::m_maxLength)
        .add("m_name", &ProfileNamePanel::m_name);
}

CC_COMPONENT(ProfileNamePanel)
CC_COMPONENT(NameKey)

namespace {
// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): the two bytes C3 A9 count as
// one.
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}
}  // namespace

void ProfileNamePanel::Open(const std::string& current) {
    m_name = current;
    if (UiLabel* e = m_errorText.get()) e->setText("");
    gameObject().SetActive(true);
}

// Takes single-byte keys only. Leading and doubled spaces are dropped, and case follows the
// position, whatever was pressed: "aNNA  lEE" becomes "Anna Lee".
void ProfileNamePanel::Type(const std::string& key) {
    if (key.size() != 1 || static_cast<int>(Characters(m_name)) >= m_maxLength) return;
    char c = key[0];
    if (c == ' ' && (m_name.empty() || m_name.back() == ' ')) return;
    const bool wordStart = m_name.empty() || m_name.back() == ' ';
    if (std::isalpha(static_cast<unsigned char>(c)))
        c = static_cast<char>(wordStart ? std::toupper(static_cast<unsigned char>(c))
                                        : std::tolower(static_cast<unsigned char>(c)));
    m_name += c;
}

void ProfileNamePanel::Backspace() {
    while (!m_name.empty()) {
        const unsigned char c = static_cast<unsigned char>(m_name.back());
        m_name.pop_back();
        if ((c & 0xC0) != 0x80) break;  // a whole character
    }
}

bool ProfileNamePanel::Confirm() {
    Platform* p = PlatformManager::Current(world());
    // Trims a copy, so after a refusal the player still sees what was typed.
    std::string name = m_name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (p && p->Authenticated() && p->SetUserName(name)) {
        gameObject().SetActive(false);
        return true;
    }
    if (UiLabel* e = m_errorText.get()) e->setTerm("PROFILE_NAME_INVALID");
    return false;
}

void ProfileNamePanel::Cancel() {
    gameObject().SetActive(false);
}

void ProfileNamePanel::Update() {
    Input& in = world().input();
    in.requestText();
    // Characters go in before the keys below are read, so a letter typed in the same frame as
    // Enter is part of the confirmed name.
    for (char c : in.typedText())
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') Type(std::string(1, c));
    if (in.GetKeyDown(Key::Backspace)) Backspace();
    if (in.GetKeyDown(Key::Space))  // Enter: the space bar types while text is asked for
        Confirm();
    else if (in.GetKeyDown(Key::Escape))
        Cancel();
    if (UiLabel* t = m_nameText.get(); t && t->text != m_name + "_") t->setText(m_name + "_");
}

bool ProfileNamePanel::OnUiAction(const std::string& action, UiWidget&) {
    if (action == "NameOk")
        Confirm();
    else if (action == "NameCancel")
        Cancel();
    else if (action == "NameBackspace")
        Backspace();
    else
        return false;
    return true;
}

// Looks for the panel from the parent upwards; without one the press is still reported as handled.
bool NameKey::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "NameKey") return false;
    if (GameObject* parent = gameObject().parent())
        if (auto* panel = parent->GetComponentInParent<ProfileNamePanel>()) panel->Type(m_char);
    return true;
}

}  // namespace cc
