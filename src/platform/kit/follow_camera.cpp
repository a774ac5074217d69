#include "platform/kit/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace sky {

namespace {
constexpr float kReturnRate = 4;        // easing back out per second once the way is clear
constexpr float kRunningSpeed = 1.5f;   // m/s of the target above which the camera swings back
constexpr float kSurfaceLift = 2.0f;    // the surface view's eye: this far off the surface ...
constexpr float kSurfaceBack = 3.2f;    // ... this far behind the target along it ...
constexpr float kSurfaceAhead = 1.5f;   // ... looking at a point this far ahead of the target, just off the surface
constexpr float kSurfaceLookLift = 0.3f;
constexpr float kCastSlack = 0.05f;

float wrap_degrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}
}  // namespace

void FollowCamera::shake(float amplitude, float seconds) {
  if (!(amplitude > 0) || !(seconds > 0)) return;
  const double now = time().real_time();
  // A stronger or longer shake replaces a weaker one still dying out.
  const float left = now < shake_end_ ? shake_amplitude_ * float((shake_end_ - now) / (shake_end_ - shake_start_)) : 0;
  if (amplitude < left) return;
  shake_amplitude_ = amplitude;
  shake_start_ = now;
  shake_end_ = now + seconds;
}

bool FollowCamera::shaking() const { return time().real_time() < shake_end_ && shake_amplitude_ > 0; }

void FollowCamera::auto_turn(const Transform& t, float dt) {
  const Vec3 moved = t.position() - last_target_;
  const float speed = dt > 0 ? glm::length(Vec3{moved.x, 0, moved.z}) / dt : 0;
  if (autoTurnRate <= 0 || speed < kRunningSpeed || time().real_time() < manual_until_) return;
  const Vec3 f = t.forward();
  if (f.x * f.x + f.z * f.z < 1e-6f) return;
  const float heading = glm::degrees(std::atan2(f.x, f.z));
  yaw += wrap_degrees(heading - yaw) * (1 - std::exp(-autoTurnRate * dt));
}

// How far along `direction` from `pivot` the camera can stand, up to `wanted`.
float FollowCamera::clear_distance(const Vec3& pivot, const Vec3& direction, float wanted) {
  PhysicsSystem& physics = PhysicsSystem::of(world());
  const Rigidbody* own = target ? target->game_object().get_component<Rigidbody>() : nullptr;
  float clear = wanted;
  if (auto hit = physics.spherecast(pivot, collisionRadius, direction, wanted, obstacleLayers, QueryTriggers::Ignore, own))
    clear = std::clamp(hit->distance - kCastSlack, 0.0f, wanted);
  // A character counts from past the hero's own fight: the cast starts there.
  if (characterLayers.value && clear > kCloseCharacter) {
    const Vec3 from = pivot + direction * kCloseCharacter;
    if (auto hit = physics.spherecast(from, collisionRadius, direction, clear - kCloseCharacter, characterLayers,
                                      QueryTriggers::Ignore, own))
      clear = std::clamp(kCloseCharacter + hit->distance - kCastSlack, 0.0f, clear);
  }
  return clear;
}

void FollowCamera::LateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  const float dt = time().delta_time();
  const float h = input().get_axis(kLookHorizontal), v = input().get_axis(kLookVertical);
  if (std::abs(h) > 1e-3f || std::abs(v) > 1e-3f) manual_until_ = time().real_time() + kManualHoldSeconds;
  const bool fresh = !placed_ || placed_for_ != target;
  Vec3 pivot, desired, look_at;
  if (surface_view_) {
    const Vec3 up = t->up(), forward = t->forward();
    pivot = t->position() + up * kSurfaceLift;
    desired = pivot - forward * kSurfaceBack;
    look_at = t->position() + up * kSurfaceLookLift + forward * kSurfaceAhead;
  } else {
    yaw += h * turnSpeed * dt;
    pitch = std::clamp(pitch - v * turnSpeed * dt, -30.0f, 80.0f);
    if (!fresh) auto_turn(*t, dt);
    pivot = t->position() + targetOffset;
    desired = pivot - quat_from_euler_degrees({pitch, yaw, 0}) * kForward * distance;
    look_at = pivot;
  }
  last_target_ = t->position();

  Transform& self = transform();
  if (fresh || smoothing <= 0) {
    free_position_ = desired;
  } else {
    // Frame-rate independent easing: the same share of the gap closes per second at any frame rate.
    free_position_ = glm::mix(free_position_, desired, 1 - std::exp(-smoothing * dt));
  }
  placed_ = true;
  placed_for_ = target;

  // In front of whatever stands between the point looked at and the camera:
  // pulled in at once, eased back out.
  Vec3 out = free_position_ - pivot;
  const float wanted = glm::length(out);
  Vec3 pos = free_position_;
  if (wanted > 1e-4f) {
    out /= wanted;
    const float clear = clear_distance(pivot, out, wanted);
    if (fresh || held_distance_ < 0 || clear <= held_distance_) {
      held_distance_ = clear;
    } else {
      held_distance_ = std::min(clear, held_distance_ + (clear - held_distance_) * (1 - std::exp(-kReturnRate * dt)));
    }
    held_distance_ = std::min(std::max(held_distance_, std::min(kMinDistance, clear)), wanted);
    pos = pivot + out * held_distance_;
  }

  // A point looked at that is itself inside something (a low ceiling over
  // the hero): the camera comes down to the target instead.
  if (!PhysicsSystem::of(world()).overlap_sphere(pos, collisionRadius * 0.8f, obstacleLayers, QueryTriggers::Ignore).empty()) {
    const Vec3 chest = t->position() + t->up() * 1.0f;
    const Vec3 to = pos - chest;
    const float length = glm::length(to);
    if (length > 1e-4f) pos = chest + to / length * clear_distance(chest, to / length, length);
  }

  const Vec3 look = look_at - pos;
  Quat rotation = glm::dot(look, look) > 1e-8f ? look_rotation(look) : self.rotation();
  const double now = time().real_time();
  if (now < shake_end_ && shake_amplitude_ > 0) {
    const float fade = float((shake_end_ - now) / (shake_end_ - shake_start_));
    const float a = shake_amplitude_ * fade * fade;
    const float s = float(now - shake_start_);
    pos += rotation * Vec3{a * std::sin(s * 71.0f), a * std::sin(s * 53.0f + 1.3f), 0};
  }
  self.set_position_and_rotation(pos, rotation);
}

void register_follow_camera_type() {
  register_component<FollowCamera>("FollowCamera")
      .field("target", &FollowCamera::target, "followed transform; nothing moves while unset")
      .field("targetOffset", &FollowCamera::targetOffset, "metres added to the target's position (the point looked at)")
      .field("distance", &FollowCamera::distance, "metres from that point")
      .field("yaw", &FollowCamera::yaw, "degrees about world up; 0 looks along +z")
      .field("pitch", &FollowCamera::pitch, "degrees, positive looks down; kept in [-30, 80]")
      .field("turnSpeed", &FollowCamera::turnSpeed, "degrees per second at full look axis")
      .field("smoothing", &FollowCamera::smoothing, "catch-up rate per second; 0 snaps every frame")
      .field("obstacleLayers", &FollowCamera::obstacleLayers, "What the camera keeps out of (walls, the ground, props); the target's own body is never in the way")
      .field("characterLayers", &FollowCamera::characterLayers, "Characters that pull the camera in front of them too, unless they stand within kCloseCharacter of the point looked at (fighting the hero: the camera would end up inside the two of them)")
      .field("collisionRadius", &FollowCamera::collisionRadius, "metres kept between the camera and an obstacle")
      .field("autoTurnRate", &FollowCamera::autoTurnRate, "swing-back rate per second (about 95 % in a second); 0: never");
}

}  // namespace sky
