/*
 * Runs a Box2D world for the registered rigidbodies and colliders, turns its contact callbacks
 * into enter, stay and exit calls on components, and answers overlap and ray queries. The contact
 * listener updates one record per touching pair and queues its key; dispatch() later works through
 * the queue, when handlers are free to change the scene. removeCollider() settles a collider's
 * records outside that path and expects its fixtures to be destroyed already. Steps and queries
 * first sync the objects into Box2D, and the user data of fixtures and bodies leads back to the
 * game's objects.
 */
#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <map>

#include "platform/Collider2D.h"
#include "platform/Collision2D.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody2D.h"
#include "platform/Scratch.h"
#include "platform/World.h"

namespace cc {

namespace {

Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
GameObject* ownerOf(b2Body* b) {
    return reinterpret_cast<GameObject*>(b->GetUserData().pointer);
}
Vec2 toVec(b2Vec2 v) {
    return {v.x, v.y};
}

// A pair of colliders touching in one way (solid or trigger), keyed by creation order.
struct ContactKey {
    std::uint64_t a = 0, b = 0;  // collider ids, a < b
    bool trigger = false;
    // Compares a, then b, then trigger, so the order of the members sets the order of events:
    // (1,5) comes before (2,3), and a solid pair before a trigger pair with the same ids.
    auto operator<=>(const ContactKey&) const = default;
};

// A snapshot taken inside the Box2D callback, because the b2Contact may be destroyed or changed
// before the handlers run.
struct ContactInfo {
    Vec2 point;
    Vec2 normal;  // from a towards b
    Vec2 velocityA, velocityB;
    Ref<GameObject> ownerA, ownerB;  // objects of the bodies, the second set of receivers
};

// Keeping touching apart from announced lets short interruptions cancel out: if touching goes 1,
// 0, 1 before dispatch(), the pair is still announced, so neither an exit nor a new enter is sent.
struct ContactRecord {
    Ref<Collider2D> a, b;
    int touching = 0;        // touching fixture pairs (a polygon may be several fixtures)
    bool announced = false;  // enter delivered, exit owed
    ContactInfo enter, exit;
};

enum class Kind { Enter, Stay, Exit };

void sortById(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(),
              [](Collider2D* x, Collider2D* y) { return x->physicsId() < y->physicsId(); });
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::map<ContactKey, ContactRecord> solid, trigger;
    std::vector<ContactKey> changed;
    // Lists are leased because uses nest: a handler called from dispatch() may disable a collider
    // and so reach removeCollider() while dispatch() is still walking its own keys.
    Scratch<ContactKey> keys;
    Scratch<Ref<Component>> receivers;

    std::map<ContactKey, ContactRecord>& records(const ContactKey& k) {
        return k.trigger ? trigger : solid;
    }

    // Map nodes of ended contacts, kept for the next new ones: a contact that begins in
    // steady play reuses one rather than allocating. A first stock is made with the world.
    using RecordNode = std::map<ContactKey, ContactRecord>::node_type;
    static constexpr size_t kSpareNodes = 256, kFirstStock = 64;
    std::vector<RecordNode> spare = [] {
        std::vector<RecordNode> v;
        v.reserve(kSpareNodes);
        std::map<ContactKey, ContactRecord> made;
        for (std::uint64_t i = 0; i < kFirstStock; ++i)
            made.emplace(ContactKey{i, i + 1}, ContactRecord{});
        while (!made.empty()) v.push_back(made.extract(made.begin()));
        return v;
    }();

    // Removes the record at `it`, returning it.
    ContactRecord take(std::map<ContactKey, ContactRecord>& map,
                       std::map<ContactKey, ContactRecord>::iterator it) {
        RecordNode node = map.extract(it);
        ContactRecord r = std::move(node.mapped());
        // Moving from the record leaves its plain touching and announced values behind, so the
        // node is reset before add() hands it out as an empty record.
        node.mapped() = ContactRecord{};
        if (spare.size() < kSpareNodes) spare.push_back(std::move(node));
        return r;
    }

    // A new, empty record for `key` (which has none).
    std::map<ContactKey, ContactRecord>::iterator add(std::map<ContactKey, ContactRecord>& map,
                                                      const ContactKey& key) {
        if (spare.empty()) return map.emplace(key, ContactRecord{}).first;
        RecordNode node = std::move(spare.back());
        spare.pop_back();
        node.key() = key;
        return map.insert(std::move(node)).position;
    }

    // Box2D callbacks: bookkeeping only, nothing here may touch the scene.
    void BeginContact(b2Contact* c) override { note(c, true); }
    // Box2D also calls this when a touching fixture is destroyed between steps, so changed can
    // gain keys outside step(); they wait there for the next dispatch().
    void EndContact(b2Contact* c) override { note(c, false); }

    void note(b2Contact* contact, bool begin) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* ca = colliderOf(fa);
        Collider2D* cb = colliderOf(fb);
        if (!ca || !cb || ca == cb) return;
        // Box2D's A and B follow no creation order. With ids 7 and 3 the colliders and fixtures
        // are swapped so the key is (3,7), and flip tells capture() to turn the normal round.
        bool flip = ca->physicsId() > cb->physicsId();
        if (flip) {
            std::swap(ca, cb);
            std::swap(fa, fb);
        }
        ContactKey key{ca->physicsId(), cb->physicsId(), fa->IsSensor() || fb->IsSensor()};
        auto& map = records(key);
        auto it = map.find(key);
        if (it == map.end()) {
            if (!begin) return;
            it = add(map, key);
            it->second.a = ca;
            it->second.b = cb;
        }
        ContactRecord& r = it->second;
        if (begin) {
            // For a polygon of two fixtures touching goes 0, 1, 2 and back: the first begin fills
            // enter and the last end fills exit, while the changes between them capture nothing.
            if (r.touching++ == 0) capture(contact, fa, fb, flip, key.trigger, r.enter);
        } else if (r.touching > 0 && --r.touching == 0) {
            r.exit = r.enter;
            capture(contact, fa, fb, flip, true, r.exit);  // keep the point and normal of the enter
        }
        changed.push_back(key);
    }

    static void capture(b2Contact* contact, b2Fixture* fa, b2Fixture* fb, bool flip, bool keepPoint,
                        ContactInfo& out) {
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        out.ownerA = ownerOf(ba);
        out.ownerB = ownerOf(bb);
        if (!keepPoint) {
            // Without manifold points the midpoint of the two centres of mass stands in, with a
            // zero normal.
            b2Vec2 p = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
            b2Vec2 n(0.0f, 0.0f);
            int count = contact->GetManifold()->pointCount;
            if (count > 0) {
                b2WorldManifold wm;
                contact->GetWorldManifold(&wm);
                p = wm.points[0];
                if (count > 1) p = 0.5f * (wm.points[0] + wm.points[1]);
                n = flip ? -wm.normal : wm.normal;
            }
            out.point = toVec(p);
            out.normal = toVec(n);
        }
        b2Vec2 p(out.point.x, out.point.y);
        out.velocityA = toVec(ba->GetLinearVelocityFromWorldPoint(p));
        out.velocityB = toVec(bb->GetLinearVelocityFromWorldPoint(p));
    }

    void deliver(const ContactKey& key, const ContactRecord& r, const ContactInfo& info,
                 Kind kind) {
        deliverSide(key, r.a, r.b, info.ownerA, info, true, kind);
        deliverSide(key, r.b, r.a, info.ownerB, info, false, kind);
    }

    void deliverSide(const ContactKey& key, const Ref<Collider2D>& ours,
                     const Ref<Collider2D>& other, const Ref<GameObject>& owner,
                     const ContactInfo& info, bool oursIsA, Kind kind) {
        if (!ours || !other) return;
        auto lease = this->receivers.take();
        std::vector<Ref<Component>>& receivers = lease.list;
        // The components are listed before any is called, as a handler may add or remove
        // components and upset a loop running over components() itself.
        auto collect = [&](GameObject* o) {
            if (!o || o->destroying()) return;
            for (auto& c : o->components()) receivers.emplace_back(c.get());
        };
        GameObject* own = &ours->gameObject();
        collect(own);
        if (GameObject* bo = owner.get(); bo && bo != own) collect(bo);
        if (receivers.empty()) return;

        Collision2D col;
        if (!key.trigger) {
            col.gameObject = &other->gameObject();
            col.collider = other.get();
            col.otherCollider = ours.get();
            col.tag = other->gameObject().tag();
            col.point = info.point;
            // The stored normal runs from a to b, and a receiver gets it pointing towards itself:
            // with b resting on a it is (0,1), so a gets (0,-1) and b gets (0,1).
            col.normal = oursIsA ? -info.normal : info.normal;
            col.relativeVelocity =
                oursIsA ? info.velocityB - info.velocityA : info.velocityA - info.velocityB;
        }
        for (auto& r : receivers) {
            // Checked again for each receiver, since the previous handler may have destroyed a
            // collider that col points to or that is about to be dereferenced.
            if (!ours || !other) return;
            Component* c = r.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (key.trigger) {
                if (kind == Kind::Enter) c->OnTriggerEnter2D(*other);
                if (kind == Kind::Stay) c->OnTriggerStay2D(*other);
                if (kind == Kind::Exit) c->OnTriggerExit2D(*other);
            } else {
                if (kind == Kind::Enter) c->OnCollisionEnter2D(col);
                if (kind == Kind::Exit) c->OnCollisionExit2D(col);
            }
        }
    }
};

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    impl_->world.SetContactListener(impl_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // The world is going away without callbacks: cut every component loose first.
    impl_->world.SetContactListener(nullptr);
    for (Rigidbody2D* rb : impl_->bodies) {
        rb->physics_ = nullptr;
        rb->body_ = nullptr;
        rb->colliders_.clear();
        rb->index_ = -1;
    }
    for (Collider2D* c : impl_->colliders) {
        c->physics_ = nullptr;
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        c->body_ = nullptr;
        c->attached_ = nullptr;
        c->index_ = -1;
    }
}

b2World& PhysicsWorld::box2d() {
    return impl_->world;
}

Vec2 PhysicsWorld::gravity() const {
    return toVec(impl_->world.GetGravity());
}

void PhysicsWorld::setGravity(Vec2 g) {
    // Box2D leaves sleeping bodies asleep when gravity changes, so without the wake-up loop a
    // resting body would stay put. Static and kinematic bodies don't react to gravity and are
    // skipped.
    impl_->world.SetGravity(b2Vec2(g.x, g.y));
    for (b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

int PhysicsWorld::bodyCount() const {
    return impl_->world.GetBodyCount();
}

int PhysicsWorld::touchingContactCount() const {
    int n = 0;
    for (const b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++n;
    return n;
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::addBody(Rigidbody2D& rb) {
    rb.index_ = static_cast<int>(impl_->bodies.size());
    impl_->bodies.push_back(&rb);
}

void PhysicsWorld::removeBody(Rigidbody2D& rb) {
    auto& v = impl_->bodies;
    if (rb.index_ < 0) return;
    auto i = static_cast<size_t>(rb.index_);
    // Fills the gap with the last entry: removing A from [A,B,C] leaves [C,B] with C at index 0.
    // When rb is itself last these lines touch rb, so its index must be set to -1 after them.
    v[i] = v.back();
    v[i]->index_ = rb.index_;
    v.pop_back();
    rb.index_ = -1;
}

void PhysicsWorld::addCollider(Collider2D& c) {
    c.index_ = static_cast<int>(impl_->colliders.size());
    impl_->colliders.push_back(&c);
}

void PhysicsWorld::removeCollider(Collider2D& c, bool deliverExits) {
    auto& v = impl_->colliders;
    if (c.index_ >= 0) {
        auto i = static_cast<size_t>(c.index_);
        v[i] = v.back();
        v[i]->index_ = c.index_;
        v.pop_back();
        c.index_ = -1;
    }
    // Its fixtures are gone, so each of its pairs is at zero: settle them now, while the
    // collider can still be handed to the other side.
    std::uint64_t id = c.physicsId();
    // Keys are gathered first because take() and the handlers change the maps, which a loop over
    // them would not survive.
    auto lease = impl_->keys.take();
    std::vector<ContactKey>& keys = lease.list;
    for (auto* map : {&impl_->solid, &impl_->trigger})
        for (auto& [k, r] : *map)
            if (k.a == id || k.b == id) keys.push_back(k);
    for (const ContactKey& k : keys) {
        auto& map = impl_->records(k);
        auto it = map.find(k);
        if (it == map.end() || it->second.touching > 0) continue;
        // Taken out before delivery, so a nested call can't find the record and send the exit a
        // second time.
        ContactRecord r = impl_->take(map, it);
        if (r.announced && deliverExits) impl_->deliver(k, r, r.exit, Kind::Exit);
    }
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::syncTransforms() {
    for (Rigidbody2D* rb : impl_->bodies) rb->syncPose();
    // size() is read on each pass, so the loop holds up even if sync() changes the list, where
    // iterators would not. Bodies go first because colliders are placed relative to them.
    for (size_t i = 0; i < impl_->colliders.size(); ++i) impl_->colliders[i]->sync();
}

void PhysicsWorld::step(float dt) {
    syncTransforms();
    for (Rigidbody2D* rb : impl_->bodies) rb->preStep(dt);
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    for (Rigidbody2D* rb : impl_->bodies) rb->postStep();
    // Comes after Step(), during which Box2D forbids creating or destroying bodies, and after
    // postStep(), so handlers see the new poses.
    dispatch();
}

void PhysicsWorld::dispatch() {
    Impl& m = *impl_;
    // Stays are for trigger pairs that were already announced before this step.
    auto staysLease = m.keys.take();
    // Gathered before enters mark their pairs as announced; a trigger pair entered in this call
    // therefore gets its first stay in the next step.
    std::vector<ContactKey>& stays = staysLease.list;
    for (auto& [k, r] : m.trigger)
        if (r.announced) stays.push_back(k);
    // Handlers may enable, disable, move or destroy anything: work from keys and look each
    // record up again before using it.
    if (!m.changed.empty()) {
        auto keysLease = m.keys.take();
        std::vector<ContactKey>& keys = keysLease.list;
        // The swap leaves changed empty, so keys queued by handlers from here on wait for the next
        // dispatch().
        keys.swap(m.changed);  // both keep their storage
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const ContactKey& k : keys) {
            auto& map = m.records(k);
            auto it = map.find(k);
            // A pair that touches again by now, or lost just one of several fixtures, sends no
            // exit.
            if (it == map.end() || it->second.touching > 0) continue;
            ContactRecord r = m.take(map, it);
            // A pair that began and ended since the last dispatch was not announced; its record is
            // dropped without events.
            if (r.announced) m.deliver(k, r, r.exit, Kind::Exit);
        }
        for (const ContactKey& k : keys) {
            auto& map = m.records(k);
            auto it = map.find(k);
            if (it == map.end() || it->second.touching == 0 || it->second.announced) continue;
            // Set before the handlers run, so that if one disables a collider of this pair,
            // removeCollider() sees that an exit is owed.
            it->second.announced = true;
            ContactRecord r = it->second;
            m.deliver(k, r, r.enter, Kind::Enter);
        }
    }
    for (const ContactKey& k : stays) {
        auto it = m.trigger.find(k);
        // Earlier handlers may have ended the pair; when touching is 0 its exit is already queued
        // for the next dispatch().
        if (it == m.trigger.end() || it->second.touching == 0 || !it->second.announced) continue;
        ContactRecord r = it->second;
        if (!r.a || !r.b || r.a->gameObject().destroying() || r.b->gameObject().destroying())
            continue;
        m.deliver(k, r, r.enter, Kind::Stay);
    }
}

// ---------------------------------------------------------------- queries

std::vector<Collider2D*> PhysicsWorld::OverlapPoint(Vec2 point, bool includeTriggers) {
    syncTransforms();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        bool triggers;
        std::vector<Collider2D*> out;
        bool ReportFixture(b2Fixture* f) override {
            // QueryAABB goes by enlarged bounding boxes, so TestPoint makes the real decision.
            if ((triggers || !f->IsSensor()) && f->TestPoint(p)) out.push_back(colliderOf(f));
            return true;
        }
    } q;
    q.p.Set(point.x, point.y);
    q.triggers = includeTriggers;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    sortById(q.out);
    return q.out;
}

const std::vector<Collider2D*>& PhysicsWorld::OverlapCircle(Vec2 center, float radius,
                                                            bool includeTriggers) {
    syncTransforms();
    circleHits_.clear();
    struct Query : b2QueryCallback {
        explicit Query(std::vector<Collider2D*>& hits) : out(hits) {}
        b2CircleShape circle;
        bool triggers = true;
        std::vector<Collider2D*>& out;
        bool ReportFixture(b2Fixture* f) override {
            if (!triggers && f->IsSensor()) return true;
            b2Transform identity;
            identity.SetIdentity();
            const b2Shape* s = f->GetShape();
            for (int i = 0; i < s->GetChildCount(); ++i)
                if (b2TestOverlap(&circle, 0, s, i, identity, f->GetBody()->GetTransform())) {
                    out.push_back(colliderOf(f));
                    break;
                }
            return true;
        }
    } q(circleHits_);
    q.circle.m_p.Set(center.x, center.y);
    q.circle.m_radius = std::max(radius, 0.0f);
    q.triggers = includeTriggers;
    b2AABB box;
    box.lowerBound = q.circle.m_p - b2Vec2(q.circle.m_radius, q.circle.m_radius);
    box.upperBound = q.circle.m_p + b2Vec2(q.circle.m_radius, q.circle.m_radius);
    impl_->world.QueryAABB(&q, box);
    sortById(q.out);
    return q.out;
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                  bool includeTriggers) {
    Vec2 dir = direction.normalized();
    distance = std::min(distance, 1e5f);
    // Written as !(distance > 0) so that NaN is refused along with zero and negative distances.
    if (dir.sqrLength() == 0 || !(distance > 0)) return std::nullopt;
    syncTransforms();
    struct Cast : b2RayCastCallback {
        bool triggers;
        std::optional<RaycastHit2D> hit;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n,
                            float fraction) override {
            // Box2D reads -1 as ignoring this fixture, while returning fraction shortens the ray
            // to this hit, so the last one stored is the nearest.
            if (!triggers && f->IsSensor()) return -1.0f;
            // Equal fractions: keep the earliest-made collider, whatever order Box2D reports in.
            if (hit && fraction == hit->fraction &&
                hit->collider->physicsId() < colliderOf(f)->physicsId())
                return fraction;
            hit = RaycastHit2D{colliderOf(f), toVec(p), toVec(n), fraction, 0};
            return fraction;
        }
    } cast;
    cast.triggers = includeTriggers;
    Vec2 end = origin + dir * distance;
    impl_->world.RayCast(&cast, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
    // dir has unit length, so fraction 0.25 of a distance of 10 is 2.5. The distance here is the
    // clamped one.
    if (cast.hit) cast.hit->distance = cast.hit->fraction * distance;
    return cast.hit;
}

}  // namespace cc
