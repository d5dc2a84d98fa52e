#include "autoplay/PoseForecast.h"

#include <cmath>

#include "gameplay/AutoAimBarrel.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/MovementModifier.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PivotingBarrel.h"
#include "gameplay/RotateIntervalModifier.h"
#include "gameplay/RotationModifier.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

namespace {

constexpr float kBalloonSmoothing = 0.05f;  // the balloon's share of its velocity gap per frame

template <class T>
const T* running(const T* c) {
    return c && c->enabled() ? c : nullptr;
}

// The world angle of a matrix's up axis, as GameObject::rotation() reads it.
float angleOf(const Affine2& m) {
    const Vec2 u = m.vector({0, 1});
    return std::atan2(-u.x, u.y) * kRad2Deg;
}

}  // namespace

PoseForecast::PoseForecast(const World& world)
    : PoseForecast(world, Time::kFrameSeconds * world.time().timeScale) {}

PoseForecast::PoseForecast(const World& world, float frameDt) : world_(world), dt_(frameDt) {}

void PoseForecast::Renew() {
    Renew(Time::kFrameSeconds * world_.time().timeScale);
}

void PoseForecast::Renew(float frameDt) {
    dt_ = frameDt;
    ++round_;
}

PoseForecast::ObjectEntry& PoseForecast::entry(const GameObject& o) {
    ObjectEntry& e = objects_[&o];
    return refreshed(e, o);
}

PoseForecast::ObjectEntry& PoseForecast::refreshed(ObjectEntry& e, const GameObject& o) {
    if (e.partsVersion != world_.structureVersion()) {
        // Found again: the object may be another one at the same address by now.
        e.partsVersion = world_.structureVersion();
        e.parent = o.parent();
        e.parentEntry = e.parent ? &objects_[e.parent] : nullptr;
        e.inverseRound = e.angleRound = e.intervalRound = 0;
        e.parts.moving = o.GetComponent<MovingBarrel>();
        e.parts.pivot = o.GetComponent<PivotingBarrel>();
        e.parts.path = o.GetComponent<MovementModifier>();
        e.parts.spin = o.GetComponent<RotationModifier>();
        e.parts.interval = o.GetComponent<RotateIntervalModifier>();
        e.parts.balloon = o.GetComponent<Balloon>();
        e.parts.barrel = o.GetComponent<Barrel>();
        e.parts.aim = o.GetComponent<AutoAimBarrel>();
        e.round = 0;
    }
    if (e.round != round_) {
        e.round = round_;
        e.moves = -1;
        const MoverParts& p = e.parts;
        Movers m;
        m.moving = running(p.moving);
        m.pivot = running(p.pivot);
        m.path = running(p.path);
        m.spin = running(p.spin);
        m.interval = running(p.interval);
        if (const Balloon* b = running(p.balloon); b && b->CanMove()) m.balloon = b;
        if (const Barrel* b = running(p.barrel); b && b->m_lockAtAngle) m.locked = b;
        if (const AutoAimBarrel* a = running(p.aim); a && a->m_balloonParent)
            m.keepsWorldAngle = true;
        e.movers = m;
    }
    return e;
}

const PoseForecast::Movers& PoseForecast::MoversOf(const GameObject& o) {
    return entry(o).movers;
}

bool PoseForecast::Moves(const GameObject& o) {
    return moves(entry(o));
}

bool PoseForecast::moves(ObjectEntry& e) {
    if (e.moves < 0)
        e.moves =
            e.movers.any() || (e.parent && moves(refreshed(*e.parentEntry, *e.parent))) ? 1 : 0;
    return e.moves != 0;
}

Vec2 PoseForecast::BalloonPosition(const Balloon& b, int frames) const {
    // Its velocity closes a fixed share of the gap to (drift, rise) each frame; the drift and
    // rise are taken as they are now (a redraw to come cannot be known).
    float rise = b.m_floatSpeed;
    if (b.IsPopped())
        rise = b.FallSpeed;
    else if (b.IsCarriedObjectGone())
        rise *= b.FloatModifiedWithoutObj;
    const Vec2 goal{b.m_wind, rise};
    const Vec2 v0 = b.m_velocity.xy();
    const float keep = 1 - kBalloonSmoothing;
    const float n = static_cast<float>(frames);
    const float decay = keep * (1 - std::pow(keep, n)) / kBalloonSmoothing;
    Vec2 p = b.gameObject().position().xy() + (goal * n + (v0 - goal) * decay) * dt_;
    p.x = clampf(p.x, b.XRange.x, b.XRange.y);
    return p;
}

Affine2 PoseForecast::Matrix(const GameObject& o, int frames) {
    if (frames <= 0) return o.worldMatrix();
    return matrix(entry(o), o, frames);
}

Affine2 PoseForecast::Matrix(const GameObject& o, int frames, Hint& hint) {
    if (frames <= 0) return o.worldMatrix();
    if (hint.object_ != &o) {
        hint.object_ = &o;
        hint.entry_ = &objects_[&o];
    }
    return matrix(refreshed(*hint.entry_, o), o, frames);
}

Affine2 PoseForecast::matrix(ObjectEntry& e, const GameObject& o, int frames) {
    if (!moves(e)) return o.worldMatrix();
    const auto k = static_cast<std::size_t>(frames);
    if (k >= e.ahead.size()) e.ahead.resize(k + 32);
    // The slot stays good while the parent's matrices are worked out: they are the parent's
    // entry's, and entries live in a node map.
    MatrixEntry& out = e.ahead[k];
    if (out.round == round_) return out.m;

    // The parent's forecast matrix; its inverse and angle only when a mover needs them, kept for
    // the round when the parent stands still.
    static const Affine2 kNoParent{};
    static const Affine2 kNoParentInverse = kNoParent.inverse();
    const GameObject* po = e.parent;
    ObjectEntry* pe = po ? &refreshed(*e.parentEntry, *po) : nullptr;
    const bool parentMoves = pe && moves(*pe);
    const Affine2 parent = !po           ? kNoParent
                           : parentMoves ? matrix(*pe, *po, frames)
                                         : po->worldMatrix();
    auto toParent = [&]() -> Affine2 {
        if (!po) return kNoParentInverse;
        if (parentMoves) return parent.inverse();
        if (pe->inverseRound != round_) {
            pe->inverseRound = round_;
            pe->inverse = parent.inverse();
        }
        return pe->inverse;
    };
    auto parentAngle = [&]() -> float {
        if (!po) return 0.f;
        if (parentMoves) return angleOf(parent);
        if (pe->angleRound != round_) {
            pe->angleRound = round_;
            pe->angle = angleOf(parent);
        }
        return pe->angle;
    };
    const float parentSign = parent.det() < 0 ? -1.f : 1.f;
    // A world angle as the object's local angle under the forecast parent.
    auto localAngle = [&](float worldAngle) { return parentSign * (worldAngle - parentAngle()); };

    Vec2 pos = o.localPosition().xy();
    float angle = o.localRotation();
    const Movers& m = e.movers;
    if (m.balloon) pos = toParent().point(BalloonPosition(*m.balloon, frames));
    if (m.path) {
        const Vec3 p = m.path->PositionAfter(frames, dt_);
        pos = m.path->IsLocal ? p.xy() : toParent().point(p.xy());
    }
    if (m.moving) pos = toParent().point(m.moving->PositionAfter(frames, dt_).xy());
    if (m.keepsWorldAngle) angle = localAngle(o.rotation());
    if (m.pivot) angle = m.pivot->LocalAngleAfter(frames, dt_);
    // A spin adds its turn to the local angle whatever the parent does meanwhile.
    if (m.spin) angle += parentSign * m.spin->TurnAfter(frames, dt_);
    if (m.interval) {
        RotateIntervalModifier::Run& run = e.interval;
        if (e.intervalRound != round_ || run.frames > frames) {
            e.intervalRound = round_;
            run = m.interval->StartRun(dt_);
        }
        while (run.frames < frames) m.interval->Step(run);
        angle = localAngle(run.rotation.z);
    }
    if (m.locked) angle = localAngle(m.locked->m_lockedAngle);

    if (const auto bits = floatBits(angle); bits != e.trigAngle) {
        e.trigAngle = bits;
        e.cos = std::cos(angle * kDeg2Rad);
        e.sin = std::sin(angle * kDeg2Rad);
    }
    const Vec3 s = o.localScale();
    const Affine2 world = parent * Affine2::trsCosSin(pos, e.cos, e.sin, {s.x, s.y});
    out.round = round_;
    out.m = world;
    return world;
}

}  // namespace cc
