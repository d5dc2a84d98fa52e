/*
 * Drives an object along a curve-shaped offset from a base point. Start() records the authored
 * position, and OnSpawn() restores it before SetStartValues() derives the base, timer, delay and
 * offset. Update() first uses up the delay, then advances m_timer, checks the cue through
 * CueStep() and moves the object by physics or by direct placement. PositionAfter() repeats this
 * arithmetic without touching state, so a change to the timing or the base in one has to be made
 * in the other.
 */
#include "gameplay/MovementModifier.h"

#include <cmath>

#include "audio/AudioManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"

namespace cc {

CC_COMPONENT(MovementModifier)

namespace {
constexpr float kJumpThreshold = 0.25f;  // a larger curve step is a jump, not a sweep
}  // namespace

void MovementModifier::Fields(FieldList<MovementModifier>& f) {
    using M = MovementModifier;
    f.add("DtModifier", &M::DtModifier)
        .add("DtScaleModifiable", &M::DtScaleModifiable)
        .add("IsLocal", &M::IsLocal)
        .add("m_animationCurve", &M::m_animationCurve)
        .add("m_offset", &M::m_offset)
        .add("StartDelay", &M::StartDelay)
        .add("StartTime", &M::StartTime)
        .add("m_startPosition", &M::m_startPosition)
        .add("m_timer", &M::m_timer)
        .add("m_delay", &M::m_delay)
        .add("m_body", &M::m_body)
        .add("m_dtAdjust", &M::m_dtAdjust)
        .add("m_cachedLocalPosition", &M::m_cachedLocalPosition)
        .add("m_cachedLocalPosiitonSet", &M::m_cachedLocalPosiitonSet)
        .add("m_lastDx", &M::m_lastDx)
        .add("m_currentOffset", &M::m_currentOffset)
        .add("m_pfx", &M::m_pfx)
        .add("m_pfxPivot", &M::m_pfxPivot)
        .add("m_sfx", &M::m_sfx)
        .add("m_sfxTime", &M::m_sfxTime)
        .add("m_shaker", &M::m_shaker);
}

float MovementModifier::GetDtModifier() const {
    return (DtScaleModifiable ? deltaScale() : 1.f) * LocalDtFactor();
}

// --- Start values and respawn.

void MovementModifier::SetStartValues() {
    GameObject& o = gameObject();
    if (IsLocal) {
        m_startPosition = o.localPosition();
    } else {
        const GameManager* gm = GameManager::Instance();
        // Stored without the level offset, which BasePoint() adds back: at world x 130 with an
        // offset of 100 the base is 30, and the path follows a later change of the offset.
        m_startPosition = o.position() - (gm ? gm->m_levelOffset : Vec3{});
    }
    m_timer = StartTime;
    m_delay = StartDelay;
    m_currentOffset = m_offset;
    if (o.lossyScale().x < 0) m_currentOffset.x = -m_currentOffset.x;  // a mirrored chunk
}

void MovementModifier::Start() {
    GameObject& o = gameObject();
    m_cachedLocalPosition = o.localPosition();
    m_cachedLocalPosiitonSet = true;
    if (!m_body) m_body = o.GetComponent<Rigidbody2D>();
    if (!m_shaker) m_shaker = o.GetComponent<CameraShaker>();
    SetStartValues();
}

void MovementModifier::OnSpawn() {
    // Skipped until Start() has recorded a position, as the zero default would put the object at
    // its parent's origin. It comes before SetStartValues(), which reads the position back as the
    // base.
    if (m_cachedLocalPosiitonSet) gameObject().setLocalPosition(m_cachedLocalPosition);
    CopyChunkOffset(gameObject());
    SetStartValues();
}

// --- Frame step.

Vec3 MovementModifier::BasePoint() const {
    if (IsLocal) return m_startPosition;
    const GameManager* gm = GameManager::Instance();
    return gm ? m_startPosition + gm->m_levelOffset : m_startPosition;
}

Vec3 MovementModifier::GoalWorldPosition(float curveValue) const {
    const Vec3 goal = BasePoint() + m_currentOffset * curveValue;
    const GameObject* parent = gameObject().parent();
    if (!IsLocal || !parent) return goal;
    // Only x and y go through the parent's transform; z is passed on as it is.
    return Vec3(parent->transformPoint(goal.xy())) + Vec3{0, 0, goal.z};
}

void MovementModifier::Update() {
    const float dt = world().time().deltaTime * GetDtModifier();
    if (m_delay > 0) {
        m_delay -= dt;
        // Time beyond the end of the delay is not carried over, so the path begins on the next
        // frame from an unchanged m_timer.
        return;
    }

    const float old = m_timer;
    m_timer += dt;
    const float a = m_animationCurve.Evaluate(m_timer);
    CueStep(old, m_timer);

    GameObject& o = gameObject();
    const Vec3 goal = BasePoint() + m_currentOffset * a;
    Rigidbody2D* body = m_body.get();
    // m_lastDx holds the curve value of the last moving frame: a change from 0.9 to 1 is swept,
    // while 1 to 0 differs by 1 and jumps.
    if (body && body->hasBody() && std::fabs(m_lastDx - a) <= kJumpThreshold) {
        // Through the physics step, so that the object pushes the ball.
        body->MovePosition(GoalWorldPosition(a).xy());
    } else if (IsLocal) {
        // Without a body, or a curve step too large to sweep (a looping curve wrapping from 1
        // back to 0): the object jumps, never sweeping back through the ball.
        o.setLocalPosition(goal);
    } else {
        o.setPosition(goal);
    }
    m_lastDx = a;
}

Vec3 MovementModifier::PositionAfter(int frames, float frameDt) const {
    const GameObject& o = gameObject();
    const float step = frameDt * (DtScaleModifiable ? world().deltaScale : 1.f) * LocalDtFactor();
    // Frames of start delay first: the frame in which it runs out does not move the object.
    int moving = frames;
    // With a delay of 0.25 and a step of 0.1, three frames are used up, so of five frames two move
    // the object.
    for (float delay = m_delay; delay > 0 && moving > 0; --moving) {
        // At a zero rate the delay would not run out, so the object stays where it is.
        if (step <= 0) return IsLocal ? o.localPosition() : o.position();
        delay -= step;
    }
    if (moving <= 0) return IsLocal ? o.localPosition() : o.position();
    Vec3 base = m_startPosition;
    if (!IsLocal)
        if (const GameManager* gm = GameManager::InstanceIn(world())) base += gm->m_levelOffset;
    return base + m_currentOffset * m_animationCurve.Evaluate(m_timer + moving * step);
}

void MovementModifier::CueStep(float oldTime, float newTime) {
    // The sound name gates the whole cue: when it is "None" or empty, the shake and the effect are
    // skipped too.
    if (m_sfx == "None" || m_sfx.empty() || m_animationCurve.empty()) return;
    const float L = m_animationCurve.duration();
    if (L <= 0) return;
    auto phase = [L](float x) { return x - L * std::trunc(x / L); };
    // For L = 2 and a cue at 0.5, going from 2.4 to 2.6 gives phases 0.4 and 0.6, so the cue fires
    // on this second pass.
    if (!(m_sfxTime > phase(oldTime) && m_sfxTime <= phase(newTime))) return;

    if (auto* am = AudioManager::InstanceIn(world()); am && m_sfx != "None")
        am->PlaySound(&gameObject(), m_sfx);
    if (m_shaker) m_shaker->TriggerShake();
    if (m_pfx) {
        if (auto* pm = ParticleManager::InstanceIn(world())) {
            const GameObject& at = m_pfxPivot ? *m_pfxPivot : gameObject();
            pm->SpawnParticle(m_pfx, at.position(), at.rotation());
        }
    }
}

}  // namespace cc
