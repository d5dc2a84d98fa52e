#include "autoplay/FlightField.h"

#include <algorithm>
#include <cmath>

#include "gameplay/Barrel.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/PolygonCollider2D.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"

namespace cc {

float FlightField::Shape::Distance(Vec2 p) const {
    Vec2 d = p - center;
    if (circle) return std::max(0.f, d.length() - radius);
    float ox = std::max(std::fabs(Vec2::dot(d, ax)) - hx, 0.f);
    float oy = std::max(std::fabs(Vec2::dot(d, ay)) - hy, 0.f);
    return std::sqrt(ox * ox + oy * oy);
}

bool FlightField::ShapeOf(const Collider2D& c, const Affine2& m, Shape& out) {
    if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
        const float s = std::max(m.vector({1, 0}).length(), m.vector({0, 1}).length());
        out.circle = true;
        out.center = m.point(circle->offset);
        out.radius = circle->radius * s;
        return true;
    }
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
        Vec2 ux = m.vector({box->size.x * 0.5f, 0});
        Vec2 uy = m.vector({0, box->size.y * 0.5f});
        out.circle = false;
        out.center = m.point(box->offset);
        out.hx = ux.length();
        out.hy = uy.length();
        if (out.hx <= 0 || out.hy <= 0) return false;
        out.ax = ux / out.hx;
        out.ay = uy / out.hy;
        return true;
    }
    if (const auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
        // Its bounding circle: a solid is avoided a little wider than it is.
        if (poly->points.empty()) return false;
        std::vector<Vec2> pts;
        Vec2 sum;
        for (Vec2 p : poly->points) pts.push_back(m.point(p + poly->offset));
        for (Vec2 p : pts) sum += p;
        out.circle = true;
        out.center = sum / static_cast<float>(pts.size());
        out.radius = 0;
        for (Vec2 p : pts) out.radius = std::max(out.radius, Vec2::distance(p, out.center));
        return true;
    }
    return false;
}

bool FlightField::Usable(const Barrel* b) {
    return b && b->enabled() && b->gameObject().activeInHierarchy() && !b->IsDisabled();
}

std::vector<const Barrel*> FlightField::LiveBarrels(const World& world) {
    std::vector<const Barrel*> out;
    if (const auto* bm = BarrelManager::InstanceIn(world))
        for (const Ref<Barrel>& r : bm->ActiveBarrels)
            if (Usable(r.get())) out.push_back(r.get());
    return out;
}

FlightField::FlightField(World& world, const CharacterBall& ball) : forecast_(world) {
    gravity_ = world.physics().gravity() * (ball.m_body ? ball.m_body->gravityScale : 1.f);
    auto item = [this](const Collider2D& c, Item& it) {
        it.collider = &c;
        it.moves = forecast_.Moves(c.gameObject());
        return ShapeOf(c, c.gameObject().worldMatrix(), it.now);
    };
    for (const Barrel* b : LiveBarrels(world))
        for (const Collider2D* c : b->gameObject().GetComponents<Collider2D>()) {
            Item it;
            it.barrel = b;
            if (c->enabled() && c->isTrigger && item(*c, it)) zones.push_back(it);
        }
    const Rigidbody2D* own = ball.m_body;
    for (const GameObject* root : world.roots())
        for (const Collider2D* c : root->GetComponentsInChildren<Collider2D>()) {
            if (!c->enabled()) continue;
            const GameObject& o = c->gameObject();
            Item it;
            if (c->isTrigger) {
                if (o.compareTag(CharacterBall::kTagFinish)) {
                    if (item(*c, it)) finishes.push_back(it);
                } else if (o.compareTag(CharacterBall::kTagCoin) ||
                           o.compareTag(CharacterBall::kTagTreasureChest)) {
                    it.pickup = o.GetComponent<Collectible>();
                    if (it.pickup && !it.pickup->IsCollected() && item(*c, it))
                        pickups.push_back(it);
                }
                continue;
            }
            if (own && c->attachedRigidbody() == own) continue;
            if (o.isDescendantOf(ball.gameObject())) continue;
            if (item(*c, it)) solids.push_back(it);
        }
}

FlightField::Shape FlightField::ShapeAt(const Item& item, int frames) {
    if (!item.moves || frames <= 0) return item.now;
    const auto k = static_cast<std::size_t>(frames);
    if (k < item.known.size() && item.known[k]) return item.ahead[k];
    if (k >= item.known.size()) {
        item.known.resize(k + 32, false);
        item.ahead.resize(k + 32);
    }
    Shape s;
    if (!ShapeOf(*item.collider, forecast_.Matrix(item.collider->gameObject(), frames), s))
        s = item.now;
    item.known[k] = true;
    item.ahead[k] = s;
    return s;
}

}  // namespace cc
