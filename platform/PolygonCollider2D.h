#pragma once
// A polygon collider: a simple polygon given by its corners in the object's local space, in
// either winding. Convex polygons of up to 8 corners are one shape; longer convex polygons are cut
// into fans of up to 8 corners and concave ones into convex pieces. An empty list makes no shape;
// fewer than 3 distinct corners, no area, or crossing edges are an error (DataError naming the
// object) when the shape is built.
#include <string>
#include <vector>

#include "platform/Collider2D.h"

namespace cc {

class PolygonCollider2D : public Collider2D {
  public:
    std::vector<Vec2> points;
    static void Fields(FieldList<PolygonCollider2D>& f);

    // Why these corners cannot make a polygon, or "" when they can.
    static std::string checkPoints(const std::vector<Vec2>& pts);
    // Splits a simple counter-clockwise polygon into convex pieces of at most 8 corners.
    static std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& ccw);

  protected:
    void makeShapes(const Affine2& toBody, std::vector<BodyShape>& out) const override;
    bool shapeChanged() const override { return points != builtPoints_; }
    void rememberShape() override { builtPoints_ = points; }

  private:
    std::vector<Vec2> builtPoints_;
};

}  // namespace cc
