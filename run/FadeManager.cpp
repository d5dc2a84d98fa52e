/*
 * Fades a sheet by moving its group's alpha towards m_target a little on each Update, using
 * unscaled time. The alpha itself is the only record of progress, so a fade reversed midway
 * carries on from where it stands. With no sheet the opacity reads 0 and no fade is ever in
 * progress.
 */
#include "run/FadeManager.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiGroup.h"

namespace cc {

void FadeManager::Fields(FieldList<FadeManager>& f) {
    f.add("m_sheet", &FadeManager::m_sheet)
        .add("m_fadeTime", &FadeManager::m_fadeTime)
        .add("m_target", &FadeManager::m_target);
}

CC_COMPONENT(FadeManager)

float FadeManager::StepTowards(float from, float to, float dt, float fadeTime) {
    if (fadeTime <= 0) return to;
    // The step is a share of the full 0 to 1 range: 0.05 s of a 0.25 s fade moves 0.2.
    const float step = dt / fadeTime;
    const float next = from < to ? std::min(to, from + step) : std::max(to, from - step);
    // Rounding must not leave the sheet a hair from its end (never quite clear).
    return std::fabs(next - to) < 1e-4f ? to : next;
}

void FadeManager::Awake() {
    MonoSingleton::Awake();
    Apply(Opacity());
}

float FadeManager::Opacity() const {
    const UiGroup* g = m_sheet.get();
    return g ? g->alpha : 0.f;
}

bool FadeManager::IsFading() const {
    return m_sheet && std::fabs(Opacity() - m_target) > 1e-4f;
}

void FadeManager::SetOpacity(float a) {
    // Moving the target as well stops Update from fading away from the value just set.
    m_target = a;
    Apply(a);
}

void FadeManager::Apply(float a) {
    UiGroup* g = m_sheet.get();
    if (!g) return;
    g->alpha = a;
    // A clear sheet lets every press through and draws nothing.
    g->blocksRaycasts = a > 0;
    if (g->gameObject().activeSelf() != (a > 0)) g->gameObject().SetActive(a > 0);
}

void FadeManager::Update() {
    if (!IsFading()) return;
    Apply(StepTowards(Opacity(), m_target, world().time().unscaledDeltaTime, m_fadeTime));
}

}  // namespace cc
