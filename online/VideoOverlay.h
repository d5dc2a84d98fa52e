#pragma once
// The house video on screen: a full-screen card over everything with an animated banner of the
// game's own art, a progress bar, the seconds left and a close button that appears once the
// video has run. LocalVideoService makes it, drives it each frame and hears its close button
// (action "CloseVideo"). Everything in it runs on unscaled time: the game stands still while
// it shows.
#include <functional>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiLabel;
class UiSprite;

class VideoOverlay : public Component, public UiActionReceiver {
  public:
    Ref<UiSprite> m_progressFill;   // horizontal fill: the part of the video played
    Ref<UiLabel> m_secondsLeft;     // the whole seconds left
    Ref<GameObject> m_closeButton;  // shown once the video has run
    Ref<GameObject> m_banner;       // bobs and sways while the video plays
    float m_bannerBob = 14;         // banner bob height, canvas units
    float m_bannerSway = 6;         // banner sway, degrees

    std::function<void()> onClose;  // not data: wired by the service

    static void Fields(FieldList<VideoOverlay>& f);

    // `played` 0..1 of the video, `secondsLeft` shown on the card.
    void SetProgress(float played, int secondsLeft);
    void ShowClose(bool on);

    void Awake() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    float m_bannerBaseY = 0;
    float m_age = 0;
};

}  // namespace cc
