#include "platform/kit/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"

namespace sky {

void FollowCamera::LateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  const float dt = time().delta_time();
  yaw += input().get_axis(kLookHorizontal) * turnSpeed * dt;
  pitch = std::clamp(pitch - input().get_axis(kLookVertical) * turnSpeed * dt, -30.0f, 80.0f);

  const Vec3 pivot = t->position() + targetOffset;
  const Vec3 desired = pivot - quat_from_euler_degrees({pitch, yaw, 0}) * kForward * distance;
  Transform& self = transform();
  Vec3 pos = desired;
  if (placed_ && placed_for_ == target && smoothing > 0) {
    // Frame-rate independent easing: the same share of the gap closes per second at any frame rate.
    pos = glm::mix(self.position(), desired, 1 - std::exp(-smoothing * dt));
  }
  placed_ = true;
  placed_for_ = target;
  const Vec3 look = pivot - pos;
  self.set_position_and_rotation(pos, glm::dot(look, look) > 1e-8f ? look_rotation(look) : self.rotation());
}

void register_follow_camera_type() {
  register_component<FollowCamera>("FollowCamera")
      .field("target", &FollowCamera::target)
      .field("targetOffset", &FollowCamera::targetOffset)
      .field("distance", &FollowCamera::distance)
      .field("yaw", &FollowCamera::yaw)
      .field("pitch", &FollowCamera::pitch)
      .field("turnSpeed", &FollowCamera::turnSpeed)
      .field("smoothing", &FollowCamera::smoothing);
}

}  // namespace sky
