// The follow camera against real colliders: pulled in front of what stands
// between it and the hero and eased back out, kept out of the ground, and
// swinging back behind a running hero unless the player is turning it.
#include "platform/kit/follow_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_system.h"
#include "support/fixture.h"

namespace sky {
namespace {

using test::TestWorld;
constexpr float kFrame = 1.0f / 60;

// A floor, the hero at the origin facing +z, the camera 5 m behind the point
// 2 m above him, and `extra` objects.
std::string camera_scene(const std::string& extra = "", const std::string& camera_fields = "") {
  return R"({"objects": [
    {"id": "floor", "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
    {"id": "p", "name": "Hero", "layer": "Player"},
    {"id": "cam", "name": "Cam", "tag": "MainCamera",
     "components": [{"type": "Camera"}, {"type": "FollowCamera", "target": "#p/Transform", "targetOffset": [0, 2, 0],
                    "distance": 5, "yaw": 0, "pitch": 10, "smoothing": 0)" + camera_fields + R"(}]})" +
         (extra.empty() ? "" : ",\n" + extra) + "]}";
}

bool inside_something(TestWorld& tw, const Vec3& p) {
  return !PhysicsSystem::of(tw.world()).overlap_sphere(p, 0.1f, LayerMask{~0u}, QueryTriggers::Ignore).empty();
}

TEST(FollowCameraCollision, AWallBetweenPullsTheCameraInFrontAndItEasesBackOutWhenTheWallGoes) {
  struct Case {
    const char* name;
    std::string blocker;
  };
  const Case cases[] = {
      {"a wall", R"({"id": "w", "name": "Blocker", "active": false, "position": [0, 2, -2.5],
                     "components": [{"type": "BoxCollider", "size": [8, 6, 0.3]}]})"},
      {"a character", R"({"id": "w", "name": "Blocker", "active": false, "layer": "Enemy", "position": [0, 1.5, -2.5],
                          "components": [{"type": "Rigidbody", "isKinematic": true},
                                         {"type": "CapsuleCollider", "radius": 0.4, "height": 3.5}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(camera_scene(c.blocker)));
    tw.step(2, kFrame);
    Transform& cam = tw.find("Cam")->transform();
    const Vec3 free = cam.position();
    ASSERT_LT(free.z, -4.5f);

    tw.find("Blocker")->set_active(true);  // steps in between
    tw.step(3, kFrame);
    EXPECT_GT(cam.position().z, -2.5f + 0.15f) << "in front of the blocker within a few frames";
    EXPECT_FALSE(inside_something(tw, cam.position()));
    const float held = tw.component<FollowCamera>("Cam")->held_distance();
    EXPECT_LT(held, 2.6f);

    tw.world().destroy(*tw.find("Blocker"));  // gone at the end of this frame
    tw.step(2, kFrame);
    const float next = tw.component<FollowCamera>("Cam")->held_distance();
    EXPECT_GT(next, held);
    EXPECT_LT(next, 4.9f) << "eases out, no jump";
    tw.step_seconds(2, kFrame);
    EXPECT_NEAR(glm::distance(cam.position(), free), 0, 0.05f) << "back out where it was";
  }
}

TEST(FollowCameraCollision, AnEnemyFightingBesideTheHeroLeavesTheCameraOut) {
  // Right behind the hero, within reach of his fists: pulling in front of it
  // would put the camera inside the two of them.
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(camera_scene(R"({"id": "e", "name": "Fighter", "layer": "Enemy", "position": [0, 0, -0.9],
      "components": [{"type": "Rigidbody", "isKinematic": true},
                     {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]}]})")));
  tw.step(5, kFrame);
  EXPECT_GT(tw.component<FollowCamera>("Cam")->held_distance(), 4.9f);
}

TEST(FollowCameraCollision, LookingUpFromLowKeepsTheCameraAboveTheGround) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(camera_scene("", R"(, "targetOffset": [0, 0.3, 0])")));
  tw.step(2, kFrame);
  tw.set_axis(FollowCamera::kLookVertical, 1);  // as far up as it goes: the wanted spot is under the floor
  tw.step_seconds(1, kFrame);
  const Vec3 p = tw.find("Cam")->transform().position();
  EXPECT_GT(p.y, 0.1f);
  EXPECT_FALSE(inside_something(tw, p));
}

TEST(FollowCameraTurn, SwingsBehindARunningHeroUnlessThePlayerTurnedIt) {
  struct Case {
    const char* name;
    bool player_turns;
    float yaw_after;  // after 1.5 s of running along +x
  };
  for (Case c : {Case{"hands off", false, 90}, Case{"turned by hand just before", true, 0}}) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(camera_scene("", R"(, "turnSpeed": 0)")));
    tw.step(2, kFrame);
    Transform& hero = tw.find("Hero")->transform();
    hero.set_euler_angles({0, 90, 0});
    if (c.player_turns) {
      tw.set_axis(FollowCamera::kLookHorizontal, 1);  // turnSpeed 0: a hand on the axis that turns nothing
      tw.step(1, kFrame);
      tw.set_axis(FollowCamera::kLookHorizontal, 0);
    }
    for (int i = 0; i < 90; ++i) {
      hero.translate(Vec3{5 * kFrame, 0, 0});  // 5 m/s
      tw.step(1, kFrame);
    }
    EXPECT_NEAR(tw.component<FollowCamera>("Cam")->yaw, c.yaw_after, 6);
  }
  // Standing still, the camera stays where the player left it.
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(camera_scene()));
  tw.find("Hero")->transform().set_euler_angles({0, 90, 0});
  tw.step_seconds(2, kFrame);
  EXPECT_NEAR(tw.component<FollowCamera>("Cam")->yaw, 0, 1e-3);
}

}  // namespace
}  // namespace sky
