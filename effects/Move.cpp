/*
 * Eases an object around a ring of waypoints. Start aims at waypoint 0; each Update reads the
 * position in the chosen space, lets Target select the next waypoint when the current one is close
 * enough, then steps position and angles by the same share. Without points Update returns at once,
 * so orients alone turn nothing.
 */
#include "effects/Move.h"

#include <cmath>

#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(Move)

void Move::Fields(FieldList<Move>& f) {
    f.add("points", &Move::points)
        .add("orients", &Move::orients)
        .add("accuracy", &Move::accuracy)
        .add("currentPosiition", &Move::currentPosiition)
        .add("targetPos", &Move::targetPos)
        .add("targetOr", &Move::targetOr)
        .add("indexp", &Move::indexp)
        .add("indexo", &Move::indexo)
        .add("useLocalSpace", &Move::useLocalSpace);
}

namespace {
constexpr float kApproach = 0.01f;  // share of the gap closed each frame

// The shorter way round from a to b, by t.
float LerpAngle(float a, float b, float t) {
    // From 350 to 10 the raw difference is -340, which becomes 20, so the turn goes forwards
    // through 360 instead of almost all the way back.
    float d = std::fmod(b - a, 360.f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a + d * t;
}
}  // namespace

void Move::Target(int index) {
    indexp = index;
    indexo = index;
    // The modulo lets the two lists differ in length: with four points and two orients, waypoint 3
    // uses orients[1]. An empty list leaves its target as it was.
    if (!points.empty()) targetPos = points[static_cast<size_t>(index) % points.size()];
    if (!orients.empty()) targetOr = orients[static_cast<size_t>(index) % orients.size()];
}

void Move::Start() {
    Target(0);
}

void Move::Update() {
    if (points.empty()) return;
    GameObject& o = gameObject();
    currentPosiition = useLocalSpace ? o.localPosition() : o.position();
    const Vec3 gap = targetPos - currentPosiition;
    // The comparison is strict, so an accuracy of 0 never advances. After a switch, the step below
    // already heads for the new target.
    if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < accuracy)
        Target((indexp + 1) % static_cast<int>(points.size()));
    const Vec3 next = currentPosiition + (targetPos - currentPosiition) * kApproach;
    if (useLocalSpace)
        o.setLocalPosition(next);
    else
        o.setPosition(next);
    if (!orients.empty()) {
        const Vec3 e = o.localEulerAngles();
        o.setLocalEulerAngles({LerpAngle(e.x, targetOr.x, kApproach),
                               LerpAngle(e.y, targetOr.y, kApproach),
                               LerpAngle(e.z, targetOr.z, kApproach)});
    }
}

}  // namespace cc
