#pragma once
// The loading screen (scene "Loading", loaded with the game scene under it): an opaque screen
// with a bar and a percentage that follow the real preparation of the game: a share for the
// scene load itself, the rest the mean of the managers' own progress (backdrop strips, chunk
// pads, effect copies). Once everything is prepared it fades to black, removes itself and
// fades back to clear over the title. The first frame shown is this screen, never a
// half-built world.
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiLabel;
class UiSprite;

class SceneLoader : public MonoSingleton<SceneLoader> {
  public:
    Ref<UiSprite> m_bar;         // filled horizontally with the progress
    Ref<UiLabel> m_percentText;  // "NN%"
    float m_loadShare = 0.2f;    // share of the bar that the scene load itself fills
    int m_framesShown = 0;       // frames the screen has been up

    static void Fields(FieldList<SceneLoader>& f);

    // The bar's fill: load x share + (1 - share) x the mean of the managers' progress (each
    // clamped to 0..1; no managers count as done).
    static float Mix(float load, const std::vector<float>& managers, float share);
    // The managers' progress in `world`, in a fixed order.
    static std::vector<float> ManagerProgress(const World& world);
    float Progress() const;

    void Update() override;

  private:
    bool m_leaving = false;
    void Show(float progress);
};

}  // namespace cc
