#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autoplay/FlightField.h"
#include "gameplay/AutoAimBarrel.h"
#include "gameplay/Barrel.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc {

namespace {

using Shape = FlightField::Shape;
using Item = FlightField::Item;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSkin = 0.01f;         // the physics' polygon skin: boxes touch this much early
constexpr float kSolidMargin = 0.02f;  // a solid counts as touched this much early
constexpr float kAheadMargin = 0.3f;   // catch zones grow by this for the no-press test
constexpr float kFallAway = 15;        // a flight this far below its start is lost
constexpr float kDefaultBallRadius = 0.3f;
// A moving hazard is given this much more room: its forecast runs at today's world rate.
constexpr float kHazardMargin = 0.15f;
constexpr float kAimedAbove = 0.8f;   // the aimed barrel may be this far above a falling ball
constexpr int kMaxLeadFrames = 120;   // how far ahead a steering column is looked for
constexpr int kDetourCandidates = 3;  // pickups tried for a detour, nearest first
constexpr int kConfirmFrames = 4;     // a steered flight that gets there is checked this often
constexpr std::size_t kRescueCandidates = 8;  // tried for a flight that misses, highest first
constexpr float kDetourReach = 3.5f;          // sideways reach of a detour
constexpr float kDetourPassed = 0.5f;         // a pickup this far above the ball has been missed
constexpr float kPressGrace = 5 * kDt;  // no catch for this long: a press cannot become a shot

float skinOf(const Shape& s) {
    return s.circle ? 0.f : kSkin;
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
void steerStep(const CharacterBall& ball, float targetX, bool boosting, Vec2& p, Vec2& v) {
    const float lim = ball.BoostXLimit;
    targetX = clampf(targetX, -lim, lim);
    float s =
        ball.SteerDistMaxVel > 0 ? clampf((targetX - p.x) / ball.SteerDistMaxVel, -1, 1) : 0.f;
    float a = s * (boosting ? ball.BoostSteerMod : ball.FallSteerMod);
    if (p.x < -lim) {
        if (v.x < 0) v.x = 0;
        p.x = -lim;
        a = std::max(a, 0.f);
    } else if (p.x > lim) {
        if (v.x > 0) v.x = 0;
        p.x = lim;
        a = std::min(a, 0.f);
    }
    float vmax = std::fabs(s) * ball.BoostXLimitVel;
    v.x = clampf(v.x + a * kDt, -vmax, vmax);
}

// An auto-aim barrel still on its balloon turns to the nearest barrel above it and stays where it
// caught the ball. A catch there passes the ball back and forth when that barrel is the one that
// fired, or when it overlaps another barrel (each shot from one is caught by the other at once).
bool loopsBack(const World& world, FlightField& field, const Barrel* hit, const Barrel* from,
               const Shape& hitZone, int frame, float r) {
    const auto* aim = dynamic_cast<const AutoAimBarrel*>(hit);
    if (!aim || !from || !aim->m_balloonParent) return false;
    const auto* bm = BarrelManager::InstanceIn(world);
    if (bm && bm->GetClosestNextBarrel(hit) == from) return true;
    PoseForecast& ahead = field.forecast();
    const Vec2 at = ahead.Position(hit->gameObject(), frame);
    for (const Item& z : field.zones) {
        if (z.barrel == hit) continue;
        if (hitZone.Distance(ahead.Position(z.barrel->gameObject(), frame)) < r ||
            field.ShapeAt(z, frame).Distance(at) < r)
            return true;
    }
    return false;
}

const Item* pickupItem(const FlightField& field, const Collectible* c) {
    if (!c) return nullptr;
    for (const Item& it : field.pickups)
        if (it.pickup == c) return &it;
    return nullptr;
}

}  // namespace

// Where a predicted flight starts: the ball's state `frame0` frames from now; a flight in frame
// k after that meets the field as the movers will have left it frame0 + k frames from now.
struct AutoPlayer::Launch {
    Vec2 p, v;
    int frame0 = 0;
    bool pastApex = false;
    const Barrel* from = nullptr;  // the firing barrel: its own zone is never entered
    float minY = -std::numeric_limits<float>::infinity();  // only barrels above this catch
    const Barrel* steerTo = nullptr;
    const Collectible* via = nullptr;
    bool pressed = false;  // the steering pointer is down already
    // A boost under way: seconds of it left and its climbing speed; then the seconds after it in
    // which no barrel catches (the grace); whether the ball may be steered already although it
    // has not passed the top of its arc (from the boost until the next catch); whether the
    // ball's collider passes through solids (from the boost until the top of the arc).
    float boostLeft = 0;
    float boostSpeed = 0;
    float grace = 0;
    bool boostSteer = false;
    bool ghost = false;
};

AutoPlayer::AutoPlayer(World& world) : world_(world) {}
AutoPlayer::~AutoPlayer() = default;

FlightField& AutoPlayer::Field(const CharacterBall& ball) const {
    const int frame = world_.time().frameCount;
    if (!field_) {
        field_ = std::make_unique<FlightField>(world_, ball);
    } else if (fieldFrame_ != frame || fieldBall_ != &ball) {
        field_->Refresh(ball);
    }
    fieldFrame_ = frame;
    fieldBall_ = &ball;
    return *field_;
}

float AutoPlayer::SteerColumn(const CharacterBall& ball, const GameObject& goal, Vec2 p, Vec2 v,
                              int frame, float boostLeft, float boostSpeed) const {
    PoseForecast& ahead = Field(ball).forecast();
    if (!ahead.Moves(goal)) return goal.position().x;
    // Frames until the ball has fallen to the goal's height (after the rest of a boost).
    const float g = -ballGravity(world_, ball).y;
    float t0 = 0;
    if (boostLeft > 0) {
        t0 = boostLeft;
        p.y += boostSpeed * boostLeft;
        v.y = boostSpeed;
    }
    const float dy = p.y - ahead.Position(goal, frame).y;
    int lead = 0;
    if (dy > 0 && g > 0) {
        const float t = t0 + (v.y + std::sqrt(v.y * v.y + 2 * g * dy)) / g;
        lead = std::clamp(static_cast<int>(std::lround(t / kDt)), 0, kMaxLeadFrames);
    }
    return ahead.Position(goal, frame + lead).x;
}

AutoPlayer::Flight AutoPlayer::Fly(const CharacterBall& ball, const Launch& s) const {
    FlightField& field = Field(ball);
    const float r = ballRadius(ball);
    const Vec2 g = ballGravity(world_, ball);

    // A zone catches the ball when the ball enters it while it can be caught. The zones it is
    // in at the start were entered already (a shot must leave the zones it was fired in before
    // they catch it), and so were the ones it passes through while a boost keeps it from being
    // caught: those catch only after it has left them and come back.
    struct Zone {
        const Item* item;
        bool inside;
    };
    std::vector<Zone> zones;
    zones.reserve(field.zones.size());
    Flight f;
    for (const Item& z : field.zones) {
        if (z.barrel == s.from) continue;
        zones.push_back({&z, field.ShapeAt(z, s.frame0).Distance(s.p) < r});
    }
    const Item* via = pickupItem(field, s.via);

    Vec2 p = s.p;
    Vec2 v = s.v;
    bool pastApex = s.pastApex;
    bool detour = via != nullptr;  // still on the way to the pickup
    int collectedAt = 0;
    bool pressed = s.pressed;
    float boostLeft = s.boostLeft;
    float grace = s.grace;
    bool boostSteer = s.boostSteer;
    bool ghost = s.ghost;
    const int maxFrames = kMaxFlightFrames + static_cast<int>(std::ceil(boostLeft / kDt));
    for (int k = 1; k <= maxFrames; ++k) {
        const int frame = s.frame0 + k;
        const bool catchable = boostLeft <= 0 && grace <= 0;
        // The physics step.
        v += g * kDt;
        p += v * kDt;
        // A zone entered in this step reports it at the start of the next one.
        f.frames = k + 1;
        for (Zone& z : zones) {
            // A still zone far from the ball is not looked at closely.
            const bool far = FlightField::Far(*z.item, p, r + kSkin);
            const Shape zs = far ? z.item->now : field.ShapeAt(*z.item, frame);
            const bool touching = !far && zs.Distance(p) < r + skinOf(zs);
            if (!touching || z.inside) {
                z.inside = touching;
                continue;
            }
            z.inside = true;
            if (!catchable) continue;
            const Barrel* barrel = z.item->barrel;
            if (barrel->gameObject().position().y <= s.minY ||
                loopsBack(world_, field, barrel, s.from, zs, frame, r))
                f.blocked = true;  // back down, or into a loop
            else
                f.hit = barrel;
            return f;
        }
        for (const Item& fin : field.finishes) {
            if (FlightField::Far(fin, p, r + kSkin)) continue;
            const Shape fs = field.ShapeAt(fin, frame);
            if (fs.Distance(p) < r + skinOf(fs)) {
                f.finish = true;
                return f;
            }
        }
        // The pickup reports its collection a step later, and the player sees it a frame after
        // that: it keeps steering to it until then.
        if (f.collected && k > collectedAt + 1) detour = false;
        if (detour && !f.collected) {
            const Shape ps = field.ShapeAt(*via, frame);
            if (ps.Distance(p) < r + skinOf(ps)) {
                f.collected = true;
                collectedAt = k;
            } else if (pastApex && p.y < ps.center.y - kDetourPassed - r) {
                detour = false;  // passed it by
            }
        }
        if (!ghost) {
            // Any solid touched blocks the flight, whichever it is.
            field.ForSolidsNear(p, r + kSolidMargin, [&](const Item& so) {
                if (!field.ActiveAt(so, frame)) return true;
                const float room = r + kSolidMargin + (so.deadly && so.moves ? kHazardMargin : 0);
                f.blocked = field.ShapeAt(so, frame).Distance(p) < room;
                return !f.blocked;
            });
            if (f.blocked) return f;
        }
        if (p.y < s.p.y - kFallAway) return f;
        // The ball's frame update: grace, speed limit, boost, steering, then the apex test.
        if (grace > 0) grace -= kDt;
        if (v.length() > ball.TerminalVelocity) v = v.normalized() * ball.TerminalVelocity;
        if (boostLeft > 0) {
            boostLeft -= kDt;
            grace = ball.BoostGraceTime;
            boostSteer = true;
            v.y = s.boostSpeed;
        }
        const bool boosting = boostLeft > 0;
        const bool steerNow = (pastApex || boosting || boostSteer) && s.steerTo;
        // The player presses to steer only once no catch zone is close ahead.
        if (steerNow && !pressed) pressed = grace > kPressGrace || !ZoneNear(field, p, v, frame, r);
        if (steerNow && pressed) {
            const GameObject& goal = detour ? via->collider->gameObject() : s.steerTo->gameObject();
            const float column = SteerColumn(ball, goal, p, v, frame, boostLeft, s.boostSpeed);
            steerStep(ball, column, boosting, p, v);
        }
        if (!pastApex && v.y <= 0) {
            pastApex = true;
            ghost = false;
        }
    }
    return f;
}

AutoPlayer::Flight AutoPlayer::PredictShot(const Barrel& from, const CharacterBall& ball,
                                           const Barrel* steerTo, int delay) const {
    // The tap lands in the frame after it is given: the barrel has moved on by then.
    const Affine2 m = Field(ball).forecast().Matrix(from.gameObject(), delay + 1);
    Launch s;
    s.p = m.point({0, 0});
    s.v = m.vector({0, 1}).normalized() * from.m_shootingForce;
    s.frame0 = delay + 1;
    s.from = &from;
    s.minY = from.gameObject().position().y;
    s.steerTo = steerTo;
    return Fly(ball, s);
}

AutoPlayer::Flight AutoPlayer::PredictFlight(const CharacterBall& ball, const Barrel* steerTo,
                                             const Collectible* via) const {
    if (!ball.m_body) return {};
    Launch s;
    s.p = ball.m_body->position();
    s.v = ball.m_body->velocity;
    s.pastApex = !ball.m_canPlayApex;
    s.steerTo = steerTo;
    s.via = via;
    s.pressed = pointerDown_ && steering_;
    s.boostLeft = ball.m_boostDuration;
    s.boostSpeed = ball.m_boostSpeed;
    s.grace = ball.m_boostGraceTimer;
    s.boostSteer = ball.m_boostInvincibility;
    s.ghost = ball.m_collider && ball.m_collider->isTrigger;
    return Fly(ball, s);
}

bool AutoPlayer::BestShot(const Barrel& from, const CharacterBall& ball, const Barrel*& target,
                          int delay) const {
    target = nullptr;
    if (Flight f = PredictShot(from, ball, nullptr, delay); f.good()) {
        target = f.hit;
        return true;
    }
    // With steering: the nearest barrels above first.
    const Vec2 at = from.gameObject().position().xy();
    std::vector<const Barrel*> above;
    for (const Barrel* b : FlightField::LiveBarrels(world_))
        if (b != &from && b->gameObject().position().y > at.y) above.push_back(b);
    std::sort(above.begin(), above.end(), [&](const Barrel* a, const Barrel* b) {
        return Vec2::distance(a->gameObject().position().xy(), at) <
               Vec2::distance(b->gameObject().position().xy(), at);
    });
    if (above.size() > 4) above.resize(4);
    for (const Barrel* b : above)
        if (Flight f = PredictShot(from, ball, b, delay); f.hit == b) {
            target = b;
            return true;
        }
    return false;
}

int AutoPlayer::GoodTapsAhead(const Barrel& from, const CharacterBall& ball, const Barrel* target,
                              bool steered) const {
    int n = 0;
    for (int d = 1; d <= kWindowFrames; ++d) {
        const Flight f = PredictShot(from, ball, steered ? target : nullptr, d);
        if (!f.good() || f.hit != target) break;
        ++n;
    }
    return n;
}

bool AutoPlayer::ShouldFire(Barrel& held, const CharacterBall& ball) {
    if (held.m_autoFireOnly) return false;
    if (held.m_barrelTarget && held.m_shootingForce > 0)
        if (Barrel* next = held.m_barrelTarget->GetComponentInChildren<Barrel>()) {
            aimed_ = next;
            return true;
        }
    // Nothing moves and there was no shot: nothing to look at again for a while.
    if (heldFrames_ < nextLook_) return OwnTimeUp(held);
    if (const Barrel* b = nullptr; BestShot(held, ball, b)) {
        PoseForecast& ahead = Field(ball).forecast();
        const bool moving = ahead.Moves(held.gameObject()) || (b && ahead.Moves(b->gameObject()));
        bool fire = !moving;
        if (moving) {
            // Taps that reach the barrel come in a window: tap in its middle. The window is
            // measured at its first frame.
            if (goodTarget_.get() != b) goodRun_ = 0;
            goodTarget_ = const_cast<Barrel*>(b);
            if (goodRun_ == 0) {
                const bool steered = !PredictShot(held, ball).good();
                windowWait_ = (GoodTapsAhead(held, ball, b, steered) + 1) / 2;
            }
            const int after = windowWait_ - goodRun_;
            // Frames until the barrel fires or drops the ball by itself.
            int own = std::numeric_limits<int>::max();
            const float step = kDt * world_.deltaScale * held.LocalDtFactor();
            if (step > 0) {
                if (held.m_dropsPlayer)
                    own = static_cast<int>((held.m_dropTimer - kDropMargin) / step);
                else if (held.m_autoFire)
                    own = static_cast<int>(held.m_autoFireTimer / step);
            }
            fire = after <= 0 || own <= after + 2;
            ++goodRun_;
        }
        if (fire) {
            aimed_ = const_cast<Barrel*>(b);
            return true;
        }
        return false;
    }
    goodRun_ = 0;
    goodTarget_.reset();
    if (StillScene(held, ball)) nextLook_ = heldFrames_ + kRelookFrames;
    return OwnTimeUp(held);
}

bool AutoPlayer::OwnTimeUp(const Barrel& held) const {
    if (held.m_autoFire) return false;
    if (held.m_dropsPlayer && held.m_dropTimer < kDropMargin) return true;
    return heldFrames_ >= kGiveUpFrames;
}

bool AutoPlayer::StillScene(const Barrel& held, const CharacterBall& ball) const {
    FlightField& field = Field(ball);
    if (field.forecast().Moves(held.gameObject())) return false;
    for (const auto* items : {&field.zones, &field.finishes, &field.solids})
        for (const Item& it : *items)
            if (it.moves || it.switcher) return false;
    return true;
}

const Barrel* AutoPlayer::SteerTarget(const CharacterBall& ball) const {
    const float y = ball.gameObject().position().y;
    // The barrel the shot was aimed at, also when the top of the arc has not quite cleared it:
    // the ball can still drop into its catch zone from the side.
    if (const Barrel* a = aimed_.get();
        FlightField::Usable(a) && a->gameObject().position().y < y + kAimedAbove)
        return a;
    // The highest barrel below the ball: the first one it can fall into.
    const Barrel* best = nullptr;
    for (const Barrel* b : FlightField::LiveBarrels(world_)) {
        float by = b->gameObject().position().y;
        if (by < y && (!best || by > best->gameObject().position().y)) best = b;
    }
    return best;
}

const Barrel* AutoPlayer::ReachableTarget(const CharacterBall& ball, const Barrel* preferred) {
    // The barrel picked earlier or the one preferred, while the flight steered to it gets there.
    if (const Barrel* t = rescue_.get(); FlightField::Usable(t)) preferred = t;
    // The ball follows the steered flight as predicted: a confirmed pick is looked at again
    // only every few frames.
    const int now = world_.time().frameCount;
    if (preferred && preferred == confirmed_.get() && now < nextConfirm_) return preferred;
    const Barrel* caughtBy = nullptr;
    if (preferred) {
        const Flight f = PredictFlight(ball, preferred);
        if (f.finish || f.hit == preferred) {
            confirmed_ = const_cast<Barrel*>(preferred);
            nextConfirm_ = now + kConfirmFrames;
            return preferred;
        }
        caughtBy = f.hit;
    }
    confirmed_.reset();
    // Else the barrel that flight falls into instead, then the highest barrels that the top of
    // the arc clears, each with the flight steered to it.
    const Vec2 p = ball.m_body->position();
    Vec2 v = ball.m_body->velocity;
    float top = p.y;
    if (ball.IsBoosting()) {
        top += ball.m_boostSpeed * ball.m_boostDuration;
        v.y = ball.m_boostSpeed;
    }
    const float g = -ballGravity(world_, ball).y;
    if (g > 0 && v.y > 0) top += v.y * v.y / (2 * g);
    std::vector<const Barrel*> tries;
    for (const Barrel* b : FlightField::LiveBarrels(world_)) {
        const float y = b->gameObject().position().y;
        if (b != preferred && b != caughtBy && y < top + kAimedAbove && y > p.y - kFallAway)
            tries.push_back(b);
    }
    std::sort(tries.begin(), tries.end(), [](const Barrel* a, const Barrel* b) {
        return a->gameObject().position().y > b->gameObject().position().y;
    });
    if (tries.size() > kRescueCandidates) tries.resize(kRescueCandidates);
    if (caughtBy) tries.insert(tries.begin(), caughtBy);
    for (const Barrel* b : tries)
        if (PredictFlight(ball, b).hit == b) {
            rescue_ = const_cast<Barrel*>(b);
            confirmed_ = rescue_;
            nextConfirm_ = now + kConfirmFrames;
            return b;
        }
    // None gets there for sure: keep to the one preferred, else the highest below the top.
    if (preferred) return preferred;
    return tries.empty() ? SteerTarget(ball) : tries.front();
}

const Collectible* AutoPlayer::Detour(const CharacterBall& ball, const Barrel* target) {
    FlightField& field = Field(ball);
    if (const Collectible* c = via_.get()) {
        if (pickupItem(field, c)) {
            const Flight f = PredictFlight(ball, target, c);
            if (f.hit == target && f.collected) return c;
        }
        via_.reset();
        return nullptr;
    }
    if (field.pickups.empty() || !ball.m_body) return nullptr;
    const Vec2 at = ball.m_body->position();
    const float floor = target->gameObject().position().y;
    std::vector<const Item*> near;
    for (const Item& it : field.pickups) {
        const Vec2 c = it.now.center;
        if (c.y < floor || c.y > at.y + kDetourPassed || std::fabs(c.x - at.x) > kDetourReach)
            continue;
        near.push_back(&it);
    }
    if (near.empty()) return nullptr;
    // Only a flight that reaches its barrel anyway takes a detour.
    if (PredictFlight(ball, target).hit != target) return nullptr;
    std::sort(near.begin(), near.end(), [&](const Item* a, const Item* b) {
        return Vec2::distance(a->now.center, at) < Vec2::distance(b->now.center, at);
    });
    if (near.size() > kDetourCandidates) near.resize(kDetourCandidates);
    for (const Item* it : near) {
        const Flight f = PredictFlight(ball, target, it->pickup);
        if (f.hit == target && f.collected) {
            via_ = const_cast<Collectible*>(it->pickup);
            ++detours_;
            return it->pickup;
        }
    }
    return nullptr;
}

bool AutoPlayer::ZoneNear(FlightField& field, Vec2 p, Vec2 v, int frame, float r) const {
    const Vec2 g = field.gravity();
    for (int k = 0; k <= 3; ++k) {
        for (const Item& z : field.zones)
            if (!FlightField::Far(z, p, r + kAheadMargin) &&
                field.ShapeAt(z, frame + k).Distance(p) < r + kAheadMargin)
                return true;
        v += g * kDt;
        p += v * kDt;
    }
    return false;
}

bool AutoPlayer::ZoneAhead(const CharacterBall& ball) const {
    if (!ball.m_body) return true;
    return ZoneNear(Field(ball), ball.m_body->position(), ball.m_body->velocity, 0,
                    ballRadius(ball));
}

float AutoPlayer::ScreenXForColumn(float x, const CharacterBall& ball) const {
    const Camera* cam = Camera::main(world_);
    const float w =
        cam ? static_cast<float>(cam->pixelWidth()) : static_cast<float>(world_.screenWidth);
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
    if (!pointerDown_) return;
    InputEvent e;
    e.type = InputEvent::Type::PointerUp;
    e.pos = pointerPos_;
    out.push_back(e);
    pointerDown_ = false;
    steering_ = false;
}

void AutoPlayer::PressMenuButton(std::vector<InputEvent>& out) {
    // The menu convention: on the active menu, the active, interactable button tagged
    // "AutoPlayPress" (results: retry or next) is pressed at its centre, released next frame.
    const MenuManager* menus = MenuManager::InstanceIn(world_);
    const GameMenu* menu = menus ? menus->GetActiveMenu() : nullptr;
    if (!menu || !menu->m_canClose) return;
    for (UiButton* b : menu->gameObject().GetComponentsInChildren<UiButton>(false)) {
        if (!b->interactable || !b->isActiveAndEnabled() ||
            b->gameObject().tag() != "AutoPlayPress")
            continue;
        const UiRect* r = b->gameObject().GetComponent<UiRect>();
        if (!r) continue;
        Press(out, r->screenBounds().centre());
        return;
    }
}

std::vector<InputEvent> AutoPlayer::NextEvents() {
    std::vector<InputEvent> out;
    // A menu on the stack (the stack is empty during play): only its button is pressed.
    if (const MenuManager* menus = MenuManager::InstanceIn(world_);
        menus && menus->GetActiveMenuCount() > 0) {
        const bool wasDown = pointerDown_;
        Release(out);
        if (!wasDown && pressesMenus_) PressMenuButton(out);
        return out;
    }
    const CharacterBall* ball = CharacterBall::InstanceIn(world_);
    if (!ball || ball->IsDead() || ball->IsFinished() || ball->IntroSequenceActive()) {
        Release(out);
        held_.reset();
        aimed_.reset();
        via_.reset();
        rescue_.reset();
        confirmed_.reset();
        return out;
    }

    if (Barrel* held = ball->CaughtBarrel()) {
        if (pointerDown_) {
            Release(out);  // the next press fires
            return out;
        }
        if (held != held_.get()) {
            held_ = held;
            heldFrames_ = 0;
            aimed_.reset();
            via_.reset();
            rescue_.reset();
            confirmed_.reset();
            goodRun_ = 0;
            goodTarget_.reset();
            nextLook_ = 0;
        }
        if (held->m_lerping) return out;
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
    if (pointerDown_ && !steering_) {
        Release(out);  // the tap that fired
        return out;
    }
    // The ball takes steering once past the top of its arc, and from a boost on until the next
    // catch.
    const bool boosted = ball->IsBoosting() || ball->m_boostInvincibility;
    if ((ball->m_canPlayApex && !boosted) || ball->m_lerpingBarrel || !ball->m_body ||
        ball->m_body->isKinematic())
        return out;

    // After a boost the barrel the shot was aimed at is out of reach: it picks one anew.
    const Barrel* target = ReachableTarget(*ball, boosted ? nullptr : SteerTarget(*ball));
    if (!target) {
        Release(out);
        return out;
    }
    const Collectible* via = Detour(*ball, target);
    const GameObject& goal = via ? via->gameObject() : target->gameObject();
    const float column = SteerColumn(*ball, goal, ball->m_body->position(), ball->m_body->velocity,
                                     0, ball->m_boostDuration, ball->m_boostSpeed);
    const Vec2 pos{ScreenXForColumn(column, *ball),
                   static_cast<float>(world_.screenHeight) * 0.25f};
    if (!pointerDown_) {
        // No press while a catch may be near: unless the boost keeps barrels from catching.
        const bool catchSoon = !ball->IsBoosting() && ball->m_boostGraceTimer <= kPressGrace;
        if (catchSoon && ZoneAhead(*ball)) return out;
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
