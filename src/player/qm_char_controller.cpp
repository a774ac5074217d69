/*
 * Moves a character that can stand on surfaces of differing tilt by keeping its own up direction,
 * myNormal. Update reads input, casts a ray at the surface under the body and eases myNormal and
 * the rotation towards that surface, while FixedUpdate pulls the body along the opposite of
 * myNormal. A jump pressed with a wall in reach hands control to the jumpTime sequence, which
 * carries the kinematic body there and stores the wall's normal; Update stays idle while jumping
 * is set.
 */
#include "player/qm_char_controller.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/input/virtual_inputs.h"
#include "platform/physics/physics_system.h"

namespace sky {

namespace {

float clamp01(float t) { return glm::clamp(t, 0.0f, 1.0f); }

/// Normalised linear blend along the shorter arc.
Quat nlerp(const Quat& a, Quat b, float t) {
  // A quaternion and its negative are the same rotation, so the flip changes the path and not the
  // target.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                             a.z + (b.z - a.z) * t));
}

}  // namespace

void QM_CharController::Start() {
  myNormal = transform().up();
  myTransform = &transform();
  rigidbody_ = get_component<Rigidbody>();
  if (rigidbody_) rigidbody_->freezeRotation = true;
  if (boxCollider) distGround = boxCollider->size.y - boxCollider->center.y;
}

void QM_CharController::FixedUpdate() {
  if (rigidbody_) rigidbody_->AddForce(-gravity * rigidbody_->mass * myNormal);
}

// Keeps the character's right axis and derives forward from it: with right (1, 0, 0), a wall
// normal of (0, 0, -1) gives forward (0, 1, 0), facing up the wall.
Quat QM_CharController::standing_on(const Vec3& up) const {
  const Vec3 forward = glm::cross(transform().right(), up);
  return look_rotation(forward, up);
}

void QM_CharController::Update() {
  if (jumping) return;
  Transform& t = transform();
  PhysicsSystem& physics = PhysicsSystem::of(world());
  const float dt = time().delta_time();

  if (input().get_button_down(virtual_input::kJump)) {
    // The wall is tried first and needs no ground contact, so a leap can also start in mid-air.
    auto wall = physics.raycast(t.position(), t.forward(), jumpRange, kDefaultRaycastLayers, QueryTriggers::Ignore,
                                rigidbody_.get());
    if (wall) {
      JumpToWall(wall->point, wall->normal);
    } else if (isGrounded && rigidbody_) {
      rigidbody_->set_velocity(rigidbody_->velocity() + jumpSpeed * myNormal);
    }
  }

  t.rotate(kUp, input().get_axis(virtual_input::kHorizontal) * turnSpeed * dt);

  auto ground = physics.raycast(t.position(), -myNormal, kInfinity, kDefaultRaycastLayers, QueryTriggers::Ignore,
                                rigidbody_.get());
  if (ground) {
    // With distGround 1 and deltaGround 0.2, a hit at 1.15 counts as grounded and one at 1.3 does
    // not.
    isGrounded = ground->distance <= distGround + deltaGround;
    surfaceNormal = ground->normal;
  } else {
    isGrounded = false;
    surfaceNormal = kUp;
  }

  // Capped at 1 so a long frame cannot overshoot: lerpSpeed 10 gives 0.2 at dt 0.02, but 1 instead
  // of 2.5 at dt 0.25.
  const float follow = clamp01(lerpSpeed * dt);
  myNormal = myNormal + (surfaceNormal - myNormal) * follow;
  t.set_rotation(nlerp(t.rotation(), standing_on(myNormal), follow));

  t.set_position(t.position() + t.forward() * (input().get_axis(virtual_input::kVertical) * moveSpeed * dt));
}

void QM_CharController::JumpToWall(const Vec3& point, const Vec3& normal) {
  jumping = true;
  if (rigidbody_) rigidbody_->isKinematic = true;
  start_sequence(jumpTime(point, normal));
}

// Takes both vectors by value because the sequence outlives the raycast result they come from.
Sequence QM_CharController::jumpTime(Vec3 point, Vec3 normal) {
  Transform& tr = transform();
  const Vec3 orgPos = tr.position();
  const Quat orgRot = tr.rotation();
  // Half a unit off the wall, so the character settles onto it under its own gravity.
  const Vec3 dstPos = point + normal * (distGround + 0.5f);
  const Quat dstRot = standing_on(normal);
  float t = 0;
  // t counts seconds, so the leap lasts about one second at any distance; clamping makes the last
  // step land exactly on the target.
  while (t < 1) {
    t += time().delta_time();
    tr.set_position(orgPos + (dstPos - orgPos) * clamp01(t));
    tr.set_rotation(glm::slerp(orgRot, dstRot, clamp01(t)));
    co_await next_frame();
  }
  // Set before the body turns dynamic again, so the pull already points into the new wall.
  myNormal = normal;
  if (rigidbody_) rigidbody_->isKinematic = false;
  jumping = false;
}

void register_qm_char_controller_type() {
  register_component<QM_CharController>("QM_CharController")
      .field("moveSpeed", &QM_CharController::moveSpeed, "m/s at full \"Vertical\"")
      .field("turnSpeed", &QM_CharController::turnSpeed, "deg/s at full \"Horizontal\"")
      .field("lerpSpeed", &QM_CharController::lerpSpeed, "1/s: how fast the normal and the body follow the surface")
      .field("gravity", &QM_CharController::gravity, "m/s^2 along -myNormal")
      .field("isGrounded", &QM_CharController::isGrounded, "state: the surface below is within reach of the feet")
      .field("deltaGround", &QM_CharController::deltaGround, "m of tolerance over distGround")
      .field("jumpSpeed", &QM_CharController::jumpSpeed, "m/s added along the normal by a plain jump")
      .field("jumpRange", &QM_CharController::jumpRange, "m: reach of the leap-to-wall ray")
      .field("surfaceNormal", &QM_CharController::surfaceNormal, "state: normal of the surface below, straight up when there is none")
      .field("myNormal", &QM_CharController::myNormal, "state: the body's up, easing towards surfaceNormal; gravity pulls along its opposite")
      .field("distGround", &QM_CharController::distGround, "m from the origin to the bottom of the box")
      .field("jumping", &QM_CharController::jumping, "a leap to a wall is in progress")
      .field("vertSpeed", &QM_CharController::vertSpeed, "kept for the scenes; not read")
      .field("myTransform", &QM_CharController::myTransform, "state: the object's own transform, taken in Start")
      .field("boxCollider", &QM_CharController::boxCollider, "the character's box (scene setting)");
}

}  // namespace sky
