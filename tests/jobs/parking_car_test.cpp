/*
 * Drives a car with the two joystick axes and checks its position and heading after set times. The
 * stick is tried before the driver gets in, then straight ahead, then with steering, and last the
 * driver gets out. Each stage starts from the pose the one before it left, so their order matters.
 */
#include "jobs/parking_car.h"

#include <gtest/gtest.h>

#include "jobs_scene.h"
#include "platform/kit/follow_camera.h"

namespace sky::test {
namespace {

// A car facing +x (turned 90 degrees) and its driver standing by.
constexpr const char* kCarScene = R"({"objects": [
  {"id": "car", "name": "parkcollider", "rotation": [0, 90, 0], "components": [
    {"type": "Rigidbody"}, {"type": "BoxCollider", "size": [1.8, 1.4, 4.2]},
    {"type": "ParkingCar", "driver": "#driver", "followCamera": "#cam/FollowCamera"}]},
  {"id": "driver", "name": "FPS Player", "position": [0, 0, -3]},
  {"id": "cam", "name": "Camera", "components": [{"type": "FollowCamera", "target": "#driver/Transform"}]}
]})";

constexpr float kStep = 0.02f;

TEST(ParkingCar, TheStickDrivesTheCarOnlyWhileThePlayerIsInIt) {
  TestWorld tw;
  tw.load_scene_text(kCarScene, "Garage");
  tw.step(1, kStep);
  auto* car = tw.component<ParkingCar>("parkcollider");
  Transform& body = tw.find("parkcollider")->transform();
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(0.5, kStep);
  EXPECT_NEAR(body.position().x, 0, 1e-4f) << "nobody in it";
  // A freely falling body would drop about 1.2 m in this half second.
  EXPECT_NEAR(body.position().y, 0, 1e-4f) << "a kinematic body: it does not fall";

  car->GetIn();
  EXPECT_FALSE(active(tw, "FPS Player"));
  EXPECT_EQ(tw.component<FollowCamera>("Camera")->target.get(), &body);
  tw.step_seconds(1, kStep);
  // One step at 4 m/s covers 0.08 m, so the tolerance allows for a single step more or less.
  EXPECT_NEAR(body.position().x, 4, 0.1f) << "4 m/s along its heading";
  EXPECT_NEAR(body.position().z, 0, 1e-3f);

  // Steering turns it only while it rolls.
  tw.set_axis("VerticalJoystick", 0);
  tw.set_axis("HorizontalJoystick", 1);
  tw.step_seconds(1, kStep);
  EXPECT_NEAR(body.forward().x, 1, 1e-4f);
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(1.5, kStep);  // 90 degrees at 60 a second, turning right: from +x to -z
  // A tolerance of 0.05 on this component still accepts a heading about 18 degrees off.
  EXPECT_NEAR(body.forward().z, -1, 0.05f);

  tw.set_axis("VerticalJoystick", 0);
  car->GetOut();
  tw.step(1, kStep);
  EXPECT_TRUE(active(tw, "FPS Player"));
  const Vec3 beside = tw.find("FPS Player")->transform().position() - body.position();
  EXPECT_NEAR(glm::length(beside), 2, 1e-3f);
  // With the distance of 2 checked above, -2 along the right axis means straight out to the side,
  // neither ahead nor behind.
  EXPECT_NEAR(glm::dot(beside, body.right()), -2, 1e-3f) << "out on the car's left";
  EXPECT_EQ(tw.component<FollowCamera>("Camera")->target.get(), &tw.find("FPS Player")->transform());
}

}  // namespace
}  // namespace sky::test
