/*
 * Builds the look of one character from its prefab and keeps it matching the game's state. Start
 * picks the name (equipped, random or fixed, in that order) and SetupVisual makes the look inside
 * a container; SetCharacter removes the old look and goes through the same build. Update follows
 * changes of the equipped character, keeps a UI figure's container under its rectangle, and
 * repaints when the locked state flips. A set m_visual means the look exists, and SetupVisual then
 * does nothing.
 */
#include "ui/CharacterDisplay.h"

#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "progression/CharacterManager.h"

namespace cc {

void CharacterDisplay::Fields(FieldList<CharacterDisplay>& f) {
    f.add("m_isUI", &CharacterDisplay::m_isUI)
        .add("m_characterTitle", &CharacterDisplay::m_characterTitle)
        .add("m_useCurrentEquipped", &CharacterDisplay::m_useCurrentEquipped)
        .add("m_useRandom", &CharacterDisplay::m_useRandom)
        .add("m_useSpecific", &CharacterDisplay::m_useSpecific)
        .add("m_defaultAnimationTrigger", &CharacterDisplay::m_defaultAnimationTrigger)
        .add("m_visual", &CharacterDisplay::m_visual)
        .add("m_visualContainer", &CharacterDisplay::m_visualContainer)
        .add("m_characterName", &CharacterDisplay::m_characterName)
        .add("m_animator", &CharacterDisplay::m_animator)
        .add("m_lockedIcon", &CharacterDisplay::m_lockedIcon)
        .add("m_randomAnimationTriggers", &CharacterDisplay::m_randomAnimationTriggers)
        .add("CanShowLockedIcon", &CharacterDisplay::CanShowLockedIcon);
}

CC_COMPONENT(CharacterDisplay)

void CharacterDisplay::Start() {
    if (const CharacterManager* cm = CharacterManager::InstanceIn(world())) {
        if (m_useCurrentEquipped) {
            // Remembered so that Update does not take the first frame for a change and build the
            // look a second time.
            m_shownEquipped = cm->GetEquippedCharacterHash();
            if (const auto* c = cm->GetCharacter(m_shownEquipped))
                m_characterName = c->m_name;
            else
                m_characterName = cm->DefaultCharacter;
        } else if (m_useRandom) {
            if (const auto* c = CharacterManager::InstanceIn(world())->GetRandomCharacter())
                SetCharacter(c->m_name);
        } else if (!m_useSpecific.empty()) {
            m_characterName = m_useSpecific;
        }
    }
    // When the random branch has already made a look through SetCharacter, this returns at once.
    // With no mode chosen it builds from the m_characterName already set.
    SetupVisual();
}

bool CharacterDisplay::IsLocked() const {
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    const CharacterManager::Character* c = cm ? cm->GetCharacter(m_characterName) : nullptr;
    // A name the catalogue lacks counts as not locked.
    return c && !cm->IsUnlocked(*c);
}

void CharacterDisplay::SetupVisual() {
    if (m_visual || m_characterName.empty()) return;
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    if (!cm) return;
    if (!m_visualContainer) {
        if (GameObject* found = gameObject().find("VisualContainer")) {
            m_visualContainer = found;
        } else {
            // A 2D-screen figure's container stands alone at the display's scale; a 3D
            // figure's is its child at the display's origin.
            GameObject& made =
                world().CreateObject("VisualContainer", m_isUI ? nullptr : &gameObject());
            // Having no parent, the container inherits no scale, so the display's overall scale is
            // copied, once, when it is made.
            if (m_isUI) made.setLocalScale(gameObject().lossyScale());
            m_visualContainer = &made;
        }
    }
    const TemplateRef* look = cm->GetVisualPrefab(m_characterName);
    if (!look || !*look) return;
    GameObject& visual = Instantiate(world(), **look, m_visualContainer.get());
    visual.setLocalPosition({0, 0, 0});
    for (TrailRenderer* trail : visual.GetComponentsInChildren<TrailRenderer>(true))
        trail->gameObject().SetActive(false);
    m_visual = &visual;
    // An animator that is already assigned wins, then one on the display itself, then one inside
    // the new look.
    if (!m_animator) {
        if (Animator* own = gameObject().GetComponent<Animator>())
            m_animator = own;
        else
            m_animator = visual.GetComponentInChildren<Animator>(true);
    }
    if (!m_defaultAnimationTrigger.empty()) SetTrigger(m_defaultAnimationTrigger);
    // Update repaints only when the locked state changes, so a look built while that state is
    // already on has to be tinted here.
    ApplyLockedLook();
}

void CharacterDisplay::SetCharacter(const std::string& name) {
    if (GameObject* old = m_visual.get()) world().Destroy(*old);
    // SetupVisual returns early while m_visual is set, so without this reset the new look would
    // not be built.
    m_visual.reset();
    m_characterName = name;
    if (UiLabel* title = m_characterTitle.get()) {
        const CharacterManager* cm = CharacterManager::InstanceIn(world());
        if (const auto* c = cm ? cm->GetCharacter(name) : nullptr) title->setTerm(c->m_stringEntry);
    }
    SetupVisual();
}

void CharacterDisplay::SetTrigger(const std::string& trigger) {
    if (Animator* a = m_animator.get(); a && !trigger.empty()) a->SetTrigger(trigger);
}

void CharacterDisplay::PlayRandomAnimation() {
    if (m_randomAnimationTriggers.empty()) return;
    const int n = static_cast<int>(m_randomAnimationTriggers.size());
    SetTrigger(m_randomAnimationTriggers[static_cast<size_t>(world().random().range(0, n))]);
}

void CharacterDisplay::Update() {
    if (m_useCurrentEquipped) {
        if (const CharacterManager* cm = CharacterManager::InstanceIn(world())) {
            const int hash = cm->GetEquippedCharacterHash();
            if (hash != m_shownEquipped) {
                // Stored before the lookup: an equipped hash with no catalogue entry switches to
                // the default character once rather than on every frame.
                m_shownEquipped = hash;
                const auto* c = cm->GetCharacter(hash);
                SetCharacter(c ? c->m_name : cm->DefaultCharacter);
            }
        }
    }
    if (m_isUI) {
        GameObject* box = m_visualContainer.get();
        const UiRect* rect = gameObject().GetComponent<UiRect>();
        if (const Camera* cam = Camera::main(world()); box && rect && cam) {
            // The container has no link to the UI layout, so its place is worked out anew each
            // frame from the rectangle's screen position, with z held at 0.
            const Vec2 screen = rect->screenPosition();
            Vec3 at = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
            at.z = 0;
            box->setPosition(at);
        }
    }
    // m_holdLocked shows the locked look even for an unlocked character, while CanShowLockedIcon
    // set to false turns off both the icon and the dark tint.
    const bool locked = CanShowLockedIcon && (m_holdLocked || IsLocked());
    if (locked != m_showsLocked) {
        m_showsLocked = locked;
        ApplyLockedLook();
    }
}

void CharacterDisplay::ApplyLockedLook() {
    if (GameObject* lock = m_lockedIcon.get(); lock && lock->activeSelf() != m_showsLocked)
        lock->SetActive(m_showsLocked);
    // A locked character stands as a dark silhouette.
    GameObject* look = m_visual.get();
    // The icon above is switched even with no look built; only the tint needs one.
    if (!look) return;
    const Color tint = m_showsLocked ? Color{0.17f, 0.15f, 0.27f, 1} : Color{1, 1, 1, 1};
    for (SpriteRenderer* r : look->GetComponentsInChildren<SpriteRenderer>(true))
        r->material().SetColor("_TintColor", tint);
}

// Passes the display's on and off state to the container, which for a UI figure made here is no
// child of the display and would otherwise stay visible without it.
void CharacterDisplay::ShowContainer(bool on) {
    if (GameObject* box = m_visualContainer.get(); box && box->activeSelf() != on)
        box->SetActive(on);
}

void CharacterDisplay::OnEnable() {
    ShowContainer(true);
}

void CharacterDisplay::OnDisable() {
    ShowContainer(false);
}

}  // namespace cc
