#pragma once
// The aiming line a barrel shows while it holds the ball: a dashed, scrolling line along the
// first part of the arc the ball would fly if fired now, or a straight line to the target barrel
// of a guided shot. Set up at each catch, redrawn every frame so it follows a turning barrel.
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class LineRenderer;
class Renderer;

class PredictionLine : public Component {
  public:
    Ref<Renderer> m_renderer;          // found at first activation; its material scrolls
    Ref<LineRenderer> m_lineRenderer;  // found at first activation; world-space points
    float m_distance = 0;              // arc length, world units
    float speed = 1;                   // texture widths per second
    float m_offset = 0;                // scroll position, 0..1
    float m_maxDistance = 8;           // arc length at length factor 1
    float m_force = 0;                 // launch speed
    Ref<GameObject> m_target;          // guided shot target

    static void Fields(FieldList<PredictionLine>& f);

    // force: the barrel's launch speed; dist: length factor (m_distance = m_maxDistance x dist);
    // target: guided-shot target or none. Redraws at once.
    void SetupDistance(float forceAmount, float dist, GameObject* target);
    // Rebuilds the line's points (nothing without a line renderer).
    void Redraw();
    // The points of the predicted arc from `origin` fired along `dir` at `force`, cut at
    // `distance` of travel, under twice the physics gravity `gravity`.
    static std::vector<Vec3> SimulateArc(Vec3 origin, Vec2 dir, float force, float distance,
                                         Vec2 gravity);
    // The same into `points` (cleared first; its storage is reused).
    static void SimulateArc(Vec3 origin, Vec2 dir, float force, float distance, Vec2 gravity,
                            std::vector<Vec3>& points);

    void Reserve() override;
    void Awake() override;
    void Update() override;
};

}  // namespace cc
