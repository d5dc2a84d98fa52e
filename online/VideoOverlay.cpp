/*
 * Draws the video card: a progress bar, the seconds left, a close button and a gently moving
 * banner. The owner drives it through SetProgress and ShowClose and hears the close button through
 * onClose; the card itself does not decide when a video ends.
 */
#include "online/VideoOverlay.h"

#include <cmath>
#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"

namespace cc {

void VideoOverlay::Fields(FieldList<VideoOverlay>& f) {
    f.add("m_progressFill", &VideoOverlay::m_progressFill)
        .add("m_secondsLeft", &VideoOverlay::m_secondsLeft)
        .add("m_closeButton", &VideoOverlay::m_closeButton)
        .add("m_banner", &VideoOverlay::m_banner)
        .add("m_bannerBob", &VideoOverlay::m_bannerBob)
        .add("m_bannerSway", &VideoOverlay::m_bannerSway);
}

CC_COMPONENT(VideoOverlay)

void VideoOverlay::Awake() {
    // Update adds the bob to this resting height, so the movement does not pile up from frame to
    // frame.
    if (GameObject* banner = m_banner.get())
        if (auto* rect = banner->GetComponent<UiRect>()) m_bannerBaseY = rect->anchoredPosition.y;
    ShowClose(false);
    SetProgress(0, 0);
}

void VideoOverlay::SetProgress(float played, int secondsLeft) {
    if (UiSprite* fill = m_progressFill.get()) fill->fillAmount = played;
    if (UiLabel* label = m_secondsLeft.get()) {
        label->setText(secondsLeft > 0 ? std::to_string(secondsLeft) : std::string());
        // The badge behind the seconds goes with them.
        if (GameObject* badge = label->gameObject().parent(); badge && badge != &gameObject())
            if (badge->activeSelf() != (secondsLeft > 0)) badge->SetActive(secondsLeft > 0);
    }
}

void VideoOverlay::ShowClose(bool on) {
    if (GameObject* close = m_closeButton.get()) close->SetActive(on);
}

void VideoOverlay::Update() {
    // Unscaled time keeps the banner moving while the game's time is stopped.
    m_age += world().time().unscaledDeltaTime;
    GameObject* banner = m_banner.get();
    if (!banner) return;
    constexpr float kTwoPi = 6.2831853f;
    // The bob repeats about every 1.7 seconds (0.6 cycles a second) and the sway about every 2.9
    // (0.35), so the two drift in and out of step.
    if (auto* rect = banner->GetComponent<UiRect>())
        rect->anchoredPosition.y = m_bannerBaseY + m_bannerBob * std::sin(m_age * kTwoPi * 0.6f);
    banner->setLocalEulerAngles({0, 0, m_bannerSway * std::sin(m_age * kTwoPi * 0.35f)});
}

bool VideoOverlay::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "CloseVideo") return false;
    if (onClose) onClose();
    return true;
}

}  // namespace cc
