// The side-job places' doors, walked into by the player of the shipped scenes
// (its capsule and rigid body in Bullet): a shut door stops him, an open one
// lets him through, and the wall round the doors is solid too.
#include <gtest/gtest.h>

#include <string>

#include "jobs_scene.h"

namespace sky::test {
namespace {

struct DoorWalk {
  const char* what;
  const char* scene;
  Vec3 start;
  float stick;             // VerticalJoystick; the rooms' cameras face -z (garage) and +z (showroom)
  const char* opened;      // a door the test opens (switches off) before the walk; "" for none
  bool swing_showroom;     // the showroom's leaves stand open, as their swing leaves them
  bool passes;             // ends past the door line, else stopped in front of it
};

const DoorWalk kWalks[] = {
    {"the garage's middle door, shut: nothing on the way opens it", "Garage", {0, 0, 0.5f}, 1, "", false, false},
    {"the same door opened", "Garage", {0, 0, 0.5f}, 1, "Door2", false, true},
    {"the left door, which the passage opens as the player comes", "Garage", {-3.2f, 0, 0.5f}, 1, "", false, true},
    {"the wall beside the doors", "Garage", {-8, 0, 0.5f}, 1, "", false, false},
    {"the showroom's shut leaves, from inside", "Showroom", {0, 0, 2}, -1, "", false, false},
    {"the showroom's leaves swung open", "Showroom", {0, 0, 2}, -1, "", true, true},
};

TEST(Doors, AShutDoorStopsThePlayerAndAnOpenOneLetsHimThrough) {
  for (const DoorWalk& w : kWalks) {
    SCOPED_TRACE(w.what);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene(w.scene));
    tw.step(2, kFrame);
    GameObject* player = tw.find("FPS Player");
    ASSERT_NE(player, nullptr);
    if (*w.opened) set_active(tw, w.opened, false);
    if (w.swing_showroom) {
      tw.find("DoorLeft")->transform().set_rotation(Quat(glm::radians(Vec3(0, 90, 0))));
      tw.find("DoorRight")->transform().set_rotation(Quat(glm::radians(Vec3(0, -90, 0))));
    }
    player->transform().set_position(w.start);
    tw.step(2, kFrame);
    tw.set_axis("VerticalJoystick", w.stick);
    tw.step_seconds(2, kFrame);
    // The door line: z = -2 in the garage (coming from +z), z = 0 in the showroom (coming from +z too).
    const float door_z = std::string(w.scene) == "Garage" ? -2.0f : 0.0f;
    const float z = player->transform().position().z;
    if (w.passes) {
      EXPECT_LT(z, door_z - 1) << "the player did not get through";
    } else {
      EXPECT_GT(z, door_z) << "the player walked through a shut door or a wall";
      EXPECT_LT(z, w.start.z - 0.5f) << "the player did not walk up to it";
    }
  }
}

}  // namespace
}  // namespace sky::test
