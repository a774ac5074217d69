/*
 * Simulates short-lived particles on the CPU. emit turns a burst into particles with random
 * direction, speed and life, step ages and moves them and drops the expired, and fill appends
 * their interpolated size and colour to a caller's list without clearing it. The random state
 * carries over between bursts, so results depend on the order of emits.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

namespace sky {

float ParticleSystem::random01() {
  // xorshift32: cheap, and the same sequence on every platform.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // 24 bits fit a float exactly, so the result stays below 1.
  return float(random_ >> 8) / float(1u << 24);
}

void ParticleSystem::emit(const ParticleBurst& b) {
  if (b.count <= 0 || !(b.life > 0) || capacity_ == 0) return;
  const float len = glm::length(b.direction);
  const Vec3 axis = len > 1e-6f ? b.direction / len : Vec3{0, 1, 0};
  // Two directions across the axis, to tilt each particle away from it.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  // The helper is never nearly parallel to the axis, so this cross product cannot vanish.
  const Vec3 side = glm::normalize(glm::cross(axis, helper));
  const Vec3 other = glm::cross(axis, side);
  const float spread = std::clamp(b.spread, 0.0f, 1.0f);
  for (int i = 0; i < b.count; ++i) {
    // A direction inside the cone: cos of the tilt uniform in [1 - 2 spread, 1].
    const float cos_tilt = 1 - 2 * spread * random01();
    // Spread 0 keeps to the axis, 0.5 covers a hemisphere and 1 the whole sphere.
    const float sin_tilt = std::sqrt(std::max(0.0f, 1 - cos_tilt * cos_tilt));
    const float turn = 6.2831853f * random01();
    const Vec3 dir = axis * cos_tilt + (side * std::cos(turn) + other * std::sin(turn)) * sin_tilt;
    const float speed = std::max(0.0f, b.speed + b.speed_jitter * (2 * random01() - 1));
    Particle p{b.origin, dir * speed, 0, b.life * (0.7f + 0.6f * random01()), b.gravity, b.drag,
               b.size_start, b.size_end, b.color_start, b.color_end};
    // When full, the oldest particle makes room; the vector stays in emission order.
    if (particles_.size() >= capacity_) particles_.erase(particles_.begin());
    particles_.push_back(p);
  }
}

void ParticleSystem::step(float dt) {
  if (!(dt > 0)) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= p.gravity * dt;
    // Clamped so strong drag stops a particle instead of reversing it: drag 3 over 0.5 s would
    // give -0.5.
    p.velocity *= std::max(0.0f, 1 - p.drag * dt);
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleSystem::fill(std::vector<ParticleDraw>& out) const {
  for (const Particle& p : particles_) {
    // emit admits only positive lives, so this never divides by zero.
    const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
    out.push_back({p.position, p.size_start + (p.size_end - p.size_start) * k,
                   p.color_start + (p.color_end - p.color_start) * k});
  }
}

}  // namespace sky
