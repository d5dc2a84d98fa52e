#include "gameplay/PredictionLine.h"

#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/World.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"

namespace cc {

CC_COMPONENT(PredictionLine)

namespace {
constexpr float kSimSteps = 60;          // simulation steps per second of flight
constexpr int kPointEvery = 4;           // a point every 4 steps
constexpr int kMaxSteps = 36000;         // ten minutes of flight: a line that never gets anywhere
constexpr size_t kReservedPoints = 128;  // a long shot's arc
}  // namespace

void PredictionLine::Fields(FieldList<PredictionLine>& f) {
    f.add("m_renderer", &PredictionLine::m_renderer)
        .add("m_lineRenderer", &PredictionLine::m_lineRenderer)
        .add("m_distance", &PredictionLine::m_distance)
        .add("speed", &PredictionLine::speed)
        .add("m_offset", &PredictionLine::m_offset)
        .add("m_maxDistance", &PredictionLine::m_maxDistance)
        .add("m_force", &PredictionLine::m_force)
        .add("m_target", &PredictionLine::m_target);
}

void PredictionLine::Awake() {
    if (!m_lineRenderer) m_lineRenderer = gameObject().GetComponentInChildren<LineRenderer>(true);
    if (!m_renderer) {
        if (m_lineRenderer)
            m_renderer = Ref<Renderer>(m_lineRenderer.get());
        else
            m_renderer = gameObject().GetComponentInChildren<Renderer>(true);
    }
}

void PredictionLine::Reserve() {
    // The renderers Awake will find (without keeping them: that is Awake's business): room for
    // the scrolled offset and a usual arc.
    LineRenderer* line = m_lineRenderer ? m_lineRenderer.get()
                                        : gameObject().GetComponentInChildren<LineRenderer>(true);
    Renderer* renderer = m_renderer ? m_renderer.get()
                         : line     ? line
                                    : gameObject().GetComponentInChildren<Renderer>(true);
    if (renderer) renderer->material().reserve(0, 1);
    if (line) line->positions.reserve(kReservedPoints);
}

void PredictionLine::SetupDistance(float forceAmount, float dist, GameObject* target) {
    // The barrel sets the line up while it is still hidden, possibly before its first
    // activation: find the renderers now if need be.
    if (!m_lineRenderer || !m_renderer) Awake();
    m_force = forceAmount;
    m_target = target;
    m_distance = m_maxDistance * dist;
    Redraw();
}

void PredictionLine::Update() {
    m_offset += world().time().deltaTime * speed;
    if (m_offset >= 1) m_offset -= 1;
    if (m_renderer) m_renderer->material().SetTextureOffset("_MainTex", {1 - m_offset, 0});
    Redraw();
}

void PredictionLine::Redraw() {
    LineRenderer* line = m_lineRenderer.get();
    if (!line) return;
    const Vec3 origin = gameObject().position();
    if (GameObject* target = m_target.get()) {
        line->SetPositions({origin, target->position()});
        return;
    }
    // Into the line's own points: their storage is kept from frame to frame.
    SimulateArc(origin, gameObject().up(), m_force, m_distance, world().physics().gravity(),
                line->positions);
}

std::vector<Vec3> PredictionLine::SimulateArc(Vec3 origin, Vec2 dir, float force, float distance,
                                              Vec2 gravity) {
    std::vector<Vec3> points;
    SimulateArc(origin, dir, force, distance, gravity, points);
    return points;
}

void PredictionLine::SimulateArc(Vec3 origin, Vec2 dir, float force, float distance, Vec2 gravity,
                                 std::vector<Vec3>& points) {
    points.clear();
    Vec2 v = dir * force;
    Vec2 p;
    float travelled = 0;
    if (distance > 0) {
        for (int k = 0; k < kMaxSteps; ++k) {
            if (k % kPointEvery == 0) points.push_back(origin + Vec3(p));
            // The ball flies under twice the physics gravity.
            const Vec2 next = v + gravity * 2.f / kSimSteps;
            Vec2 s = next / kSimSteps;
            float len = s.length();
            if (travelled + len > distance) {
                len = distance - travelled;
                s = s.normalized() * len;
            }
            p += s;
            travelled += len;
            if (travelled >= distance) break;
            v = next;
        }
    }
    points.push_back(origin + Vec3(p));
}

}  // namespace cc
