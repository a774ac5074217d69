/*
 * Turns a landed blow into particles and camera shake. Both hit and knock_out get their origin
 * from contact_point, emit bursts into the world's particle system, and finish with shake_camera,
 * which acts only on the follow camera that is currently the main one. No state is kept between
 * calls, and the struck object is only read.
 */
#include "combat/hit_feedback.h"

#include "platform/engine/world.h"
#include "platform/kit/follow_camera.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace sky::hit_feedback {

namespace {
// Measured along the body's own up axis, so the point stays at the chest when the character is
// tilted or lying.
constexpr float kChestHeight = 1.25f;
constexpr float kTowardCamera = 0.3f;

void shake_camera(World& world, float amplitude, float seconds) {
  const Camera* main = Camera::main(world);
  // Camera and FollowCamera are separate components, so they are matched by their game object;
  // with no main camera, or a main camera that does not follow, nothing shakes.
  for (FollowCamera* cam : world.find_objects_of_type<FollowCamera>())
    if (main && &cam->game_object() == &main->game_object()) cam->shake(amplitude, seconds);
}

// The hero is recognized by its user control component, so no tag or name has to be set.
bool is_hero(const GameObject& g) { return g.get_component<ThirdPersonUserControl>() != nullptr; }
}  // namespace

Vec3 contact_point(World& world, const GameObject& struck) {
  const Transform& t = struck.transform();
  const Vec3 chest = t.position() + t.up() * kChestHeight;
  const Camera* cam = Camera::main(world);
  if (!cam) return chest;
  Vec3 to = cam->transform().position() - chest;
  // Dropping the height keeps the offset horizontal: a high camera does not lift the contact point
  // off the chest.
  to.y = 0;
  const float len = glm::length(to);
  // A camera straight above or below leaves no horizontal direction to divide by, so the plain
  // chest point is returned.
  return len > 1e-3f ? chest + to / len * kTowardCamera : chest;
}

void hit(World& world, const GameObject& struck, bool heavy) {
  ParticleSystem& particles = RenderSystem::of(world).particles();
  const Vec3 at = contact_point(world, struck);
  // The contact offset is 0.3 long and horizontal, and 0.6 is added upward, so sparks leave at
  // about 63 degrees above the ground. If there is no offset the upward part alone remains, which
  // keeps normalize away from a zero vector.
  const Vec3 out = glm::normalize(at - (struck.transform().position() + struck.transform().up() * kChestHeight) +
                                  Vec3{0, 0.6f, 0});
  // The flash: one soft white glow over the body, gone in a blink; a hot
  // core at the contact itself; sparks thrown out of it toward the camera and up.
  const float glow = heavy ? 1.5f : 1.1f, hot = heavy ? 0.6f : 0.45f;
  particles.emit({.origin = at, .count = 1, .speed = 0, .speed_jitter = 0, .life = 0.12f, .gravity = 0,
                  .size_start = glow, .size_end = glow * 1.2f, .color_start = {1, 1, 1, 0.55f},
                  .color_end = {1, 0.9f, 0.8f, 0}});
  particles.emit({.origin = at, .count = 1, .speed = 0, .speed_jitter = 0, .life = 0.09f, .gravity = 0,
                  .size_start = hot, .size_end = hot * 0.5f, .color_start = {1, 0.95f, 0.7f, 1},
                  .color_end = {1, 0.6f, 0.2f, 0}});
  particles.emit({.origin = at, .direction = out, .count = heavy ? 24 : 16, .spread = 0.45f,
                  .speed = heavy ? 4.5f : 3.5f, .speed_jitter = 1.5f, .life = 0.35f, .gravity = 7,
                  .size_start = 0.18f, .size_end = 0.04f, .color_start = {1, 0.95f, 0.6f, 1},
                  .color_end = {1, 0.35f, 0.1f, 0}});
  // Blows on the hero shake the camera even when light (0.08); on others only heavy ones do, and
  // less (0.07) than a heavy blow on the hero (0.12).
  if (is_hero(struck)) {
    shake_camera(world, heavy ? 0.12f : 0.08f, 0.25f);
  } else if (heavy) {
    shake_camera(world, 0.07f, 0.2f);
  }
}

void knock_out(World& world, const GameObject& struck) {
  ParticleSystem& particles = RenderSystem::of(world).particles();
  const Vec3 at = contact_point(world, struck);
  particles.emit({.origin = at, .count = 40, .spread = 1, .speed = 5, .speed_jitter = 2, .life = 0.6f, .gravity = 6,
                  .size_start = 0.2f, .size_end = 0.04f, .color_start = {1, 0.9f, 0.45f, 1},
                  .color_end = {0.9f, 0.2f, 0.05f, 0}});
  // Dust where the body comes down.
  particles.emit({.origin = struck.transform().position() + Vec3{0, 0.15f, 0}, .direction = {0, 1, 0}, .count = 18,
                  .spread = 0.9f, .speed = 1.6f, .speed_jitter = 0.6f, .life = 0.9f, .gravity = 0.5f, .drag = 3,
                  .size_start = 0.25f, .size_end = 0.6f, .color_start = {0.75f, 0.72f, 0.68f, 0.55f},
                  .color_end = {0.7f, 0.68f, 0.64f, 0}});
  // Unlike in hit, the shake does not depend on who was struck.
  shake_camera(world, 0.1f, 0.3f);
}

}  // namespace sky::hit_feedback
