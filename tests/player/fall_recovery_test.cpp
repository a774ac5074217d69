// A hero who leaves the playable volume comes back to the last safe ground
// he stood on, once, with one log line, in a real Bullet world.
#include "player/fall_recovery.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/rigidbody.h"
#include "player/actions.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// A 40 x 40 m street slab (top at y = 0) with a roof on it, and the hero.
const char* kScene = R"({"objects": [
  {"id": "street", "name": "Street", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"id": "roof", "name": "Roof", "position": [10, 1.5, 10], "components": [{"type": "BoxCollider", "size": [6, 3, 6]}]},
  {"id": "hero", "name": "Player", "tag": "Player", "layer": "Player", "position": [2, 0, 3], "components": [
    {"type": "Rigidbody", "mass": 70, "freezeRotation": true},
    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "FallRecovery"}]}
]})";

TEST(FallRecovery, AHeroOutOfTheVolumeComesBackToSafeGroundOnceWithOneLine) {
  struct Case {
    const char* name;
    Vec3 lost_at;     // where the hero is put
    Vec3 velocity;    // and how fast he goes on
  };
  const Case cases[] = {
      {"just under the street slab", {2, -2.5f, 3}, {0, -3, 0}},
      {"kilometres below", {5, -2500, 5}, {0, -200, 0}},
      {"off the edge of the slab", {27, 0.5f, 3}, {6, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(kScene));
    tw.step_seconds(0.5, kFrame);
    GameObject& hero = *tw.find("Player");
    const Vec3 safe = hero.transform().position();
    ASSERT_NEAR(safe.y, 0, 0.05f);

    hero.transform().set_position(c.lost_at);
    hero.get_component<Rigidbody>()->set_velocity(c.velocity);
    tw.step_seconds(1.0, kFrame);
    EXPECT_LT(glm::length(hero.transform().position() - safe), 0.15f) << "back within a second";
    EXPECT_EQ(lines_starting_with(tw.log().text(), "FallRecovery: Player left the playable area at "), 1);
    tw.step_seconds(2.0, kFrame);
    EXPECT_LT(glm::length(hero.transform().position() - safe), 0.15f) << "and stays on the street";
    EXPECT_EQ(lines_starting_with(tw.log().text(), "FallRecovery: Player left the playable area at "), 1) << "once";
    EXPECT_FALSE(tw.component<FallRecovery>("Player")->recovering());
  }
}

TEST(FallRecovery, SafeGroundIsWhereTheHeroLastStoodUpright) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(kScene));
  tw.step_seconds(0.5, kFrame);
  GameObject& hero = *tw.find("Player");
  auto* recovery = hero.get_component<FallRecovery>();
  hero.transform().set_position({10, 3.05f, 10});  // onto the roof
  tw.step_seconds(0.5, kFrame);
  EXPECT_NEAR(recovery->safe_ground().y, 3, 0.06f) << "the roof is ground too";
  // Flying on the web (kinematic) or in the air is never safe ground.
  hero.get_component<Rigidbody>()->isKinematic = true;
  hero.transform().set_position({-5, 0.0f, -5});
  tw.step_seconds(0.2, kFrame);
  EXPECT_NEAR(recovery->safe_ground().x, 10, 0.1f);
  EXPECT_NEAR(recovery->floor_height(), -FallRecovery::kBelowGround, 1e-3) << "the lowest ground is the street";
  // The slab's rim (within 1.5 m of its edge at x = 20) is no place to come back to.
  hero.get_component<Rigidbody>()->isKinematic = false;
  hero.transform().set_position({19.2f, 0.02f, 0});
  tw.step_seconds(0.3, kFrame);
  EXPECT_NEAR(recovery->safe_ground().x, 10, 0.1f);
}

}  // namespace
}  // namespace sky::test
