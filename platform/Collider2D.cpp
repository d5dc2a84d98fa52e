/*
 * Keeps Box2D fixtures in step with the colliders on scene objects. Enabling registers a collider
 * with the physics world and attaches it to the nearest Rigidbody2D that has a body, or else to a
 * static body made for it; disabling undoes both. A build maps the shape fields through the
 * object-to-body matrix in the subclass's makeShapes, then creates one fixture per shape. Later,
 * sync compares pose, hierarchy and fields with what was recorded at the last build and rebuilds
 * or re-attaches only where they differ.
 */
#include "platform/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"

namespace cc {

namespace {

// Point lists of shapes built before, kept (a bounded number) for the boxes built next.
constexpr size_t kSparePointLists = 64;
thread_local std::vector<std::vector<Vec2>> t_sparePoints;

// Lists without storage are not worth keeping. Once 64 are held, the list stays with the caller,
// which frees it.
void keepPoints(std::vector<Vec2>&& points) {
    if (points.capacity() == 0) return;
    if (t_sparePoints.capacity() == 0) t_sparePoints.reserve(kSparePointLists);
    if (t_sparePoints.size() < kSparePointLists) t_sparePoints.push_back(std::move(points));
}

std::vector<Vec2> sparePoints() {
    if (t_sparePoints.empty()) return {};
    std::vector<Vec2> v = std::move(t_sparePoints.back());
    t_sparePoints.pop_back();
    // Drops the old points but keeps the capacity, which is the reason for reusing the list.
    v.clear();
    return v;
}

}  // namespace

namespace {

constexpr float kMinSize = 2.0f * b2_linearSlop;  // thinner shapes are not simulated

bool nearlyEqual(const Affine2& p, const Affine2& q) {
    constexpr float kLinear = 1e-4f;
    // The tolerance for position grows with distance, as float rounding does: at tx = 1000, ty = 0
    // it is about 0.0011 instead of 0.0001.
    float kMove = 1e-4f + 1e-6f * (std::fabs(q.tx) + std::fabs(q.ty));
    return std::fabs(p.a - q.a) <= kLinear && std::fabs(p.b - q.b) <= kLinear &&
           std::fabs(p.c - q.c) <= kLinear && std::fabs(p.d - q.d) <= kLinear &&
           std::fabs(p.tx - q.tx) <= kMove && std::fabs(p.ty - q.ty) <= kMove;
}

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

// Has work to do only for a collider destroyed while still enabled, since OnDisable leaves
// physics_ null.
Collider2D::~Collider2D() {
    if (!physics_) return;
    detach();
    physics_->removeCollider(*this, false);
}

// ---------------------------------------------------------------- lifecycle

void Collider2D::OnEnable() {
    physics_ = &world().physics();
    // The id is given once and survives disabling, so the creation order holds when the collider
    // is enabled again.
    if (id_ == 0) id_ = physics_->nextColliderId();
    physics_->addCollider(*this);
    attach();
}

void Collider2D::OnDisable() {
    if (!physics_) return;
    detach();
    // Exits are delivered now; a handler may even enable this collider again.
    PhysicsWorld* p = physics_;
    // Cleared before the call: clearing it afterwards would wipe the pointer that a handler
    // enabling this collider has just set.
    physics_ = nullptr;
    p->removeCollider(*this, true);
}

// Starts at the collider's own object and climbs. A Rigidbody2D without a body is passed over, so
// the search can end at one further up.
Rigidbody2D* Collider2D::findRigidbody() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = c->as<Rigidbody2D>(); rb && rb->body_) return rb;
    return nullptr;
}

GameObject& Collider2D::bodyObject() const {
    return attached_ ? attached_->gameObject() : gameObject();
}

Affine2 Collider2D::toBodySpace() const {
    const GameObject& b = bodyObject();
    return toBodySpace(b.worldMatrix().point({0, 0}), b.rotation());
}

Affine2 Collider2D::toBodySpace(Vec2 bodyPosition, float bodyRotation) const {
    // The body's pose has scale 1, so the object's world scale stays in the result and reaches the
    // shapes. On its own body, an object scaled by 2 turns a 1 x 1 box into corners at -1 and 1.
    Affine2 pose = Affine2::trs(bodyPosition, bodyRotation, {1, 1});
    return pose.inverse() * gameObject().worldMatrix();
}

void Collider2D::attach() {
    attached_ = findRigidbody();
    checkedHierarchy_ = gameObject().hierarchyVersion();
    checkedBodies_ = physics_->bodyEpoch();
    if (attached_) {
        body_ = attached_->body_;
        attached_->colliders_.push_back(this);
    } else {
        GameObject& o = gameObject();
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec2 p = o.position().xy();
        def.position.Set(p.x, p.y);
        def.angle = o.rotation() * kDeg2Rad;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&o);
        ownBody_ = body_ = physics_->box2d().CreateBody(&def);
    }
    // Recorded along with the build, so that the next sync does no work for a pose already taken
    // in.
    checkedVersion_ = gameObject().poseVersion();
    buildShapes();
}

// Destroying an own body destroys its fixtures too, so their pointers are just dropped first. On a
// shared body they are removed one by one, and attached_ must still be set then, because
// clearFixtures refreshes that body's mass. Calling this when already detached does nothing.
void Collider2D::detach() {
    if (ownBody_) {
        fixtures_.clear();
        physics_->box2d().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    } else {
        clearFixtures();
    }
    if (attached_) {
        auto& v = attached_->colliders_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        attached_ = nullptr;
    }
    body_ = nullptr;
}

void Collider2D::clearFixtures() {
    if (fixtures_.empty()) return;
    for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
    fixtures_.clear();
    if (attached_) attached_->refreshMass();
    // A sleeping body would otherwise go on resting on a shape that is gone.
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

void Collider2D::buildShapes() {
    clearFixtures();
    if (!body_) return;
    // Remembered first: a shape that cannot be built reports once, not every step.
    builtParams_ = params();
    rememberShape();
    builtToBody_ = toBodySpace();
    // A kept list (its storage reused from build to build; nothing here builds another shape).
    // The point lists of the last build go back to the spare lists first.
    static thread_local std::vector<BodyShape> shapes;
    for (BodyShape& s : shapes) keepPoints(std::move(s.points));
    shapes.clear();
    makeShapes(builtToBody_, shapes);
    for (const BodyShape& s : shapes) {
        b2FixtureDef def;
        def.density = isTrigger ? 0.0f : std::max(density, 0.0f);
        def.friction = std::max(friction, 0.0f);
        def.restitution = std::max(bounciness, 0.0f);
        def.isSensor = isTrigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        // Both shapes live outside the branches because def.shape points at one of them until
        // CreateFixture has copied it.
        b2CircleShape circle;
        b2PolygonShape polygon;
        if (s.circle) {
            circle.m_p.Set(s.center.x, s.center.y);
            circle.m_radius = s.radius;
            def.shape = &circle;
        } else {
            // Has room for exactly the largest polygon addPolygon lets through; a makeShapes that
            // appends polygons by itself must keep to that limit.
            b2Vec2 pts[b2_maxPolygonVertices];
            for (size_t i = 0; i < s.points.size(); ++i) pts[i].Set(s.points[i].x, s.points[i].y);
            polygon.Set(pts, static_cast<int32>(s.points.size()));
            def.shape = &polygon;
        }
        fixtures_.push_back(body_->CreateFixture(&def));
    }
    if (attached_) attached_->refreshMass();
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

void Collider2D::sync() {
    if (!body_) return;
    GameObject& o = gameObject();
    // An unchanged pose version skips the hierarchy and placement checks, leaving only the field
    // comparison at the end.
    if (o.poseVersion() != checkedVersion_) {
        checkedVersion_ = o.poseVersion();
        // A collider on its body's own object cannot change body; others may have been
        // re-parented, or a body up their parents may have come or gone.
        if ((!attached_ || &attached_->gameObject() != &o) &&
            (o.hierarchyVersion() != checkedHierarchy_ ||
             physics_->bodyEpoch() != checkedBodies_)) {
            checkedHierarchy_ = o.hierarchyVersion();
            checkedBodies_ = physics_->bodyEpoch();
            if (findRigidbody() != attached_) {
                detach();
                attach();
                // attach has already built the shapes from the current pose and fields.
                return;
            }
        }
        Affine2 toBody;
        if (ownBody_) {
            // The object's pose, worked out once for the body and for the shapes.
            const Vec2 at = o.worldMatrix().point({0, 0});
            const float deg = o.rotation();
            b2Vec2 p(at.x, at.y);
            float a = deg * kDeg2Rad;
            // The body is moved only when its pose really differs, and then the bodies touching it
            // are woken, since moving a static body does not wake those asleep on it.
            if (p != ownBody_->GetPosition() || a != ownBody_->GetAngle()) {
                ownBody_->SetTransform(p, a);
                for (b2ContactEdge* e = ownBody_->GetContactList(); e; e = e->next)
                    e->other->SetAwake(true);
            }
            toBody = toBodySpace(at, deg);
        } else {
            toBody = toBodySpace();
        }
        // Moving together with the body leaves this matrix as it was: if parent and child both
        // shift by 5, nothing is rebuilt. A change of scale, or of the child's place under its
        // body, does rebuild.
        if (!nearlyEqual(toBody, builtToBody_)) {
            buildShapes();
            return;
        }
    }
    if (params() != builtParams_ || shapeChanged()) buildShapes();
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    if (physics_) physics_->syncTransforms();
    for (const b2Fixture* f : fixtures_)
        if (f->TestPoint(b2Vec2(p.x, p.y))) return true;
    return false;
}

// Drops unusable polygons silently, so the collider may end up with no shapes. The signed area
// also checks the winding: a unit square sums to 2, halved to 1, while the same corners clockwise
// give -1 and are dropped.
void Collider2D::addPolygon(std::vector<Vec2> ccw, std::vector<BodyShape>& out) {
    size_t n = ccw.size();
    if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) return;
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += cross(ccw[i], ccw[(i + 1) % n]);
    if (area * 0.5f < kMinSize * kMinSize) return;
    // Box2D welds corners that nearly coincide, which could leave it fewer than the three it
    // needs.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if ((ccw[i] - ccw[j]).sqrLength() < kMinSize * kMinSize) return;
    BodyShape s;
    s.points = std::move(ccw);
    out.push_back(std::move(s));
}

// ---------------------------------------------------------------- circle and box

void CircleCollider2D::Fields(FieldList<CircleCollider2D>& f) {
    baseFields(f);
    f.add("radius", &CircleCollider2D::radius).within(0, limits::kCoordinate);
}

void CircleCollider2D::makeShapes(const Affine2& k, std::vector<BodyShape>& out) const {
    // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 under scales 2 and 3
    // becomes 1.5.
    float scale = std::max(std::hypot(k.a, k.b), std::hypot(k.c, k.d));
    float r = radius * scale;
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (!(r >= kMinSize)) return;
    BodyShape s;
    s.circle = true;
    s.center = k.point(offset);
    s.radius = r;
    out.push_back(std::move(s));
}

void BoxCollider2D::Fields(FieldList<BoxCollider2D>& f) {
    baseFields(f);
    f.add("size", &BoxCollider2D::size).within(-limits::kCoordinate, limits::kCoordinate);
}

void BoxCollider2D::makeShapes(const Affine2& k, std::vector<BodyShape>& out) const {
    // The size may be negative; only its magnitude counts, which keeps the corners below
    // counter-clockwise.
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    std::vector<Vec2> pts = sparePoints();
    pts.assign({k.point(offset + Vec2{-h.x, -h.y}), k.point(offset + Vec2{h.x, -h.y}),
                k.point(offset + Vec2{h.x, h.y}), k.point(offset + Vec2{-h.x, h.y})});
    // Mirroring turns the corners clockwise, and addPolygon would drop them for their negative
    // area.
    if (k.det() < 0) std::reverse(pts.begin(), pts.end());  // mirrored
    addPolygon(std::move(pts), out);
}

CC_COMPONENT(CircleCollider2D)
CC_COMPONENT(BoxCollider2D)

}  // namespace cc
