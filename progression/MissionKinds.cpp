/*
 * Implements the two objectives that watch the run every frame instead of waiting for forwarded
 * events. Both do nothing unless a game is being played and this mission is the one counting. Each
 * remembers what it last saw, the score or the barrel, so that only a change adds progress.
 */
#include "progression/MissionKinds.h"

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(MissionCollectCoin)
CC_COMPONENT(MissionCollectTreasure)
CC_COMPONENT(MissionPopBalloons)
CC_COMPONENT(MissionRevive)
CC_COMPONENT(MissionBumper)
CC_COMPONENT(MissionWall)
CC_COMPONENT(MissionDistance)
CC_COMPONENT(MissionAutoBarrel)

void MissionDistance::Fields(FieldList<MissionDistance>& f) {
    AddMissionFields(f);
    f.add("m_lastHeight", &MissionDistance::m_lastHeight);
}

void MissionDistance::Update() {
    const GameManager* gm = GameManager::InstanceIn(world());
    if (!gm || !gm->IsPlaying() || !Counting()) return;
    // Truncating before subtracting loses no fractions over time: 10.6 then 11.2 gives 10 then 11,
    // so 1 is added.
    const int score = static_cast<int>(gm->CurrentScore());
    // A new run starts its score at 0: its first frame adds nothing.
    if (score - m_lastHeight > 0) Count(score - m_lastHeight);
    // Stored even when the score fell, so that a new run is measured from its own start.
    m_lastHeight = score;
}

void MissionAutoBarrel::Fields(FieldList<MissionAutoBarrel>& f) {
    AddMissionFields(f);
    f.add("InARow", &MissionAutoBarrel::InARow);
}

void MissionAutoBarrel::Update() {
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    const GameManager* gm = GameManager::InstanceIn(world());
    if (!ball || m_completed || !gm || !gm->IsPlaying() || !Counting()) return;
    Barrel* barrel = ball->CaughtBarrel();
    // A ball resting in one barrel counts once. The last barrel is remembered after release, so an
    // immediate second catch by it adds nothing.
    if (!barrel || barrel == lastBarrel.get()) return;
    if (barrel->m_autoFire)
        m_value += 1;
    else if (InARow)
        m_value = 0;
    lastBarrel = Ref<Barrel>(barrel);
    if (m_value >= m_target) CompleteObjective();
}

void MissionAutoBarrel::HashState(StateHasher& h) const {
    const Barrel* last = lastBarrel.get();
    // The presence flag goes in first, so having no barrel also shapes the hash.
    h.value(last != nullptr);
    if (last) h.str(last->gameObject().name());
}

}  // namespace cc
