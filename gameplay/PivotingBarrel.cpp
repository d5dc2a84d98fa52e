/*
 * Turns the barrel by reading a curve at a running time. Awake and OnSpawn both rewind that time
 * to StartTime and register the barrel, and the look-ahead reads the same curve without moving the
 * time.
 */
#include "gameplay/PivotingBarrel.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(PivotingBarrel)

void PivotingBarrel::Fields(FieldList<PivotingBarrel>& f) {
    using P = PivotingBarrel;
    AddBarrelFields(f);
    f.add("m_pivot", &P::m_pivot).add("m_time", &P::m_time).add("StartTime", &P::StartTime);
}

void PivotingBarrel::Awake() {
    GameObject& o = gameObject();
    if (!m_animation) m_animation = o.GetComponentInChildren<Animator>(true);
    // The first child stands in only when no visual was assigned.
    if (!m_visualChild && o.childCount() > 0) m_visualChild = o.child(0);
    if (m_visualChild) m_visualChild->SetActive(true);
    if (m_warningCannon) m_warningCannon->SetActive(false);
    SetPredictionVisible(false);
    m_time = StartTime;
    Register();
}

void PivotingBarrel::OnSpawn() {
    if (m_visualChild) m_visualChild->SetActive(true);
    if (m_warningCannon) m_warningCannon->SetActive(false);
    m_time = StartTime;
    Register();
}

void PivotingBarrel::Update() {
    m_time += ScaledDeltaTime();
    // Set before UpdateLock, so a held ball is placed by this frame's angle and not the last
    // one's.
    gameObject().setLocalRotation(m_pivot.Evaluate(m_time));  // x and y angles kept
    UpdateLock();                                             // a held ball turns with the barrel
}

float PivotingBarrel::LocalAngleAfter(int frames, float frameDt) const {
    if (frames <= 0) return gameObject().localRotation();
    const float rate = world().deltaScale * LocalDtFactor();
    // With m_time at 1, three frames of 0.02 s at rate 0.5 read the curve at 1.03.
    return m_pivot.Evaluate(m_time + frames * frameDt * rate);
}

}  // namespace cc
