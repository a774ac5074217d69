#pragma once
// The garage car the player parks: getting in hands the stick from the
// player's character to the car, which then rolls forward and back and
// steers on the ground plane every physics step; getting out hands it back.
#include "platform/engine/component.h"
#include "jobs/scene_refs.h"
#include "platform/input/virtual_inputs.h"

namespace sky {

class FollowCamera;

class ParkingCar : public Behaviour {
public:
  static constexpr const char* kThrottleAxis = virtual_input::kVerticalJoystick;  ///< -1..1, forward and back
  static constexpr const char* kSteerAxis = virtual_input::kHorizontalJoystick;   ///< -1..1, right and left

  Ref<GameObject> driver;         ///< the player; hidden while driving
  Ref<FollowCamera> followCamera;  ///< follows the car while driving
  float speed = 4;                ///< m/s at full throttle
  float turnSpeed = 60;           ///< degrees per second at full steer and throttle

  void Awake() override;
  void FixedUpdate() override;
  void GetIn();
  /// Gets out beside the car (on its left).
  void GetOut();
  bool driven() const { return driven_; }

private:
  bool driven_ = false;
  float yaw_ = 0;  // heading in degrees about world up, kept here rather than read back from Euler angles
  SceneRefs refs_{*this};
};

void register_parking_car();

}  // namespace sky
