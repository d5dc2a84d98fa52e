#pragma once
// A polyline with a width and a colour that blend from start to end (a width
// curve over 0..1 of the length, when it has keys, replaces the start/end widths). Dashed
// lines repeat `dashLength` on / `gapLength` off along the line; the "_MainTex"
// texture offset scrolls the pattern (offset.x from 0 to 1 moves it by one period).
#include <initializer_list>
#include <vector>

#include "platform/Curve.h"
#include "platform/render/Renderer.h"

namespace cc {

class LineRenderer : public Renderer {
  public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // otherwise points are in the object's local space
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Curve widthCurve;
    float widthMultiplier = 1;
    Color startColor{};
    Color endColor{};
    bool dashed = false;
    float dashLength = 0.2f;
    float gapLength = 0.2f;

    static void Fields(FieldList<LineRenderer>& f) {
        f.add("positions", &LineRenderer::positions)
            .add("useWorldSpace", &LineRenderer::useWorldSpace)
            .add("loop", &LineRenderer::loop)
            .add("startWidth", &LineRenderer::startWidth)
            .add("endWidth", &LineRenderer::endWidth)
            .add("widthCurve", &LineRenderer::widthCurve)
            .add("widthMultiplier", &LineRenderer::widthMultiplier)
            .add("startColor", &LineRenderer::startColor)
            .add("endColor", &LineRenderer::endColor)
            .add("dashed", &LineRenderer::dashed)
            .add("dashLength", &LineRenderer::dashLength)
            .add("gapLength", &LineRenderer::gapLength);
        addRendererFields(f);
    }

    float widthAt(float t) const {
        return widthCurve.empty() ? lerp(startWidth, endWidth, t)
                                  : widthCurve.Evaluate(t) * widthMultiplier;
    }
    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0); }
    void SetPosition(int i, Vec3 p);
    Vec3 GetPosition(int i) const;
    void SetPositions(std::vector<Vec3> pts) { positions = std::move(pts); }
    // A short list in place (a two-point aim line each frame): reuses the kept storage.
    void SetPositions(std::initializer_list<Vec3> pts) { positions.assign(pts); }

    // Spans [from, to] of the line's length that are drawn, for the current dash offset.
    std::vector<std::pair<float, float>> visibleSpans(float length) const;

    void draw(DrawContext& ctx) const override;
};

}  // namespace cc
