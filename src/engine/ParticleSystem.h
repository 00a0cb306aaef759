// ParticleSystem: a small effect that emits coloured squares or sprites which move, fade and die.
#pragma once

#include "engine/RectTransform.h"
#include "engine/Renderable.h"
#include "engine/Sprite.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

// Particles start at the centre of the object's rectangle and live in its space (they move with it and
// scale with it). While playing the system emits `burst` particles at once and then `rate` per second;
// a non-looping system stops emitting after `duration` seconds. Each particle flies at a speed between
// speedMin and speedMax in a direction within `spread` degrees around `angle`, falls with `gravity`,
// goes from startSize/startColor to endSize/endColor over its lifetime and then dies.
//
// Simulation runs in the component's Update with the frame's deltaTime, so it only advances while the
// object is active, and the random numbers come from the system's own generator, reseeded with `seed`
// on every Play: under the fixed-step clock a run is the same every time. Settings are read at each
// emission; change them before Play.
class ParticleSystem : public Renderable {
public:
    float duration = 1.0f;                          // seconds of emission (non-looping)
    bool looping = false;                           //
    bool playOnAwake = false;                       //
    int burst = 0;                                  // particles emitted when it starts
    float rate = 20.0f;                             // particles per second
    int maxParticles = 200;                         // alive at once; emission waits for room
    float lifetime = 1.0f;                          // seconds
    float speedMin = 60.0f, speedMax = 160.0f;      // logical units per second
    float angle = -90.0f;                           // degrees; 0 is right, -90 is up
    float spread = 360.0f;                          // degrees around `angle`
    float gravity = 0.0f;                           // logical units per second², downwards
    float startSize = 10.0f, endSize = 4.0f;        // logical units
    platform::Color startColor{255, 230, 120, 255}; //
    platform::Color endColor{255, 120, 40, 0};      // alpha 0: fades out
    Sprite sprite;                                  // empty: squares
    std::uint32_t seed = 1;                         //

    // Starts emitting, from the beginning of its duration, here and (withChildren) in every
    // ParticleSystem below this object, active or not (inactive ones advance once they are active).
    // A system that is already emitting goes on as it is; particles still alive from before stay.
    void Play(bool withChildren = true);
    // Stops emitting; the live particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(); // removes the live particles

    bool isPlaying() const { return _emitting; }                      // emitting
    bool isAlive() const { return _emitting || !_particles.empty(); } // emitting or particles left
    std::size_t particleCount() const { return _particles.size(); }

    struct Particle {
        Vec2 position; // from the centre of the rectangle, unscaled logical units
        Vec2 velocity; // units per second
        float age = 0.0f;
        float lifetime = 1.0f;
    };
    const std::vector<Particle>& particles() const { return _particles; }

    void Draw(platform::Backend& backend, const RenderContext& context) override;

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    template <class Fn>
    void ForSystems(bool withChildren, Fn&& fn);
    float Uniform(float low, float high); // [low, high]
    void Emit(int count);

    std::vector<Particle> _particles;
    std::mt19937 _random;
    bool _emitting = false;
    float _elapsed = 0.0f;  // seconds since Play
    float _emitDebt = 0.0f; // fractional particles owed to `rate`
};

} // namespace engine
