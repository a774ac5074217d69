/*
 * Drives a car from the joystick axes while a driver sits in it. GetIn and GetOut flip driven_,
 * hide or show the player and re-aim the follow camera; FixedUpdate does nothing until that flag
 * is set. The heading lives in yaw_, taken from the scene pose in Awake and from then on changed
 * only by steering.
 */
#include "jobs/parking_car.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/input/input.h"
#include "platform/kit/follow_camera.h"
#include "platform/physics/rigidbody.h"

namespace sky {

namespace {
constexpr float kStepOutDistance = 2;  // metres to the car's left where the driver gets out
}

void ParkingCar::Awake() {
  // The car is moved by code; a dynamic body would fight the moves.
  if (auto* body = get_component<Rigidbody>()) body->isKinematic = true;
  const Vec3 f = transform().forward();
  // Takes the starting heading from the pose: facing +x gives atan2(1, 0), which is 90 once the
  // factor has turned radians into degrees.
  yaw_ = std::atan2(f.x, f.z) * 57.2957795f;
}

void ParkingCar::FixedUpdate() {
  if (!driven_) return;
  const float throttle = std::clamp(input().get_axis(kThrottleAxis), -1.0f, 1.0f);
  const float steer = std::clamp(input().get_axis(kSteerAxis), -1.0f, 1.0f);
  const float dt = time().fixed_delta_time();
  // A car turns only while it rolls, and backwards steering turns the other way.
  yaw_ += steer * turnSpeed * throttle * dt;
  // The new heading already applies to this step's move. At full throttle and steer with a 0.02 s
  // step, the default car turns 1.2 degrees and rolls 0.08 m.
  const Quat heading = quat_from_euler_degrees(Vec3(0, yaw_, 0));
  const Vec3 position = transform().position() + heading * kForward * (throttle * speed * dt);
  if (auto* body = get_component<Rigidbody>()) {
    body->MoveRotation(heading);
    body->MovePosition(position);
  } else {
    transform().set_position_and_rotation(position, heading);
  }
}

void ParkingCar::GetIn() {
  if (driven_) return;
  GameObject* player = refs_.get(driver, "driver");
  if (!player) return;
  // Set only once the player is found, so an unset driver leaves the car undriven.
  driven_ = true;
  player->set_active(false);
  if (FollowCamera* camera = refs_.get(followCamera, "followCamera")) camera->target = Ref<Transform>(&transform());
}

void ParkingCar::GetOut() {
  if (!driven_) return;
  // Cleared before the lookup, so the car stops taking input even if the driver is gone.
  driven_ = false;
  GameObject* player = refs_.get(driver, "driver");
  if (!player) return;
  player->transform().set_position(transform().position() - transform().right() * kStepOutDistance);
  player->set_active(true);
  if (FollowCamera* camera = refs_.get(followCamera, "followCamera")) camera->target = Ref<Transform>(&player->transform());
}

void register_parking_car() {
  register_component<ParkingCar>("ParkingCar")
      .field("driver", &ParkingCar::driver, "the player; hidden while driving")
      .field("followCamera", &ParkingCar::followCamera, "follows the car while driving")
      .field("speed", &ParkingCar::speed, "m/s at full throttle")
      .field("turnSpeed", &ParkingCar::turnSpeed, "degrees per second at full steer and throttle")
      .op("GetIn", &ParkingCar::GetIn)
      .op("GetOut", &ParkingCar::GetOut);
}

}  // namespace sky
