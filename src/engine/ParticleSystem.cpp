// ParticleSystem: emission, simulation and drawing.
#include "engine/ParticleSystem.h"

#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Emits, moves and draws short-lived particles kept in one vector, in unscaled units around the
// rectangle's centre. Play reseeds the generator and emits the burst; Update then ages and moves
// what is alive, removes the expired and emits what the rate has accrued. Draw derives colour and
// size from each particle's age and changes no state, so the simulation depends only on the
// settings, the seed and the frame times.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t, float factor = 1.0f) {
    const float v = (static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t) * factor;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}
} // namespace

template <class Fn>
void ParticleSystem::ForSystems(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleSystem* system : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
        fn(*system);
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& system) {
        // Returning before the reseed keeps a repeated Play from restarting the random sequence or
        // adding a second burst.
        if (system._emitting) {
            return;
        }
        system._random.seed(system.seed);
        system._emitting = true;
        system._elapsed = 0.0f;
        system._emitDebt = 0.0f;
        system.Emit(system.burst);
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForSystems(withChildren, [clear](ParticleSystem& system) {
        system._emitting = false;
        if (clear) {
            system._particles.clear();
        }
    });
}

void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::Awake() {
    if (playOnAwake) {
        // Starts this system alone; children follow their own playOnAwake.
        Play(false);
    }
}

float ParticleSystem::Uniform(float low, float high) {
    // 24 random bits: the same numbers on every standard library, unlike the distributions.
    const float unit = static_cast<float>(_random() >> 8) / static_cast<float>((1u << 24) - 1u);
    return low + (high - low) * unit;
}

void ParticleSystem::Emit(int count) {
    constexpr float Degrees = std::numbers::pi_v<float> / 180.0f;
    // Clamped at zero because maxParticles may have been lowered below the live count. With 195
    // alive and a limit of 200, a request for 10 emits 5.
    const int room = std::max(0, maxParticles - static_cast<int>(_particles.size()));
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        // Each particle draws direction first and speed second; changing the order or number of
        // draws changes every seeded run.
        const float direction = (angle + Uniform(-spread / 2.0f, spread / 2.0f)) * Degrees;
        const float speed = Uniform(std::min(speedMin, speedMax), std::max(speedMin, speedMax));
        _particles.push_back(Particle{{0.0f, 0.0f},
                                      {std::cos(direction) * speed, std::sin(direction) * speed},
                                      0.0f,
                                      std::max(lifetime, 1e-3f)});
    }
}

void ParticleSystem::Update(float dt) {
    for (Particle& particle : _particles) {
        particle.age += dt;
        // Velocity is updated before position, so gravity already affects this frame's movement.
        particle.velocity.y += gravity * dt;
        particle.position.x += particle.velocity.x * dt;
        particle.position.y += particle.velocity.y * dt;
    }
    // Expired particles go before emission so that their room can be reused in the same frame.
    // This also runs after Stop, letting the remaining particles finish.
    std::erase_if(_particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    if (!_emitting) {
        return;
    }
    _elapsed += dt;
    _emitDebt += std::max(0.0f, rate) * dt;
    // Only whole particles are emitted and the fraction carries over: at rate 20 and dt 0.125, 2.5
    // are owed, 2 emitted and 0.5 kept, so the next frame emits 3.
    const int due = static_cast<int>(_emitDebt);
    _emitDebt -= static_cast<float>(due);
    Emit(due);
    if (!looping && _elapsed >= duration) {
        _emitting = false;
    }
}

void ParticleSystem::Draw(platform::Backend& backend, const RenderContext& context) {
    const float centreX = context.rect.x + context.rect.w / 2.0f;
    const float centreY = context.rect.y + context.rect.h / 2.0f;
    for (const Particle& particle : _particles) {
        // The division is sound because Emit keeps lifetime at 0.001 or more. Halfway from alpha
        // 255 to 0 under a context alpha of 0.5, the drawn alpha is 64.
        const float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
        const platform::Color color{Mix(startColor.r, endColor.r, t), Mix(startColor.g, endColor.g, t),
                                    Mix(startColor.b, endColor.b, t),
                                    Mix(startColor.a, endColor.a, t, context.alpha)};
        if (color.a == 0) {
            continue;
        }
        const float size = startSize + (endSize - startSize) * t;
        const float w = size * context.scale.x, h = size * context.scale.y;
        const Rect dst{centreX + particle.position.x * context.scale.x - w / 2.0f,
                       centreY + particle.position.y * context.scale.y - h / 2.0f, w, h};
        if (sprite.texture != 0) {
            backend.DrawTexture(sprite.texture, Rect{0.0f, 0.0f, 1.0f, 1.0f}, dst, color);
        } else {
            backend.FillRect(dst, color);
        }
    }
}

} // namespace engine
