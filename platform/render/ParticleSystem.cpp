/*
 * Simulates and draws a particle effect. Play resets the cycle clock; Update then ages particles,
 * removes the expired, moves the rest and only afterwards emits from the steady rate and the
 * bursts, so a new particle first moves on the next frame. Both sources go through Emit, which
 * enforces the cap, while draw only reads the state that Update left.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/DrawContext.h"

namespace cc {

void ParticleSystem::Fields(FieldList<ParticleSystem>& f) {
    f.add("duration", &ParticleSystem::duration)
        .add("looping", &ParticleSystem::looping)
        .add("playOnAwake", &ParticleSystem::playOnAwake)
        .add("startLifetime", &ParticleSystem::startLifetime)
        .add("startSpeed", &ParticleSystem::startSpeed)
        .add("startSize", &ParticleSystem::startSize)
        .add("startRotation", &ParticleSystem::startRotation)
        .add("startColor", &ParticleSystem::startColor)
        .add("gravityModifier", &ParticleSystem::gravityModifier)
        .add("maxParticles", &ParticleSystem::maxParticles)
        .add("emissionRate", &ParticleSystem::emissionRate)
        .add("bursts", &ParticleSystem::bursts)
        .add("shape", &ParticleSystem::shape)
        .add("shapeRadius", &ParticleSystem::shapeRadius)
        .add("shapeAngle", &ParticleSystem::shapeAngle)
        .add("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart)
        .add("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd)
        .add("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .add("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
        .add("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
        .add("alphaOverLifetime", &ParticleSystem::alphaOverLifetime)
        .add("rotationSpeed", &ParticleSystem::rotationSpeed)
        .add("simulationSpace", &ParticleSystem::simulationSpace)
        .add("sprite", &ParticleSystem::sprite)
        .add("additive", &ParticleSystem::additive);
    addRendererFields(f);
}

// A range with equal ends takes nothing from the shared random source, so turning a fixed value
// into a real range shifts the numbers drawn after it.
float ParticleSystem::sample(FloatRange r) {
    return r.min == r.max ? r.min : world().effectsRandom().range(r.min, r.max);
}

// Ignored while already emitting; otherwise the cycle restarts at zero with every burst due again,
// and live particles stay.
void ParticleSystem::Play() {
    if (emitting_) return;
    time_ = 0;
    emitCarry_ = 0;
    burstDone_.assign(bursts.size(), false);
    playing_ = emitting_ = true;
}

// isPlaying turns false at once here, whereas an effect that ends by itself keeps playing until
// Update has removed its last particle.
void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Reserve() {
    reserveParticles();
}

void ParticleSystem::reserveParticles() {
    // The most particles alive at once: the rate over the longest life (plus a frame and the
    // carried fraction) and every burst of each cycle that a life spans; never above the cap.
    const float life = std::max(startLifetime.min, startLifetime.max);
    double most = std::ceil(std::max(0.f, emissionRate) * (life + 0.1f)) + 2;
    double perCycle = 0;
    for (const ParticleBurst& b : bursts)
        perCycle += std::max(0L, std::lround(std::max(b.count.min, b.count.max)));
    // A life of 3 s over a 2 s loop gives ceil(1.5) + 1 = 3 cycles of bursts; a one-shot effect
    // counts its bursts once.
    const double cycles = looping && duration > 0 ? std::ceil(life / duration) + 1 : 1;
    most += perCycle * cycles;
    particles_.reserve(
        static_cast<size_t>(std::clamp(most, 0.0, double(std::max(0, maxParticles)))));
    burstDone_.reserve(bursts.size());
}

void ParticleSystem::OnEnable() {
    particles_.clear();
    // The flags drop first because Play returns early while emitting_ is set.
    playing_ = emitting_ = false;
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    particles_.clear();
    playing_ = emitting_ = false;
}

// Local particles get the object's matrix at draw time, so they need no move of their own.
void ParticleSystem::Shift(Vec3 delta) {
    if (simulationSpace != SimulationSpace::World) return;
    for (auto& p : particles_) p.pos += delta.xy();
}

// Whatever exceeds the cap on live particles is dropped, not held for later.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) emitOne();
}

void ParticleSystem::emitOne() {
    Random& rnd = world().effectsRandom();
    Vec2 pos, dir;
    if (shape == ParticleShape::Circle) {
        float angle = rnd.range(0.f, 360.f);
        dir = rotateDeg({0, 1}, angle);
        // The square root spreads the starts evenly over the disc's area: a draw of 0.25 lands at
        // half the radius.
        pos = shapeRadius > 0 ? dir * (shapeRadius * std::sqrt(rnd.value01())) : Vec2{};
    } else {
        pos = shapeRadius > 0 ? Vec2{rnd.range(-shapeRadius, shapeRadius), 0} : Vec2{};
        dir = rotateDeg({0, 1}, shapeAngle != 0 ? rnd.range(-shapeAngle, shapeAngle) : 0.f);
    }
    Particle p{};
    float speed = sample(startSpeed);
    if (simulationSpace == SimulationSpace::World) {
        // A world-space particle takes the object's pose once, at birth; normalising the direction
        // keeps the object's scale out of the speed.
        const Affine2& m = gameObject().worldMatrix();
        p.pos = m.point(pos);
        p.vel = m.vector(dir).normalized() * speed;
    } else {
        p.pos = pos;
        p.vel = dir * speed;
    }
    // The lower limit keeps draw from dividing an age by zero.
    p.lifetime = std::max(sample(startLifetime), 1e-4f);
    p.size = sample(startSize);
    p.rotation = sample(startRotation);
    particles_.push_back(p);
}

void ParticleSystem::Update() {
    float dt = world().time().deltaTime;
    for (auto& p : particles_) p.age += dt;
    // Removing before emitting frees room under the cap in the same frame, and leaves age /
    // lifetime below 1 for draw.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    float g = kGravity * gravityModifier * dt;
    for (auto& p : particles_) {
        p.vel.y += g;
        p.pos += p.vel * dt;
        p.rotation += rotationSpeed * dt;
    }

    if (emitting_) {
        burstDone_.resize(bursts.size(), false);  // bursts may be set up after Play
        time_ += dt;
        float rateTime = dt;
        // In the frame that passes the end of a one-shot effect only the time before the end
        // counts: duration 5, clock 5.02 and dt 0.05 leave 0.03 s.
        if (!looping && time_ > duration) rateTime = std::max(0.f, dt - (time_ - duration));
        emitCarry_ += emissionRate * rateTime;
        // The fraction carries over: at 10 per second and 0.0625 s frames, 0.625 emits none, then
        // 1.25 emits one and keeps 0.25.
        int n = static_cast<int>(std::floor(emitCarry_));
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        // One pass for each cycle the clock has entered: a 1 s loop with the clock at 2.5 fires
        // two full cycles, then the bursts up to 0.5. A burst timed after the duration does not
        // fire.
        for (;;) {
            for (size_t i = 0; i < bursts.size(); ++i)
                if (!burstDone_[i] && bursts[i].time <= time_ && bursts[i].time <= duration) {
                    burstDone_[i] = true;
                    Emit(static_cast<int>(std::lround(sample(bursts[i].count))));
                }
            if (time_ < duration) break;
            // A duration of zero must end here too, since subtracting it would never bring the
            // clock down.
            if (!looping || duration <= 0) {
                emitting_ = false;
                break;
            }
            time_ -= duration;
            burstDone_.assign(bursts.size(), false);
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::draw(DrawContext& ctx) const {
    if (particles_.empty()) return;
    Color tint = material().tint();
    SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    const Affine2& local = gameObject().worldMatrix();
    bool world = simulationSpace == SimulationSpace::World;
    LocalRect quad{-0.5f, -0.5f, 0.5f, 0.5f};
    if (!sprite.empty())
        if (const ArtSprite* s = ctx.art->find(sprite)) {
            // Fits the sprite's longer side to one unit, so the particle's size sets that side:
            // 200 by 100 gives half extents 0.5 and 0.25.
            float k = 0.5f / std::max(s->size.x, s->size.y);
            quad = {-s->size.x * k, -s->size.y * k, s->size.x * k, s->size.y * k};
        }
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        float size =
            p.size * (sizeOverLifetime.empty() ? lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, t)
                                               : sizeOverLifetime.Evaluate(t));
        if (size <= 0) continue;
        Color c = multiply(
            multiply(startColor, Color::lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t)),
            tint);
        if (!alphaOverLifetime.empty()) c.a *= clamp01(alphaOverLifetime.Evaluate(t));
        // Only the position goes through the object's matrix; a local particle's size and rotation
        // do not follow the object.
        Vec2 pos = world ? p.pos : local.point(p.pos);
        if (sprite.empty()) {
            // A round dot does not turn: blit it at its own size.
            ctx.blitCentred(ctx.textures->dot(size * ctx.pixelsPerUnit),
                            ctx.worldToPixel.point(pos), c, blend);
            continue;
        }
        Affine2 m = ctx.worldToPixel * Affine2::trs(pos, p.rotation, {size, size});
        ctx.drawSprite(sprite, m, quad, false, false, c, blend);
    }
}

void ParticleSystem::HashState(StateHasher& h) const {
    Renderer::HashState(h);
    h.value(time_);
    h.value(playing_);
    h.value(emitting_);
    h.value(particles_.size());
    for (auto& p : particles_) {
        h.value(p.pos);
        h.value(p.age);
    }
}

CC_COMPONENT(ParticleSystem)

}  // namespace cc
