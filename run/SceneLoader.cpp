/*
 * Drives the loading screen from Update(): it polls the managers, shows their combined progress,
 * and leaves once the game manager reports itself prepared. Leaving spans several frames, with
 * m_leaving remembering that the fade to black was already requested. Without a game manager the
 * screen counts as prepared at once, and without a fade manager it goes in that same frame.
 */
#include "run/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "run/ChallengeSystem.h"
#include "run/FadeManager.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"

namespace cc {

void SceneLoader::Fields(FieldList<SceneLoader>& f) {
    f.add("m_bar", &SceneLoader::m_bar)
        .add("m_percentText", &SceneLoader::m_percentText)
        .add("m_loadShare", &SceneLoader::m_loadShare)
        .add("m_framesShown", &SceneLoader::m_framesShown);
}

CC_COMPONENT(SceneLoader)

float SceneLoader::Mix(float load, const std::vector<float>& managers, float share) {
    share = std::clamp(share, 0.f, 1.f);
    // Stays 1 when there are no managers, which also avoids dividing by zero.
    float mean = 1;
    if (!managers.empty()) {
        float sum = 0;
        for (float m : managers) sum += std::clamp(m, 0.f, 1.f);
        mean = sum / static_cast<float>(managers.size());
    }
    // With load 1, share 0.2 and managers at 0.5, 1 and 0, the mean is 0.5 and the bar shows 0.2 +
    // 0.8 * 0.5 = 0.6.
    return std::clamp(load, 0.f, 1.f) * share + (1 - share) * mean;
}

std::vector<float> SceneLoader::ManagerProgress(const World& w) {
    std::vector<float> out;
    if (const auto* gm = GameManager::InstanceIn(w)) out.push_back(gm->loadingPercentage);
    if (const auto* spawner = ChallengeSystem::InstanceIn(w))
        out.push_back(spawner->loadingPercentage);
    if (const auto* effects = ParticleManager::InstanceIn(w))
        out.push_back(effects->loadingPercentage);
    return out;
}

float SceneLoader::Progress() const {
    // The game scene is loaded with this one: its share is full from the first frame.
    return Mix(GameManager::InstanceIn(world()) ? 1.f : 0.f, ManagerProgress(world()), m_loadShare);
}

void SceneLoader::Show(float progress) {
    if (UiSprite* bar = m_bar.get()) bar->fillAmount = progress;
    // The small nudge before flooring absorbs float error, so a product of 28.9999 reads 29%
    // rather than 28%.
    if (UiLabel* text = m_percentText.get())
        text->setText(std::to_string(static_cast<int>(std::floor(progress * 100 + 1e-3f))) + "%");
}

void SceneLoader::Update() {
    ++m_framesShown;
    const GameManager* gm = GameManager::InstanceIn(world());
    const bool prepared = !gm || gm->IsPrepared();
    // Capped at 0.99 because the managers' figures may reach full before IsPrepared() holds; 100%
    // appears only when the screen is about to leave.
    Show(prepared ? 1.f : std::min(Progress(), 0.99f));
    if (!prepared) return;
    FadeManager* fade = FadeManager::InstanceIn(world());
    // Runs once; asking for black again on each later frame would restart the request while the
    // fade is being waited for.
    if (!m_leaving) {
        m_leaving = true;
        if (fade) fade->FadeToBlack();
    }
    if (fade && fade->IsFading()) return;
    // Black: the title is ready under it.
    if (fade) fade->FadeToClear();
    world().Destroy(gameObject());
}

}  // namespace cc
