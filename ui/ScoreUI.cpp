/*
 * Writes a number into the text widget looked up in Awake, either polled from GameManager each
 * frame or read from StatisticManager on enable.
 */
#include "ui/ScoreUI.h"

#include "platform/GameObject.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(ScoreUI)

void ScoreUI::Awake() {
    m_text.Find(gameObject());
}

void ScoreUI::ShowScore() {
    const GameManager* gm = GameManager::InstanceIn(world());
    m_text.Set(WidgetText::Number(world(), gm ? gm->CurrentScore() : 0.f));
}

void ScoreUI::OnEnable() {
    auto* stats = StatisticManager::InstanceIn(world());
    // A missing StatisticManager falls back to the run's score.
    if (ShowBest && stats)
        m_text.Set(
            WidgetText::Number(world(), stats->GetFloat(StatisticManager::BEST_DISTANCE, 0.f)));
    else
        ShowScore();
}

void ScoreUI::Update() {
    if (!ShowBest) ShowScore();
}

}  // namespace cc
