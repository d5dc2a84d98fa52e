/*
 * Slides a barrel between two points by a curve and holds it still for a while after a shot.
 * Awake() and OnSpawn() build the path from the authored position, Fire() starts the pause, and
 * Update() either counts that pause down or advances m_timer and places the barrel. Both path ends
 * are kept without the level offset, which is added when a position is worked out. PositionAfter()
 * mirrors the steps of Update() and has to change with them.
 */
#include "gameplay/MovingBarrel.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(MovingBarrel)

namespace {
Vec3 LevelOffset() {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->m_levelOffset : Vec3{};
}

Vec3 LevelOffsetIn(const World& w) {
    const GameManager* gm = GameManager::InstanceIn(w);
    return gm ? gm->m_levelOffset : Vec3{};
}
}  // namespace

void MovingBarrel::Fields(FieldList<MovingBarrel>& f) {
    using M = MovingBarrel;
    AddBarrelFields(f);
    f.add("m_animationCurve", &M::m_animationCurve)
        .add("m_endPositionOffset", &M::m_endPositionOffset)
        .add("m_endPosition", &M::m_endPosition)
        .add("m_startPosition", &M::m_startPosition)
        .add("m_timer", &M::m_timer)
        .add("StartTime", &M::StartTime)
        .add("PauseAfterFireDuration", &M::PauseAfterFireDuration)
        .add("m_pausedForTimer", &M::m_pausedForTimer)
        .add("m_cachedLocalPosition", &M::m_cachedLocalPosition)
        .add("m_cachedLocalPosiitonSet", &M::m_cachedLocalPosiitonSet);
}

void MovingBarrel::ComputePath() {
    GameObject& o = gameObject();
    m_startPosition = o.position() - LevelOffset();
    Vec3 offset = m_endPositionOffset;
    // An end offset of x = 3 becomes -3 here, so the path is mirrored along with the chunk.
    if (o.lossyScale().x < 0) offset.x = -offset.x;  // a mirrored chunk
    m_endPosition = m_startPosition + offset;
}

void MovingBarrel::Awake() {
    GameObject& o = gameObject();
    m_cachedLocalPosition = o.localPosition();
    m_cachedLocalPosiitonSet = true;
    ComputePath();
    if (!m_animation) m_animation = o.GetComponentInChildren<Animator>(true);
    if (!m_visualChild && o.childCount() > 0) m_visualChild = o.child(0);
    if (m_visualChild) m_visualChild->SetActive(true);
    if (m_warningCannon) m_warningCannon->SetActive(false);
    SetPredictionVisible(false);
    m_timer = StartTime;
    Register();
}

void MovingBarrel::OnSpawn() {
    // Goes back to the authored place before ComputePath(), which would otherwise take the point
    // where the barrel last stood as its new start.
    if (m_cachedLocalPosiitonSet) gameObject().setLocalPosition(m_cachedLocalPosition);
    ComputePath();
    SetPredictionVisible(false);
    if (m_visualChild) m_visualChild->SetActive(true);
    if (m_warningCannon) m_warningCannon->SetActive(false);
    m_pausedForTimer = 0;
    m_timer = StartTime;
    Register();
}

void MovingBarrel::Fire() {
    Barrel::Fire();
    // Until this runs out Update() leaves m_timer alone, so the motion resumes from the same point
    // of the path.
    m_pausedForTimer = PauseAfterFireDuration;
}

void MovingBarrel::Update() {
    const float dt = world().time().deltaTime;
    if (m_pausedForTimer > 0) {
        // Plain frame time x DtModifier: the world time scale and the chunk offset do not
        // shorten the pause.
        m_pausedForTimer -= dt * DtModifier;
    } else {
        m_timer += dt * GetDtModifier();
        // The clamp keeps the barrel between its ends: a curve value of 1.2 places it at the end,
        // not beyond.
        const float t = clamp01(m_animationCurve.Evaluate(m_timer));
        const Vec3 offset = LevelOffset();
        const Vec3 from = m_startPosition + offset;
        const Vec3 to = m_endPosition + offset;
        gameObject().setPosition(from + (to - from) * t);
    }
    // Called after the move, and during the pause as well, so that a held ball is handled with the
    // barrel's position of this frame.
    UpdateLock();  // carries a held ball along
}

Vec3 MovingBarrel::PositionAfter(int frames, float frameDt) const {
    // Frames spent standing still first: the pause drops by frameDt x DtModifier each frame,
    // and the frame in which it runs out does not move the barrel yet.
    int moving = frames;
    const float pauseStep = frameDt * DtModifier;
    // A pause of 0.5 with a step of 0.2 takes three frames, so a forecast over five frames moves
    // the barrel for two.
    for (float pause = m_pausedForTimer; pause > 0 && moving > 0; --moving) {
        // Without a positive step the pause would not end, so the barrel is expected to stay put.
        if (pauseStep <= 0) return gameObject().position();
        pause -= pauseStep;
    }
    if (moving <= 0) return gameObject().position();
    const float rate = world().deltaScale * LocalDtFactor();
    const float t = clamp01(m_animationCurve.Evaluate(m_timer + moving * frameDt * rate));
    const Vec3 offset = LevelOffsetIn(world());
    const Vec3 from = m_startPosition + offset;
    const Vec3 to = m_endPosition + offset;
    return from + (to - from) * t;
}

}  // namespace cc
