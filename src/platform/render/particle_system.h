#pragma once
// A small particle system that knows no scene objects: bursts of particles
// with a life, a velocity under gravity, and a size and colour that change
// over their life, stepped by the caller and handed to the renderer as
// camera-facing sprites (one batched draw for all of them). The RenderSystem
// keeps one for the world; benchmarks and tools can keep their own.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/draw_list.h"

namespace sky {

/// One burst: `count` particles from `origin`, thrown within a cone around
/// `direction` (`spread` 0: along it, 1: every way), at `speed` m/s give or
/// take `speed_jitter`, each living `life` seconds give or take 30 %.
struct ParticleBurst {
  Vec3 origin{0};
  Vec3 direction{0, 1, 0};
  int count = 12;
  float spread = 1;
  float speed = 3;
  float speed_jitter = 1;
  float life = 0.4f;
  float gravity = 9.81f;            ///< m/s^2 downward
  float drag = 2;                   ///< velocity lost per second, as a share
  float size_start = 0.12f, size_end = 0.02f;  ///< metres across
  Color color_start{1, 0.9f, 0.5f, 1};
  Color color_end{1, 0.3f, 0.1f, 0};
};

class ParticleSystem {
public:
  /// At most `capacity` particles live at once; a burst past it replaces the oldest.
  explicit ParticleSystem(size_t capacity = 2048) : capacity_(capacity) {}

  void emit(const ParticleBurst& burst);
  /// Ages, moves and drops particles by `dt` seconds (nothing for dt <= 0).
  void step(float dt);
  /// Appends one sprite per living particle.
  void fill(std::vector<ParticleDraw>& out) const;
  size_t alive() const { return particles_.size(); }
  void clear() { particles_.clear(); }

private:
  struct Particle {
    Vec3 position, velocity;
    float age, life, gravity, drag, size_start, size_end;
    Color color_start, color_end;
  };
  float random01();

  size_t capacity_;
  std::vector<Particle> particles_;
  uint32_t random_ = 0x9e3779b9u;  // its own sequence: bursts do not disturb the game's random numbers
};

}  // namespace sky
