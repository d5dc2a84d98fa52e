#pragma once
// 2D collision shapes. A collider belongs to the Rigidbody2D on its object or on the nearest parent
// that has an active one (a compound body: the shape is placed where the collider's object sits
// relative to the body's object); without one it gets a static body of its own. Shapes are defined
// in the object's local space, so they follow its world scale, and a mirrored object mirrors them.
//
// The fields may be changed at any time; the shape is rebuilt before the next step. Changing
// isTrigger ends the old kind of contact (exit) and begins the new one (enter).
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

class b2Body;
class b2Fixture;

namespace cc {

class PhysicsWorld;
class Rigidbody2D;

// A shape in body space, as handed to Box2D.
struct BodyShape {
    bool circle = false;
    Vec2 center;               // circle
    float radius = 0;          // circle
    std::vector<Vec2> points;  // convex polygon, counter-clockwise, 3..8 points
};

class Collider2D : public Component {
  public:
    bool isTrigger = false;
    Vec2 offset;  // in the object's local space
    float density = 1;
    float friction = 0.4f;
    float bounciness = 0;  // restitution

    ~Collider2D() override;

    // The body this collider belongs to; none for a collider on its own static body.
    Rigidbody2D* attachedRigidbody() const { return attached_; }
    // Creation order in the physics world (0 before the collider was first enabled).
    std::uint64_t physicsId() const { return id_; }
    // Whether the collider currently has shapes in the physics world.
    bool hasShapes() const { return !fixtures_.empty(); }
    bool OverlapPoint(Vec2 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    template <class T>
    static void baseFields(FieldList<T>& f) {
        f.add("isTrigger", static_cast<bool T::*>(&Collider2D::isTrigger));
        f.add("offset", static_cast<Vec2 T::*>(&Collider2D::offset))
            .within(-limits::kCoordinate, limits::kCoordinate);
        f.add("density", static_cast<float T::*>(&Collider2D::density)).within(0, limits::kDensity);
        f.add("friction", static_cast<float T::*>(&Collider2D::friction))
            .within(0, limits::kFactor);
        f.add("bounciness", static_cast<float T::*>(&Collider2D::bounciness))
            .within(0, limits::kFactor);
    }
    // Appends the shapes in body space; `toBody` maps the object's local space to body space.
    virtual void makeShapes(const Affine2& toBody, std::vector<BodyShape>& out) const = 0;
    // Whether the shape fields differ from those of the last build; remember them.
    virtual bool shapeChanged() const = 0;
    virtual void rememberShape() = 0;
    // Adds a convex counter-clockwise polygon of 3..8 corners unless it is too thin to simulate.
    static void addPolygon(std::vector<Vec2> ccw, std::vector<BodyShape>& out);

  private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    struct Params {
        bool isTrigger;
        Vec2 offset;
        float density, friction, bounciness;
        bool operator==(const Params&) const = default;
    };
    Params params() const { return {isTrigger, offset, density, friction, bounciness}; }

    Rigidbody2D* findRigidbody() const;
    GameObject& bodyObject() const;
    Affine2 toBodySpace() const;
    Affine2 toBodySpace(Vec2 bodyPosition, float bodyRotation) const;
    void attach();       // joins the nearest body (or makes its own) and builds its shapes
    void detach();       // removes its shapes (and its own body)
    void buildShapes();  // (re)creates the fixtures on the current body
    void clearFixtures();
    void sync();  // before a step: follow moves, re-parenting and field changes

    PhysicsWorld* physics_ = nullptr;
    std::uint64_t id_ = 0;
    int index_ = -1;  // in the physics world's collider list
    Rigidbody2D* attached_ = nullptr;
    b2Body* ownBody_ = nullptr;
    b2Body* body_ = nullptr;  // the body the fixtures are on
    std::vector<b2Fixture*> fixtures_;
    std::uint64_t checkedVersion_ = 0;
    // The hierarchy and the set of bodies as of the last look for the body to join.
    std::uint64_t checkedHierarchy_ = 0, checkedBodies_ = 0;
    Affine2 builtToBody_;
    Params builtParams_{};
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;  // scaled by the larger of the object's world scales
    static void Fields(FieldList<CircleCollider2D>& f);

  protected:
    void makeShapes(const Affine2& toBody, std::vector<BodyShape>& out) const override;
    bool shapeChanged() const override { return radius != builtRadius_; }
    void rememberShape() override { builtRadius_ = radius; }

  private:
    float builtRadius_ = 0;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};
    static void Fields(FieldList<BoxCollider2D>& f);

  protected:
    void makeShapes(const Affine2& toBody, std::vector<BodyShape>& out) const override;
    bool shapeChanged() const override { return size != builtSize_; }
    void rememberShape() override { builtSize_ = size; }

  private:
    Vec2 builtSize_;
};

}  // namespace cc
