/*
 * Plays the game by itself, turning the state of the ball and barrels into pointer events. While a
 * barrel holds the ball, NextEvents asks ShouldFire, which looks for a landing with PredictShot,
 * and presses to fire; in flight it holds the pointer over the column of the barrel that
 * SteerTarget picks. Predictions copy colliders into plain shapes and step a model of the ball, so
 * they only read the world. The held barrel, the aim and the pointer state carry over between
 * calls, which therefore have to come once per frame.
 */
#include "run/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "gameplay/Barrel.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/PolygonCollider2D.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

namespace cc {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSkin = 0.01f;         // the physics' polygon skin: boxes touch this much early
constexpr float kSolidMargin = 0.02f;  // a solid counts as touched this much early
constexpr float kAheadMargin = 0.3f;   // catch zones grow by this for the no-press test
constexpr float kFallAway = 15;        // a flight this far below its start is lost
constexpr float kDefaultBallRadius = 0.3f;

// A collider's shape in world space: a circle, or a rectangle with unit axes.
struct Shape {
    bool circle = true;
    Vec2 center;
    float radius = 0;
    Vec2 ax{1, 0}, ay{0, 1};
    float hx = 0, hy = 0;

    // Distance from p to the shape (0 inside).
    float distance(Vec2 p) const {
        Vec2 d = p - center;
        if (circle) return std::max(0.f, d.length() - radius);
        // How far p lies beyond each half extent, along the box's own axes. With hx 1 and hy 0.5,
        // a point 4 along and 4.5 up gives 3 and 4, so the distance is 5; inside, both are 0.
        float ox = std::max(std::fabs(Vec2::dot(d, ax)) - hx, 0.f);
        float oy = std::max(std::fabs(Vec2::dot(d, ay)) - hy, 0.f);
        return std::sqrt(ox * ox + oy * oy);
    }
};

// Fills `out` and returns true only for a circle, a box with some extent or a polygon with points.
// Callers drop a collider that gives false, so the prediction flies straight through it.
bool shapeOf(const Collider2D& c, Shape& out) {
    const GameObject& o = c.gameObject();
    const Affine2& m = o.worldMatrix();
    if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
        Vec3 s = o.lossyScale();
        out.circle = true;
        out.center = m.point(circle->offset);
        out.radius = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
        return true;
    }
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
        // The half sizes go through the world matrix as vectors, so rotation and scale both end up
        // in the axes and their lengths. A zero length has to be refused before the division
        // below.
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
        Vec2 sum;
        std::vector<Vec2> pts;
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

float skinOf(const Shape& s) {
    return s.circle ? 0.f : kSkin;
}

struct Zone {
    const Barrel* barrel;
    Shape shape;
};

// What a flight can meet: the catch zones of the live barrels, the finish lines and every solid
// collider that is not the ball's own.
struct Field {
    std::vector<Zone> zones;
    std::vector<Shape> finishes;
    std::vector<Shape> solids;
};

// Accepts null, so a reference that may have gone empty can be tested directly.
bool usable(const Barrel* b) {
    return b && b->enabled() && b->gameObject().activeInHierarchy() && !b->IsDisabled();
}

std::vector<const Barrel*> liveBarrels(const World& world) {
    std::vector<const Barrel*> out;
    if (const auto* bm = BarrelManager::InstanceIn(world))
        for (const Ref<Barrel>& r : bm->ActiveBarrels)
            if (usable(r.get())) out.push_back(r.get());
    return out;
}

Field fieldOf(const World& world, const CharacterBall& ball) {
    Field f;
    // Catch zones are the triggers on the barrel's own object; a trigger on one of its children is
    // not taken as a zone.
    for (const Barrel* b : liveBarrels(world))
        for (const Collider2D* c : b->gameObject().GetComponents<Collider2D>()) {
            Shape s;
            if (c->enabled() && c->isTrigger && shapeOf(*c, s)) f.zones.push_back({b, s});
        }
    const Rigidbody2D* own = ball.m_body;
    for (const GameObject* root : world.roots())
        for (const Collider2D* c : root->GetComponentsInChildren<Collider2D>()) {
            if (!c->enabled()) continue;
            // Triggers never block a flight: one with the finish tag ends it, any other is left
            // out.
            if (c->isTrigger) {
                Shape s;
                if (c->gameObject().compareTag(CharacterBall::kTagFinish) && shapeOf(*c, s))
                    f.finishes.push_back(s);
                continue;
            }
            // The ball's own colliders would block every flight at its first step, so both those
            // attached to its body and those below its object are skipped.
            if (own && c->attachedRigidbody() == own) continue;
            if (c->gameObject().isDescendantOf(ball.gameObject())) continue;
            Shape s;
            if (shapeOf(*c, s)) f.solids.push_back(s);
        }
    return f;
}

float ballRadius(const CharacterBall& ball) {
    const auto* circle = dynamic_cast<const CircleCollider2D*>(ball.m_collider.get());
    if (!circle) return kDefaultBallRadius;
    Vec3 s = circle->gameObject().lossyScale();
    return circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

Vec2 ballGravity(World& world, const CharacterBall& ball) {
    float scale = ball.m_body ? ball.m_body->gravityScale : 1.f;
    return world.physics().gravity() * scale;
}

// The ball's sideways steering towards a column, as the ball applies it in a frame.
void steerStep(const CharacterBall& ball, float targetX, Vec2& p, Vec2& v) {
    const float lim = ball.BoostXLimit;
    targetX = clampf(targetX, -lim, lim);
    // Steering weakens close to the column: with SteerDistMaxVel 2, a target 1 to the right gives
    // 0.5, hence half the acceleration and half the top speed.
    float s =
        ball.SteerDistMaxVel > 0 ? clampf((targetX - p.x) / ball.SteerDistMaxVel, -1, 1) : 0.f;
    float a = s * ball.FallSteerMod;
    // Beyond the limit the ball is put back on the edge, loses its outward speed and can only be
    // accelerated inward.
    if (p.x < -lim) {
        if (v.x < 0) v.x = 0;
        p.x = -lim;
        a = std::max(a, 0.f);
    } else if (p.x > lim) {
        if (v.x > 0) v.x = 0;
        p.x = lim;
        a = std::min(a, 0.f);
    }
    // The cap shrinks with the distance as well, so existing sideways speed is cut too; exactly
    // over the column it is 0 and the ball falls straight.
    float vmax = std::fabs(s) * ball.BoostXLimitVel;
    v.x = clampf(v.x + a * kDt, -vmax, vmax);
}

}  // namespace

// Steps the shot frame by frame until it meets something, falls too far or runs out of frames.
// Zones are tested before finishes and finishes before solids, so a catch wins when one step
// touches several. With `steerTo` the ball steers towards that barrel's column once past the apex.
AutoPlayer::Flight AutoPlayer::PredictShot(const Barrel& from, const CharacterBall& ball,
                                           const Barrel* steerTo) const {
    const Field field = fieldOf(world_, ball);
    const float r = ballRadius(ball);
    const Vec2 g = ballGravity(world_, ball);
    const Vec2 start = from.gameObject().position().xy();
    Vec2 p = start;
    // The shooting force is used directly as the starting speed, along the barrel's up direction.
    Vec2 v = from.gameObject().up() * from.m_shootingForce;

    // Zones the ball already touches are never entered.
    std::vector<const Zone*> zones;
    // Only barrels above the start count as landings. The flight passes through the zones of the
    // firing barrel and of those level with it or lower.
    for (const Zone& z : field.zones)
        if (z.barrel != &from && z.barrel->gameObject().position().y > start.y &&
            z.shape.distance(p) >= r)
            zones.push_back(&z);

    Flight f;
    bool pastApex = false;
    for (int k = 1; k <= kMaxFlightFrames; ++k) {
        // The physics step.
        const bool steerNow = pastApex && steerTo;
        // Velocity first, then position with the new velocity; swapping the two would shift the
        // whole predicted path.
        v += g * kDt;
        p += v * kDt;
        // A zone entered in this step reports it at the start of the next one.
        f.frames = k + 1;
        for (const Zone* z : zones)
            if (z->shape.distance(p) < r + skinOf(z->shape)) {
                f.hit = z->barrel;
                return f;
            }
        for (const Shape& s : field.finishes)
            if (s.distance(p) < r + skinOf(s)) {
                f.finish = true;
                return f;
            }
        for (const Shape& s : field.solids)
            if (s.distance(p) < r + kSolidMargin) {
                f.blocked = true;
                return f;
            }
        // A lost flight returns with no hit, finish or block recorded, as does one that uses up
        // its frames.
        if (p.y < start.y - kFallAway) return f;
        // The ball's frame update: speed limit, steering, then the apex test.
        if (v.length() > ball.TerminalVelocity) v = v.normalized() * ball.TerminalVelocity;
        if (steerNow) steerStep(ball, steerTo->gameObject().position().x, p, v);
        if (v.y <= 0) pastApex = true;
    }
    return f;
}

// Tries the plain shot first, then up to four steered ones. Each prediction collects the colliders
// of the whole world again, so the cut to four bounds the cost of a call.
bool AutoPlayer::BestShot(const Barrel& from, const CharacterBall& ball,
                          const Barrel*& target) const {
    target = nullptr;
    if (Flight f = PredictShot(from, ball); f.good()) {
        target = f.hit;
        return true;
    }
    // With steering: the nearest barrels above first.
    const Vec2 at = from.gameObject().position().xy();
    std::vector<const Barrel*> above;
    for (const Barrel* b : liveBarrels(world_))
        if (b != &from && b->gameObject().position().y > at.y) above.push_back(b);
    std::sort(above.begin(), above.end(), [&](const Barrel* a, const Barrel* b) {
        return Vec2::distance(a->gameObject().position().xy(), at) <
               Vec2::distance(b->gameObject().position().xy(), at);
    });
    if (above.size() > 4) above.resize(4);
    for (const Barrel* b : above)
        if (Flight f = PredictShot(from, ball, b); f.hit == b) {
            target = b;
            return true;
        }
    return false;
}

// The tests run from the surest reason to fire to the weakest. A barrel that only fires by itself
// is never pressed, and one with a fixed target is fired without any prediction.
bool AutoPlayer::ShouldFire(Barrel& held, const CharacterBall& ball) {
    if (held.m_autoFireOnly) return false;
    if (held.m_barrelTarget && held.m_shootingForce > 0)
        if (Barrel* next = held.m_barrelTarget->GetComponentInChildren<Barrel>()) {
            aimed_ = next;
            return true;
        }
    if (const Barrel* b = nullptr; BestShot(held, ball, b)) {
        aimed_ = const_cast<Barrel*>(b);
        return true;
    }
    // No landing was found, but this barrel also fires by itself, so the shot is left to it.
    if (held.m_autoFire) return false;
    // Firing without a known landing is the last resort: just before the barrel drops the ball, or
    // after kGiveUpFrames counted frames of holding it.
    if (held.m_dropsPlayer && held.m_dropTimer < kDropMargin) return true;
    return heldFrames_ >= kGiveUpFrames;
}

const Barrel* AutoPlayer::SteerTarget(const CharacterBall& ball) const {
    const float y = ball.gameObject().position().y;
    // The aimed barrel is used only once the ball is above it, since steering serves the fall.
    // Until then, or if it is no longer usable, the search below decides.
    if (const Barrel* a = aimed_.get(); usable(a) && a->gameObject().position().y < y) return a;
    // The highest barrel below the ball: the first one it can fall into.
    const Barrel* best = nullptr;
    for (const Barrel* b : liveBarrels(world_)) {
        float by = b->gameObject().position().y;
        // With barrels at heights 3 and 7 and the ball at 10, this picks 7. None below gives null.
        if (by < y && (!best || by > best->gameObject().position().y)) best = b;
    }
    return best;
}

// Tells whether the ball touches a widened catch zone now or within the next three steps.
// NextEvents then holds back a new steering press, because a press that arrives once the ball is
// caught would fire the barrel. Without a body nothing can be predicted, so the answer is the
// cautious true.
bool AutoPlayer::ZoneAhead(const CharacterBall& ball) const {
    if (!ball.m_body) return true;
    const float r = ballRadius(ball) + kAheadMargin;
    const Vec2 g = ballGravity(world_, ball);
    std::vector<Shape> zones;
    for (const Zone& z : fieldOf(world_, ball).zones) zones.push_back(z.shape);
    Vec2 p = ball.m_body->position();
    Vec2 v = ball.m_body->velocity;
    for (int k = 0; k <= 3; ++k) {
        for (const Shape& s : zones)
            if (s.distance(p) < r) return true;
        v += g * kDt;
        p += v * kDt;
    }
    return false;
}

float AutoPlayer::ScreenXForColumn(float x, const CharacterBall& ball) const {
    const Camera* cam = Camera::main(world_);
    const float w =
        cam ? static_cast<float>(cam->pixelWidth()) : static_cast<float>(world_.screenWidth);
    // Maps the columns from -BoostXLimit to BoostXLimit onto the full screen width. With limit 4
    // and width 1080, column 2 gives 0.5 and so pixel 810; a limit of 0 gives the middle.
    const float u = ball.BoostXLimit > 0 ? clampf(x / ball.BoostXLimit, -1, 1) : 0.f;
    return w * 0.5f * (1 + u);
}

void AutoPlayer::Press(std::vector<InputEvent>& out, Vec2 pos) {
    InputEvent e;
    e.type = InputEvent::Type::PointerDown;
    e.pos = pos;
    out.push_back(e);
    pointerDown_ = true;
    pointerPos_ = pos;
}

void AutoPlayer::Release(std::vector<InputEvent>& out) {
    // Does nothing while the pointer is up, so callers need not check first.
    if (!pointerDown_) return;
    InputEvent e;
    e.type = InputEvent::Type::PointerUp;
    e.pos = pointerPos_;
    out.push_back(e);
    pointerDown_ = false;
    steering_ = false;
}

std::vector<InputEvent> AutoPlayer::NextEvents() {
    std::vector<InputEvent> out;
    const CharacterBall* ball = CharacterBall::InstanceIn(world_);
    // With no ball in play the pointer is let go and the plan forgotten, so nothing carries over
    // into the next run.
    if (!ball || ball->IsDead() || ball->IsFinished() || ball->IntroSequenceActive()) {
        Release(out);
        held_.reset();
        aimed_.reset();
        return out;
    }

    if (Barrel* held = ball->CaughtBarrel()) {
        // A steering hold or an earlier tap may still be down. It is released alone in this call,
        // so that the press comes in a later one.
        if (pointerDown_) {
            Release(out);  // the next press fires
            return out;
        }
        if (held != held_.get()) {
            held_ = held;
            heldFrames_ = 0;
            aimed_.reset();
        }
        // Calls while the ball is still being drawn in are not counted as holding time.
        if (held->m_lerping) return out;
        // Counts before comparing, so the call that reaches kReactionFrames is the first that may
        // fire.
        if (++heldFrames_ < kReactionFrames) return out;
        if (ShouldFire(*held, *ball)) {
            const float h = static_cast<float>(world_.screenHeight);
            Press(out, {ScreenXForColumn(0, *ball), h * 0.25f});
            ++taps_;
        }
        return out;
    }

    // In flight. A shot the barrel took by itself gets its target now.
    if (Barrel* last = held_.get()) {
        if (const Barrel* b = nullptr; !aimed_ && BestShot(*last, *ball, b))
            aimed_ = const_cast<Barrel*>(b);
        held_.reset();
    }
    // steering_ tells the two kinds of press apart: without it the pointer is still down from
    // firing and has to come up before a steering press can start.
    if (pointerDown_ && !steering_) {
        Release(out);  // the tap that fired
        return out;
    }
    if (ball->m_canPlayApex || ball->m_lerpingBarrel || !ball->m_body ||
        ball->m_body->isKinematic())
        return out;

    const Barrel* target = SteerTarget(*ball);
    if (!target) {
        Release(out);
        return out;
    }
    const Vec2 pos{ScreenXForColumn(target->gameObject().position().x, *ball),
                   static_cast<float>(world_.screenHeight) * 0.25f};
    if (!pointerDown_) {
        // Guards only the start of a hold; one already running goes on through a zone and is
        // released after the catch.
        if (ZoneAhead(*ball)) return out;
        Press(out, pos);
        steering_ = true;
    } else if (std::fabs(pos.x - pointerPos_.x) > 0.5f) {
        InputEvent e;
        e.type = InputEvent::Type::PointerMove;
        e.pos = pos;
        out.push_back(e);
        pointerPos_ = pos;
    }
    return out;
}

}  // namespace cc
