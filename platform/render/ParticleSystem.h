#pragma once
// Simple particle effects: bursts and a steady rate, random start values drawn
// from the world's random source, size and colour over each particle's life,
// gravity, circle or cone emission. Simulated on frame time in Update; the
// particles live in world space unless `simulationSpace` is Local.
#include <string>
#include <vector>

#include "platform/Curve.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"

namespace cc {

struct ParticleBurst {
    float time = 0;       // seconds into the cycle
    FloatRange count{1};  // particles (rounded)
    bool operator==(const ParticleBurst&) const = default;
};

template <>
struct Codec<ParticleBurst> {
    static std::string name() { return "burst"; }
    static void read(const nlohmann::json& j, ParticleBurst& b, LoadContext& ctx) {
        if (!j.is_object() || !j.contains("count"))
            throw DataError("expected a burst {\"time\": s, \"count\": n or [min, max]}");
        b = {};
        try {
            if (j.contains("time")) Codec<float>::read(j["time"], b.time, ctx);
        } catch (const DataError& e) {
            throw e.at("time");
        }
        try {
            Codec<FloatRange>::read(j["count"], b.count, ctx);
        } catch (const DataError& e) {
            throw e.at("count");
        }
    }
    static nlohmann::json write(const ParticleBurst& b) {
        return {{"time", b.time}, {"count", Codec<FloatRange>::write(b.count)}};
    }
};

enum class ParticleShape { Cone, Circle };
enum class SimulationSpace { World, Local };

class ParticleSystem : public Renderer {
  public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    FloatRange startLifetime{1};
    FloatRange startSpeed{5};
    FloatRange startSize{0.2f};
    FloatRange startRotation{0};  // degrees
    Color startColor{};
    float gravityModifier = 0;
    int maxParticles = 1000;
    float emissionRate = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.f;
    float shapeAngle = 25.f;  // cone half-angle, degrees around the object's up
    // Over each particle's life (0 .. 1): size multiplier and colour. The curves,
    // when they have keys, replace the start/end pair (alpha multiplies the colour).
    float sizeOverLifetimeStart = 1, sizeOverLifetimeEnd = 1;
    Curve sizeOverLifetime;
    Color colorOverLifetimeStart{}, colorOverLifetimeEnd{};
    Curve alphaOverLifetime;
    float rotationSpeed = 0;  // degrees per second
    SimulationSpace simulationSpace = SimulationSpace::World;
    std::string sprite;  // empty: a soft round dot
    bool additive = false;

    static void Fields(FieldList<ParticleSystem>& f);

    void Play();
    // Stops emitting; live particles finish their life unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    // Moves every world-space particle (the world was shifted under the effect).
    void Shift(Vec3 delta);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float systemTime() const { return time_; }

    void Reserve() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void draw(DrawContext& ctx) const override;
    void HashState(StateHasher& h) const override;

    static constexpr float kGravity = -9.81f;

  private:
    struct Particle {
        Vec2 pos, vel;
        float age, lifetime;
        float size, rotation;
    };
    float sample(FloatRange r);
    void emitOne();
    void reserveParticles();  // room for as many as can live at once, made up front

    std::vector<Particle> particles_;  // in emission order
    std::vector<bool> burstDone_;
    float time_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace cc

CC_ENUM_NAMES(cc::ParticleShape, "Cone", "Circle")
CC_ENUM_NAMES(cc::SimulationSpace, "World", "Local")
