#include "autoplay/FlightField.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "gameplay/Barrel.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "gameplay/Flame.h"
#include "gameplay/TimedToggle.h"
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

void FlightField::Shape::Bounds(float& x0, float& y0, float& x1, float& y1) const {
    float ex = radius, ey = radius;
    if (!circle) {
        ex = std::fabs(ax.x) * hx + std::fabs(ay.x) * hy;
        ey = std::fabs(ax.y) * hx + std::fabs(ay.y) * hy;
    }
    x0 = center.x - ex;
    x1 = center.x + ex;
    y0 = center.y - ey;
    y1 = center.y + ey;
}

int FlightField::band(float y) const {
    if (!banded_ || !(std::fabs(y) < 1e7f)) return kUnbanded;
    const float b = std::floor((y - bandBase_) / kBandHeight);
    if (b < 0 || b >= static_cast<float>(bandStart_.size() - 1)) return kOutside;
    return static_cast<int>(b);
}

namespace {
// The bounds of an item's shape now, and Far's share of the rounding for their size.
void bound(FlightField::Item& it) {
    it.now.Bounds(it.x0, it.y0, it.x1, it.y1);
    it.slack = 1e-5f * (std::fabs(it.x0) + std::fabs(it.y0) + std::fabs(it.x1) + std::fabs(it.y1));
}
}  // namespace

void FlightField::index() {
    movingSolids_.clear();
    stillSolids_.clear();
    bandItems_.clear();
    banded_ = false;
    float lo = 0, hi = 0;
    for (std::uint32_t i = 0; i < solids.size(); ++i) {
        Item& it = solids[i];
        bound(it);
        if (it.moves) {
            movingSolids_.push_back(i);
            continue;
        }
        if (stillSolids_.empty() || it.y0 < lo) lo = it.y0;
        if (stillSolids_.empty() || it.y1 > hi) hi = it.y1;
        stillSolids_.push_back(i);
    }
    for (std::vector<Item>* list : {&zones, &finishes, &pickups})
        for (Item& it : *list) bound(it);
    // Bands from a little below the lowest still solid to a little above the highest; without a
    // sensible range every still solid is looked at.
    if (stillSolids_.empty() || !(std::fabs(lo) < 1e6f) || !(std::fabs(hi) < 1e6f)) return;
    bandBase_ = std::floor((lo - 2 * kBandPad) / kBandHeight) * kBandHeight;
    const float span = (hi + 2 * kBandPad - bandBase_) / kBandHeight;
    if (!(span < static_cast<float>(kMaxBands))) return;
    const auto bands = static_cast<std::size_t>(span) + 1;
    // One band either side more than the pad asks: the band sums are rounded too.
    auto range = [&](const Item& it, std::size_t& b0, std::size_t& b1) {
        const float f0 = std::floor((it.y0 - kBandPad - bandBase_) / kBandHeight) - 1;
        const float f1 = std::floor((it.y1 + kBandPad - bandBase_) / kBandHeight) + 1;
        b0 = static_cast<std::size_t>(std::max(f0, 0.f));
        b1 = std::min(static_cast<std::size_t>(std::max(f1, 0.f)), bands - 1);
    };
    bandStart_.assign(bands + 1, 0);
    for (const std::uint32_t i : stillSolids_) {
        std::size_t b0, b1;
        range(solids[i], b0, b1);
        for (std::size_t b = b0; b <= b1; ++b) ++bandStart_[b + 1];
    }
    for (std::size_t b = 0; b < bands; ++b) bandStart_[b + 1] += bandStart_[b];
    bandItems_.resize(bandStart_[bands]);
    bandFill_.assign(bandStart_.begin(), bandStart_.end() - 1);
    for (const std::uint32_t i : stillSolids_) {
        std::size_t b0, b1;
        range(solids[i], b0, b1);
        for (std::size_t b = b0; b <= b1; ++b) bandItems_[bandFill_[b]++] = i;
    }
    banded_ = true;
}

bool FlightField::ShapeOf(const Collider2D& c, const Affine2& m, Shape& out) {
    if (const auto* circle = c.as<CircleCollider2D>()) {
        const float s = std::max(m.vector({1, 0}).length(), m.vector({0, 1}).length());
        out.circle = true;
        out.center = m.point(circle->offset);
        out.radius = circle->radius * s;
        return true;
    }
    if (const auto* box = c.as<BoxCollider2D>()) {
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
    if (const auto* poly = c.as<PolygonCollider2D>()) {
        // Its bounding circle: a solid is avoided a little wider than it is.
        if (poly->points.empty()) return false;
        Vec2 sum;
        for (Vec2 p : poly->points) sum += m.point(p + poly->offset);
        out.circle = true;
        out.center = sum / static_cast<float>(poly->points.size());
        out.radius = 0;
        for (Vec2 p : poly->points)
            out.radius =
                std::max(out.radius, Vec2::distance(m.point(p + poly->offset), out.center));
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

FlightField::FlightField(World& world, const CharacterBall& ball)
    : world_(world), forecast_(world) {
    fill(ball);
}

void FlightField::Refresh(const CharacterBall& ball) {
    forecast_.Renew();
    for (std::vector<Item>* list : {&zones, &finishes, &pickups, &solids}) {
        for (Item& it : *list) spare_.push_back(std::move(it));
        list->clear();
    }
    fill(ball);
}

FlightField::Item& FlightField::add(std::vector<Item>& list) {
    if (spare_.empty()) {
        Item& it = list.emplace_back();
        it.stamp = ++stamps_;
        return it;
    }
    Item& it = list.emplace_back(std::move(spare_.back()));
    spare_.pop_back();
    it.collider = nullptr;
    it.barrel = nullptr;
    it.pickup = nullptr;
    it.now = Shape{};
    it.moves = false;
    it.deadly = false;
    it.switcher = nullptr;
    it.active = true;
    it.activeAhead.clear();
    it.stamp = ++stamps_;
    return it;
}

void FlightField::gather() {
    if (gathered_ == world_.structureVersion()) return;
    gathered_ = world_.structureVersion();
    colliders_.clear();
    barrelColliders_.clear();
    // Flames show and hide their direct children; timed toggles their listed objects.
    switched_.clear();
    auto addSwitched = [this](const GameObject& o, const Component* by) {
        o.EachComponentInChildren<Collider2D>(true, [&](const Collider2D& c) {
            if (!c.isTrigger) switched_.emplace_back(&c, by);
            return true;
        });
    };
    // One walk of each tree finds its colliders, flames and timed toggles.
    std::vector<const Flame*> flames;
    std::vector<const TimedToggle*> toggles;
    for (const GameObject* root : world_.roots()) {
        flames.clear();
        toggles.clear();
        root->EachComponentInChildren<Component>(false, [&](const Component& c) {
            if (const auto* col = c.as<Collider2D>())
                colliders_.push_back(col);
            else if (const auto* f = c.as<Flame>())
                flames.push_back(f);
            else if (const auto* t = c.as<TimedToggle>())
                toggles.push_back(t);
            return true;
        });
        for (const Flame* f : flames)
            for (const GameObject* child : f->gameObject().children()) addSwitched(*child, f);
        for (const TimedToggle* t : toggles)
            for (const Ref<GameObject>& o : t->ToggleObjects)
                if (o) addSwitched(*o, t);
    }
    std::unordered_set<const Collider2D*> switched;
    for (const auto& entry : switched_) switched.insert(entry.first);
    colliderSwitched_.resize(colliders_.size());
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        colliderSwitched_[i] = switched.count(colliders_[i]) ? 1 : 0;
}

void FlightField::fill(const CharacterBall& ball) {
    World& world = world_;
    gather();
    gravity_ = world.physics().gravity() * (ball.m_body ? ball.m_body->gravityScale : 1.f);
    auto item = [this](const Collider2D& c, Item& it) {
        it.collider = &c;
        it.moves = forecast_.Moves(c.gameObject());
        const GameObject& o = c.gameObject();
        it.deadly = o.compareTag(CharacterBall::kTagHazard) ||
                    o.compareTag(CharacterBall::kTagHazardFire) ||
                    o.compareTag(CharacterBall::kTagHazardSharp);
        return ShapeOf(c, c.gameObject().worldMatrix(), it.now);
    };
    // Whether the item just added stays: a dropped one goes back to the spares.
    auto keep = [this](std::vector<Item>& list, bool kept) {
        if (kept) return;
        spare_.push_back(std::move(list.back()));
        list.pop_back();
    };
    for (const Barrel* b : LiveBarrels(world)) {
        auto known = std::find_if(barrelColliders_.begin(), barrelColliders_.end(),
                                  [b](const auto& e) { return e.first == b; });
        if (known == barrelColliders_.end()) {
            barrelColliders_.emplace_back(b, b->gameObject().GetComponents<const Collider2D>());
            known = barrelColliders_.end() - 1;
        }
        for (const Collider2D* c : known->second) {
            if (!c->enabled() || !c->isTrigger) continue;
            Item& it = add(zones);
            it.barrel = b;
            keep(zones, item(*c, it));
        }
    }
    const Rigidbody2D* own = ball.m_body;
    for (const auto& [c, by] : switched_) {
        if (!c->enabled()) continue;
        Item& it = add(solids);
        it.switcher = by;
        it.active = c->gameObject().activeInHierarchy();
        keep(solids, item(*c, it));
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        const Collider2D* c = colliders_[i];
        if (colliderSwitched_[i]) continue;
        if (!c->enabled()) continue;
        const GameObject& o = c->gameObject();
        if (c->isTrigger) {
            if (o.compareTag(CharacterBall::kTagFinish)) {
                Item& it = add(finishes);
                keep(finishes, item(*c, it));
            } else if (o.compareTag(CharacterBall::kTagCoin) ||
                       o.compareTag(CharacterBall::kTagTreasureChest)) {
                const Collectible* pickup = o.GetComponent<Collectible>();
                if (pickup && !pickup->IsCollected()) {
                    Item& it = add(pickups);
                    it.pickup = pickup;
                    keep(pickups, item(*c, it));
                }
            }
            continue;
        }
        if (own && c->attachedRigidbody() == own) continue;
        if (o.isDescendantOf(ball.gameObject())) continue;
        Item& it = add(solids);
        keep(solids, item(*c, it));
    }
    index();
}

FlightField::Shape FlightField::ShapeAt(const Item& item, int frames) {
    if (!item.moves || frames <= 0) return item.now;
    const auto k = static_cast<std::size_t>(frames);
    if (k >= item.ahead.size()) item.ahead.resize(k + 32);
    Item::Ahead& slot = item.ahead[k];
    if (slot.stamp == item.stamp) return slot.shape;
    const GameObject& o = item.collider->gameObject();
    Shape s;
    if (!ShapeOf(*item.collider, forecast_.Matrix(o, frames, item.hint), s)) s = item.now;
    slot.shape = s;
    slot.stamp = item.stamp;
    return slot.shape;
}

bool FlightField::ActiveAt(const Item& item, int frames) const {
    if (!item.switcher) return true;
    frames = std::max(frames, 0);
    const int last = frames + kSwitchMargin;
    if (static_cast<int>(item.activeAhead.size()) <= last) forecastSwitch(item, last + 60);
    for (int k = std::max(0, frames - kSwitchMargin); k <= last; ++k)
        if (item.activeAhead[static_cast<std::size_t>(k)]) return true;
    return false;
}

void FlightField::forecastSwitch(const Item& item, int frames) const {
    // The switch's own countdown, stepped the way its frame update steps it.
    const float dt = 1.f / 60.f;
    std::vector<char>& out = item.activeAhead;
    out.assign(static_cast<std::size_t>(frames) + 1, 0);
    bool on = item.active;
    out[0] = on;
    if (const auto* f = dynamic_cast<const Flame*>(item.switcher)) {
        float t = f->m_timer;
        bool burning = f->m_on;
        const float rate = dt * world_.deltaScale;
        for (int k = 1; k <= frames; ++k) {
            t -= rate;
            if (t <= 0) {
                burning = !burning;
                t = burning ? f->m_onDuration : f->m_offDuration;
                on = !on;
            }
            out[static_cast<std::size_t>(k)] = on;
        }
    } else if (const auto* tt = dynamic_cast<const TimedToggle*>(item.switcher)) {
        float t = tt->m_timer;
        const float rate = dt * tt->GetDtModifier();
        for (int k = 1; k <= frames; ++k) {
            t -= rate;
            if (t <= 0) {
                t = tt->ToggleInterval;
                on = !on;
            }
            out[static_cast<std::size_t>(k)] = on;
        }
    } else {
        std::fill(out.begin(), out.end(), 1);
    }
}

}  // namespace cc
