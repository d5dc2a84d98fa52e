#pragma once
// Leaves a ribbon behind the moving object: a point every `minVertexDistance`
// of travel, each living `time` seconds. Width and colour go from start (at the
// object) to end (the oldest point); a width curve over 0 (head) .. 1 (tail),
// when it has keys, replaces the start/end widths (times widthMultiplier).
#include <vector>

#include "platform/Curve.h"
#include "platform/render/Renderer.h"

namespace cc {

class TrailRenderer : public Renderer {
  public:
    float time = 0.5f;  // seconds a point lives
    float minVertexDistance = 0.1f;
    float startWidth = 0.3f;
    float endWidth = 0.f;
    Curve widthCurve;
    float widthMultiplier = 1;
    Color startColor{};
    Color endColor{1, 1, 1, 0};
    bool emitting = true;

    static void Fields(FieldList<TrailRenderer>& f) {
        f.add("time", &TrailRenderer::time)
            .add("minVertexDistance", &TrailRenderer::minVertexDistance)
            .add("startWidth", &TrailRenderer::startWidth)
            .add("endWidth", &TrailRenderer::endWidth)
            .add("widthCurve", &TrailRenderer::widthCurve)
            .add("widthMultiplier", &TrailRenderer::widthMultiplier)
            .add("startColor", &TrailRenderer::startColor)
            .add("endColor", &TrailRenderer::endColor)
            .add("emitting", &TrailRenderer::emitting);
        addRendererFields(f);
    }

    float widthAt(float t) const {
        return widthCurve.empty() ? lerp(startWidth, endWidth, t)
                                  : widthCurve.Evaluate(t) * widthMultiplier;
    }
    void Clear() { points_.clear(); }
    // Moves every recorded point (the world was shifted under the trail).
    void Shift(Vec3 delta);
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vec3 GetPosition(int i) const;

    void OnEnable() override;
    void LateUpdate() override;
    void draw(DrawContext& ctx) const override;
    void HashState(StateHasher& h) const override;

  private:
    struct Point {
        Vec3 pos;
        float age;
    };
    std::vector<Point> points_;  // oldest first
};

}  // namespace cc
