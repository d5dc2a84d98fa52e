/*
 * Keeps a scene object and its Box2D body in agreement. Enabling the component creates the body;
 * disabling it destroys the body and lets its colliders attach elsewhere. syncPose carries poses
 * the game changed into the body, preStep pushes changed settings, velocities, forces and move
 * targets, and postStep copies the result back to the fields and the object. Changes are found by
 * comparing with remembered copies: the applied settings, the pulled velocities and the object's
 * pose version. preStep has to run before the Box2D step and postStep after it, because postStep
 * relies on the start pose and targets that preStep stores.
 */
#include "platform/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/World.h"

namespace cc {

namespace {

b2BodyType toB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

b2Vec2 b2v(Vec2 v) {
    return {v.x, v.y};
}
Vec2 vec(b2Vec2 v) {
    return {v.x, v.y};
}

// Angle difference brought into (-180, 180].
float wrapDeg(float d) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 350 becomes -10, and -180 becomes 180.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace

void Rigidbody2D::Fields(FieldList<Rigidbody2D>& f) {
    f.add("bodyType", &Rigidbody2D::bodyType);
    // Bounded where the data is read: Box2D aborts on what it cannot simulate.
    f.add("velocity", &Rigidbody2D::velocity).within(-limits::kSpeed, limits::kSpeed);
    f.add("angularVelocity", &Rigidbody2D::angularVelocity)
        .within(-limits::kAngularSpeed, limits::kAngularSpeed);
    f.add("gravityScale", &Rigidbody2D::gravityScale).within(-limits::kFactor, limits::kFactor);
    // Damping starts at 0 because a negative value would speed the body up.
    f.add("drag", &Rigidbody2D::drag).within(0, limits::kFactor);
    f.add("angularDrag", &Rigidbody2D::angularDrag).within(0, limits::kFactor);
    f.add("m_freezePositionX", &Rigidbody2D::m_freezePositionX);
    f.add("m_freezePositionY", &Rigidbody2D::m_freezePositionY);
    f.add("m_freezeRotation", &Rigidbody2D::m_freezeRotation);
    f.add("simulated", &Rigidbody2D::simulated);
}

CC_COMPONENT(Rigidbody2D)

Rigidbody2D::~Rigidbody2D() {
    // physics_ is null after OnDisable, so this covers an object destroyed while still enabled.
    // Its colliders are released without looking for a new body.
    if (physics_) {
        destroyBody(false);
        physics_->removeBody(*this);
    }
}

RigidbodyConstraints2D Rigidbody2D::constraints() const {
    return {m_freezePositionX, m_freezePositionY, m_freezeRotation};
}

void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
    // Only the fields change here; preStep applies them to the body at the next step.
    m_freezePositionX = c.freezePositionX;
    m_freezePositionY = c.freezePositionY;
    m_freezeRotation = c.freezeRotation;
}

// ---------------------------------------------------------------- lifecycle

void Rigidbody2D::OnEnable() {
    // createBody needs physics_, so it is set first.
    physics_ = &world().physics();
    physics_->addBody(*this);
    createBody();
    // Colliders already in the scene below this object that now belong to this body move over.
    for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>())
        if (c->physics_ && c->attached_ != this && c->findRigidbody() == this) {
            // Detaching first removes the collider from its former body before attach() looks for
            // the body it belongs to now.
            c->detach();
            c->attach();
        }
}

void Rigidbody2D::OnDisable() {
    if (!physics_) return;
    // destroyBody still uses physics_, so the pointer is cleared last.
    destroyBody(true);
    physics_->removeBody(*this);
    physics_ = nullptr;
}

void Rigidbody2D::createBody() {
    GameObject& o = gameObject();
    b2BodyDef def;
    def.type = toB2(bodyType);
    Vec2 p = o.position().xy();
    def.position = b2v(p);
    def.angle = o.rotation() * kDeg2Rad;
    // A static body does not move, so leftover speeds are dropped before they reach the definition
    // or the fields.
    if (bodyType == RigidbodyType2D::Static) {
        velocity = {};
        angularVelocity = 0;
    }
    def.linearVelocity = b2v(velocity);
    def.angularVelocity = angularVelocity * kDeg2Rad;
    def.linearDamping = drag;
    def.angularDamping = angularDrag;
    def.gravityScale = gravityScale;
    def.fixedRotation = m_freezeRotation;
    def.enabled = simulated;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&o);
    body_ = physics_->box2d().CreateBody(&def);
    ++physics_->bodyEpoch_;
    refreshMass();

    // These copies match what the definition was just given, so preStep sends only later changes.
    appliedType_ = bodyType;
    appliedGravity_ = gravityScale;
    appliedDrag_ = drag;
    appliedAngularDrag_ = angularDrag;
    appliedFixedRotation_ = m_freezeRotation;
    appliedSimulated_ = simulated;
    pulledVelocity_ = velocity;
    pulledAngular_ = angularVelocity;
    rememberPose();
}

void Rigidbody2D::destroyBody(bool reattach) {
    if (!body_) return;
    // The list is taken out of the member first, so that the loop below runs over its own copy
    // while colliders are released and reattached.
    std::vector<Collider2D*> cols = std::move(colliders_);
    colliders_.clear();
    // Box2D frees the fixtures together with the body, so the colliders must drop their pointers
    // beforehand.
    for (Collider2D* c : cols) c->fixtures_.clear();
    // Ends the body's contacts; the colliders are still attached so the events name this body.
    physics_->box2d().DestroyBody(body_);
    body_ = nullptr;
    ++physics_->bodyEpoch_;
    moving_ = rotating_ = false;
    for (Collider2D* c : cols) {
        c->attached_ = nullptr;
        c->body_ = nullptr;
        // Colliders that stay in the scene join the next body up (or get their own).
        if (reattach && c->physics_ && c->enabled() && c->gameObject().activeInHierarchy())
            c->attach();
    }
}

// Remembers the mass while solid fixtures provide one, and puts the remembered values back when
// Box2D reports none. Needed after each change that makes Box2D recompute the mass. Bodies that
// are not dynamic are left alone.
void Rigidbody2D::refreshMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    b2MassData md;
    if (body_->GetMass() > 0) {
        body_->GetMassData(&md);
        hasSolidMass_ = true;
        solidMass_ = md.mass;
        solidCenter_ = vec(md.center);
        solidInertia_ = md.I;
        return;
    }
    // Box2D would leave a body of triggers massless, and gravity would not move it.
    md.mass = solidMass_;
    md.center = b2v(solidCenter_);
    md.I = solidInertia_;
    body_->SetMassData(&md);
}

// Records the object's pose as the one the body already has. As long as the pose version stays the
// same, syncPose has nothing to do and position() and rotation() may read the body.
void Rigidbody2D::rememberPose() {
    syncedVersion_ = gameObject().poseVersion();
    writtenPos_ = gameObject().position().xy();
    writtenRot_ = gameObject().rotation();
}

// ---------------------------------------------------------------- pose and moves

Vec2 Rigidbody2D::position() const {
    // A different version means the game has moved the object since the last sync, so the object's
    // pose is the newer one.
    if (body_ && gameObject().poseVersion() == syncedVersion_) return vec(body_->GetPosition());
    return gameObject().position().xy();
}

float Rigidbody2D::rotation() const {
    if (body_ && gameObject().poseVersion() == syncedVersion_)
        return wrapDeg(body_->GetAngle() * kRad2Deg);
    return gameObject().rotation();
}

void Rigidbody2D::setPosition(Vec2 p) {
    GameObject& o = gameObject();
    o.setPosition({p.x, p.y, o.position().z});
    // Setting the position cancels a pending MovePosition, which the next step would otherwise
    // still carry out.
    moving_ = false;
    if (!body_) return;
    body_->SetTransform(b2v(p), body_->GetAngle());
    if (bodyType == RigidbodyType2D::Dynamic) body_->SetAwake(true);
    rememberPose();
}

void Rigidbody2D::setRotation(float deg) {
    gameObject().setRotation(deg);
    rotating_ = false;
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), deg * kDeg2Rad);
    if (bodyType == RigidbodyType2D::Dynamic) body_->SetAwake(true);
    rememberPose();
}

// Records the target only; the next step does the moving, and a later call before it replaces this
// one. The start position is kept so that preStep can notice if the object was moved in between.
void Rigidbody2D::MovePosition(Vec2 target) {
    moving_ = true;
    moveTarget_ = target;
    moveFrom_ = gameObject().position().xy();
}

void Rigidbody2D::MoveRotation(float deg) {
    rotating_ = true;
    rotTarget_ = deg;
    rotFrom_ = gameObject().rotation();
}

float Rigidbody2D::mass() const {
    if (!body_) return 0;
    if (body_->GetType() == b2_dynamicBody) return body_->GetMass();
    // Box2D reports no mass for static and kinematic bodies, so the fixtures are added up instead,
    // with 1 when they give nothing.
    float m = 0;
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetMassData(&md);
        m += md.mass;
    }
    return m > 0 ? m : 1.0f;
}

// A force gathers in force_ until the next step, while the other mode changes the velocity at
// once: 6 on a mass of 2 adds 3. Forces gathered on a body that is not dynamic are dropped by
// postStep without effect.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (mode == ForceMode2D::Force) {
        force_ += force;
        return;
    }
    if (bodyType != RigidbodyType2D::Dynamic) return;
    float m = mass();
    if (m > 0) velocity += force / m;
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (mode == ForceMode2D::Force) {
        torque_ += torque;
        return;
    }
    if (bodyType != RigidbodyType2D::Dynamic || !body_ || m_freezeRotation) return;
    // GetInertia is about the body's origin, so the share due to the offset centre of mass is
    // taken off. With inertia 20, mass 2 and a centre 3 away, 20 - 2 * 9 leaves 2.
    float inertia = body_->GetInertia() -
                    body_->GetMass() * b2Dot(body_->GetLocalCenter(), body_->GetLocalCenter());
    if (inertia > 0) angularVelocity += torque / inertia * kRad2Deg;
}

// ---------------------------------------------------------------- step

void Rigidbody2D::syncPose() {
    if (!body_) return;
    GameObject& o = gameObject();
    if (o.poseVersion() == syncedVersion_) return;
    Vec2 p = o.position().xy();
    float r = o.rotation();
    b2Vec2 bp = body_->GetPosition();
    float ba = body_->GetAngle();
    // Keep Box2D's exact values for whatever the game did not change.
    if (p != writtenPos_) bp = b2v(p);
    if (r != writtenRot_) ba = r * kDeg2Rad;
    // The version can change while the position and angle end up equal, and then the body is
    // neither moved nor woken.
    if (bp != body_->GetPosition() || ba != body_->GetAngle()) {
        body_->SetTransform(bp, ba);
        if (body_->GetType() == b2_dynamicBody) {
            body_->SetAwake(true);
        } else {
            // Moving the body does not wake what rests on it, so sleeping neighbours would stay
            // hanging where they were.
            for (b2ContactEdge* e = body_->GetContactList(); e; e = e->next)
                e->other->SetAwake(true);
        }
    }
    syncedVersion_ = o.poseVersion();
    writtenPos_ = p;
    writtenRot_ = r;
}

// Sends the body what changed since the last step, then turns pending moves into velocities.
// Settings come first, because changing the type or the rotation lock makes Box2D recompute the
// mass and may reset velocities.
void Rigidbody2D::preStep(float dt) {
    if (!body_) return;
    bool retyped = false;
    if (bodyType != appliedType_) {
        body_->SetType(toB2(bodyType));
        appliedType_ = bodyType;
        retyped = true;
    }
    if (simulated != appliedSimulated_) body_->SetEnabled(appliedSimulated_ = simulated);
    if (gravityScale != appliedGravity_) body_->SetGravityScale(appliedGravity_ = gravityScale);
    if (drag != appliedDrag_) body_->SetLinearDamping(appliedDrag_ = drag);
    if (angularDrag != appliedAngularDrag_)
        body_->SetAngularDamping(appliedAngularDrag_ = angularDrag);
    if (m_freezeRotation != appliedFixedRotation_) {
        body_->SetFixedRotation(appliedFixedRotation_ = m_freezeRotation);
        retyped = true;  // Box2D recomputed the mass
    }
    if (retyped) refreshMass();

    bool dynamic = bodyType == RigidbodyType2D::Dynamic;
    if (bodyType == RigidbodyType2D::Static) {
        velocity = {};
        angularVelocity = 0;
    }
    if (dynamic && m_freezePositionX) velocity.x = 0;
    if (dynamic && m_freezePositionY) velocity.y = 0;
    if (dynamic && m_freezeRotation) angularVelocity = 0;
    // After a type or lock change the body's velocity may differ from the pulled copy, so it is
    // written even if the field looks unchanged.
    if (retyped || velocity != pulledVelocity_) body_->SetLinearVelocity(b2v(velocity));
    if (retyped || angularVelocity != pulledAngular_)
        body_->SetAngularVelocity(angularVelocity * kDeg2Rad);
    if (dynamic && (force_.x != 0 || force_.y != 0)) body_->ApplyForceToCenter(b2v(force_), true);
    if (dynamic && torque_ != 0) body_->ApplyTorque(torque_, true);

    Vec2 at = gameObject().position().xy();
    if (moving_ && bodyType != RigidbodyType2D::Static) {
        Vec2 target = moveTarget_;
        // With a call made at x = 3 for x = 10, an object now at 5 heads for 12.
        if (at != moveFrom_) target += at - moveFrom_;  // the object was moved since the call
        moveTarget_ = target;
        // The speed that closes the gap in one step: 0.1 units with dt 0.02 gives 5 units per
        // second.
        body_->SetLinearVelocity(b2v((target - vec(body_->GetPosition())) / dt));
        body_->SetAwake(true);
    } else {
        moving_ = false;
    }
    if (rotating_ && bodyType != RigidbodyType2D::Static) {
        float target = rotTarget_;
        float now = gameObject().rotation();
        if (now != rotFrom_) target += now - rotFrom_;
        // Takes the short way round: from 350 to 10 degrees is +20, not -340.
        float delta = wrapDeg(target - body_->GetAngle() * kRad2Deg) * kDeg2Rad;
        // Added to the body's own angle, which may exceed a full turn, so postStep can set it
        // directly without unwinding the body.
        rotTarget_ = body_->GetAngle() + delta;  // radians from here on
        body_->SetAngularVelocity(delta / dt);
        body_->SetAwake(true);
    } else {
        rotating_ = false;
    }
    // Taken after all changes above, as the reference for frozen axes and for telling whether the
    // step moved the body.
    stepStartPos_ = vec(body_->GetPosition());
    stepStartAngle_ = body_->GetAngle();
}

void Rigidbody2D::postStep() {
    if (!body_) return;
    // Forces last for one step; a steady push has to be added again before each one.
    force_ = {};
    torque_ = 0;
    b2Vec2 p = body_->GetPosition();
    float a = body_->GetAngle();
    b2Vec2 v = body_->GetLinearVelocity();
    float w = body_->GetAngularVelocity();
    bool moved = moving_;
    if (moving_) {
        // Lands exactly on the target, whatever the solver made of the velocity, and stops there
        // so the body does not glide on.
        p = b2v(moveTarget_);
        v.SetZero();
        moving_ = false;
    }
    if (rotating_) {
        a = rotTarget_;
        w = 0;
        rotating_ = false;
    }
    // Contacts can still push a body along a frozen axis, so that coordinate goes back to its
    // start value. An explicit MovePosition takes precedence over the freeze.
    if (bodyType == RigidbodyType2D::Dynamic && !moved) {
        if (m_freezePositionX) p.x = stepStartPos_.x, v.x = 0;
        if (m_freezePositionY) p.y = stepStartPos_.y, v.y = 0;
    }
    if (p != body_->GetPosition() || a != body_->GetAngle()) body_->SetTransform(p, a);
    if (v != body_->GetLinearVelocity()) body_->SetLinearVelocity(v);
    if (w != body_->GetAngularVelocity()) body_->SetAngularVelocity(w);
    // Field and copy start out equal, so a difference in the next preStep means the game set a new
    // velocity.
    velocity = pulledVelocity_ = vec(v);
    angularVelocity = pulledAngular_ = w * kRad2Deg;

    if (bodyType == RigidbodyType2D::Static) return;
    bool shifted = vec(p) != stepStartPos_;
    bool turned = a != stepStartAngle_;
    // A resting body leaves the object untouched, and with it the pose version.
    if (!shifted && !turned) return;
    GameObject& o = gameObject();
    if (shifted) o.setPosition({p.x, p.y, o.position().z});
    if (turned) o.setRotation(a * kRad2Deg);
    // Without this, syncPose would take the write above for a change made by the game.
    rememberPose();
}

void Rigidbody2D::HashState(StateHasher& h) const {
    // Hashes the body's own values rather than the object's converted ones; without a body nothing
    // is added.
    if (!body_) return;
    b2Vec2 p = body_->GetPosition();
    b2Vec2 v = body_->GetLinearVelocity();
    h.value(p.x);
    h.value(p.y);
    h.value(body_->GetAngle());
    h.value(v.x);
    h.value(v.y);
    h.value(body_->GetAngularVelocity());
}

}  // namespace cc
