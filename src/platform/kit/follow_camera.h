#pragma once
// The follow camera: orbits a point above its target (target position +
// targetOffset) at `distance`, turned by the look axes, and eases toward it
// each LateUpdate, after the animators have moved the target.
#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace sky {

class FollowCamera : public Behaviour {
public:
  static constexpr const char* kLookHorizontal = "LookHorizontal";  ///< -1..1, turns the yaw
  static constexpr const char* kLookVertical = "LookVertical";      ///< -1..1, turns the pitch

  Ref<Transform> target;               ///< followed transform; nothing moves while unset
  Vec3 targetOffset{0, 2.6f, 0};       ///< metres added to the target's position (the point looked at)
  float distance = 4;                  ///< metres from that point
  float yaw = 0;                       ///< degrees about world up; 0 looks along +z
  float pitch = 15;                    ///< degrees, positive looks down; kept in [-30, 80]
  float turnSpeed = 120;               ///< degrees per second at full look axis
  float smoothing = 8;                 ///< catch-up rate per second; 0 snaps every frame

  void LateUpdate() override;

private:
  bool placed_ = false;  // the first frame (and a new target) snaps into place
  Ref<Transform> placed_for_;
};

void register_follow_camera_type();

}  // namespace sky
