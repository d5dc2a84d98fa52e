/*
 * Blends two colour pairs by one percentage and writes the result to the sprites under a root
 * object, remembering the percentage so that Refresh can repeat it.
 */
#include "ui/CharacterMenuMaterials.h"

#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace cc {

CC_COMPONENT(CharacterMenuMaterials)

namespace {
// Does not clamp t. Halfway, a channel going from 1 to 0.44 gives 0.72.
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

void CharacterMenuMaterials::OnEnable() {
    if (!MaterialToTweak)
        if (GameObject* box = gameObject().find("VisualContainer")) MaterialToTweak = box;
    m_lastPercent = 0;
}

void CharacterMenuMaterials::UpdateMaterialColor(float percent) {
    // A call without a root leaves m_lastPercent alone, so the same percentage still paints once a
    // root is set.
    if (!MaterialToTweak || percent == m_lastPercent) return;
    m_lastPercent = percent;
    Apply(percent);
}

void CharacterMenuMaterials::Refresh() {
    Apply(m_lastPercent);
}

void CharacterMenuMaterials::Apply(float percent) {
    GameObject* root = MaterialToTweak.get();
    if (!root) return;
    const Color albedo = Lerp(DefaultAlbedo, FinalAlbedo, percent);
    const Color rim = Lerp(DefaultEmission, FinalEmission, percent);
    for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>(true)) {
        r->material().SetColor("_Color", albedo);
        r->material().SetColor("_RimColor", rim);
    }
}

}  // namespace cc
