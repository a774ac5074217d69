#include "combat/hit_feedback.h"

#include "platform/engine/world.h"
#include "platform/kit/follow_camera.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace sky::hit_feedback {

namespace {
constexpr float kChestHeight = 1.25f;
constexpr float kTowardCamera = 0.3f;

void shake_camera(World& world, float amplitude, float seconds) {
  const Camera* main = Camera::main(world);
  for (FollowCamera* cam : world.find_objects_of_type<FollowCamera>())
    if (main && &cam->game_object() == &main->game_object()) cam->shake(amplitude, seconds);
}

bool is_hero(const GameObject& g) { return g.get_component<ThirdPersonUserControl>() != nullptr; }
}  // namespace

Vec3 contact_point(World& world, const GameObject& struck) {
  const Transform& t = struck.transform();
  const Vec3 chest = t.position() + t.up() * kChestHeight;
  const Camera* cam = Camera::main(world);
  if (!cam) return chest;
  Vec3 to = cam->transform().position() - chest;
  to.y = 0;
  const float len = glm::length(to);
  return len > 1e-3f ? chest + to / len * kTowardCamera : chest;
}

void hit(World& world, const GameObject& struck, bool heavy) {
  ParticleSystem& particles = RenderSystem::of(world).particles();
  const Vec3 at = contact_point(world, struck);
  const Vec3 out = glm::normalize(at - (struck.transform().position() + struck.transform().up() * kChestHeight) +
                                  Vec3{0, 0.6f, 0});
  // The flash: one soft white glow over the body, gone in a blink.
  ParticleBurst flash;
  flash.origin = at;
  flash.count = 1;
  flash.speed = 0;
  flash.speed_jitter = 0;
  flash.gravity = 0;
  flash.life = 0.12f;
  flash.size_start = heavy ? 1.5f : 1.1f;
  flash.size_end = flash.size_start * 1.2f;
  flash.color_start = {1, 1, 1, 0.55f};
  flash.color_end = {1, 0.9f, 0.8f, 0};
  particles.emit(flash);
  // A hot core at the contact itself.
  ParticleBurst core = flash;
  core.life = 0.09f;
  core.size_start = heavy ? 0.6f : 0.45f;
  core.size_end = core.size_start * 0.5f;
  core.color_start = {1, 0.95f, 0.7f, 1};
  core.color_end = {1, 0.6f, 0.2f, 0};
  particles.emit(core);
  // The sparks, thrown out of the contact toward the camera and up.
  ParticleBurst sparks;
  sparks.origin = at;
  sparks.direction = out;
  sparks.count = heavy ? 24 : 16;
  sparks.spread = 0.45f;
  sparks.speed = heavy ? 4.5f : 3.5f;
  sparks.speed_jitter = 1.5f;
  sparks.life = 0.35f;
  sparks.gravity = 7;
  sparks.size_start = 0.18f;
  sparks.size_end = 0.04f;
  sparks.color_start = {1, 0.95f, 0.6f, 1};
  sparks.color_end = {1, 0.35f, 0.1f, 0};
  particles.emit(sparks);
  if (is_hero(struck)) {
    shake_camera(world, heavy ? 0.12f : 0.08f, 0.25f);
  } else if (heavy) {
    shake_camera(world, 0.07f, 0.2f);
  }
}

void knock_out(World& world, const GameObject& struck) {
  ParticleSystem& particles = RenderSystem::of(world).particles();
  const Vec3 at = contact_point(world, struck);
  ParticleBurst burst;
  burst.origin = at;
  burst.count = 40;
  burst.spread = 1;
  burst.speed = 5;
  burst.speed_jitter = 2;
  burst.life = 0.6f;
  burst.gravity = 6;
  burst.size_start = 0.2f;
  burst.size_end = 0.04f;
  burst.color_start = {1, 0.9f, 0.45f, 1};
  burst.color_end = {0.9f, 0.2f, 0.05f, 0};
  particles.emit(burst);
  // Dust where the body comes down.
  ParticleBurst dust;
  dust.origin = struck.transform().position() + Vec3{0, 0.15f, 0};
  dust.direction = {0, 1, 0};
  dust.count = 18;
  dust.spread = 0.9f;
  dust.speed = 1.6f;
  dust.speed_jitter = 0.6f;
  dust.life = 0.9f;
  dust.gravity = 0.5f;
  dust.drag = 3;
  dust.size_start = 0.25f;
  dust.size_end = 0.6f;
  dust.color_start = {0.75f, 0.72f, 0.68f, 0.55f};
  dust.color_end = {0.7f, 0.68f, 0.64f, 0};
  particles.emit(dust);
  shake_camera(world, 0.1f, 0.3f);
}

}  // namespace sky::hit_feedback
