#pragma once
// The fades between the loading screen, the title and the runs: a black sheet over everything
// (its own canvas, drawn last) whose opacity goes to 1 (FadeToBlack) or 0 (FadeToClear) in
// real time. While it is opaque or fading it takes every press, so nothing is pressed blind.
//
//   if (auto* fade = FadeManager::InstanceIn(world())) fade->FadeToBlack();
//   while (fade && fade->IsFading()) co_await Wait::Frame();
#include "core/MonoSingleton.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiGroup;

class FadeManager : public MonoSingleton<FadeManager> {
  public:
    Ref<UiGroup> m_sheet;      // the black sheet's group (its alpha is the fade)
    float m_fadeTime = 0.25f;  // seconds of a fade
    float m_target = 0;        // where the fade is going: 0 clear, 1 black

    static void Fields(FieldList<FadeManager>& f);

    void FadeToBlack() { m_target = 1; }
    void FadeToClear() { m_target = 0; }
    // Sets the opacity at once (the loading screen starts black behind its own art).
    void SetOpacity(float a);
    bool IsFading() const;
    float Opacity() const;
    // The next opacity from `from` towards `to` after `dt` seconds of a `fadeTime` fade.
    static float StepTowards(float from, float to, float dt, float fadeTime);

    void Awake() override;
    void Update() override;

  private:
    void Apply(float a);
};

}  // namespace cc
