#pragma once
// The distance tint of one carousel figure: the centre figure shows its default colours, the
// figures two or more slots away the final ones (dimmer, cooler), those in between a blend.
// Every sprite under MaterialToTweak (default: the figure's "VisualContainer") gets the albedo
// as its "_Color" and the rim as "_RimColor" (for renderers that light a rim).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CharacterMenuMaterials : public Component {
  public:
    Ref<GameObject> MaterialToTweak;
    Color FinalAlbedo{0.44f, 0.47f, 0.62f, 1};
    Color FinalEmission{0.53f, 0.53f, 0.53f, 1};
    Color DefaultAlbedo{1, 1, 1, 1};
    Color DefaultEmission{0.15f, 0.15f, 0.15f, 1};
    float m_lastPercent = 0;

    static void Fields(FieldList<CharacterMenuMaterials>& f) {
        f.add("MaterialToTweak", &CharacterMenuMaterials::MaterialToTweak)
            .add("FinalAlbedo", &CharacterMenuMaterials::FinalAlbedo)
            .add("FinalEmission", &CharacterMenuMaterials::FinalEmission)
            .add("DefaultAlbedo", &CharacterMenuMaterials::DefaultAlbedo)
            .add("DefaultEmission", &CharacterMenuMaterials::DefaultEmission)
            .add("m_lastPercent", &CharacterMenuMaterials::m_lastPercent);
    }

    // 0: default colours, 1: final colours. Does nothing while the percent is unchanged.
    void UpdateMaterialColor(float percent);
    // Applies the current percent again (a new look was made under the figure).
    void Refresh();

    void OnEnable() override;

  private:
    void Apply(float percent);
};

}  // namespace cc
