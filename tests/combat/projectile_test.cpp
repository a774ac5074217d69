// The energy ball's flight: straight ahead at its speed, ended by a strike on
// its hit layers or by its lifetime, so a long fight leaves no balls behind.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/projectile.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

constexpr float kFrame = 1.0f / 50;

TEST(Projectile, FliesAheadAndEndsOnAStrikeOrWhenItsTimeIsUp) {
  struct Case {
    const char* what;
    const char* ball;        // Projectile fields
    const char* wall_layer;  // a wall 5 m ahead on this layer
    float ends_after;        // game seconds, within a frame or two
  };
  const Case cases[] = {
      {"strikes a wall on its layers", R"("speed": 10, "lifetime": 3, "hitLayers": ["Default"])", "Default", 0.45f},
      {"flies through a layer it ignores", R"("speed": 10, "lifetime": 1.5, "hitLayers": ["Default"])", "Water", 1.5f},
      {"no lifetime ends it at once", R"("speed": 10, "lifetime": 0, "hitLayers": [])", "Default", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    tw.load_scene_text(std::string(R"({"objects": [
      {"id": "wall", "name": "Wall", "layer": ")") + c.wall_layer + R"(", "position": [0, 1, 5],
       "components": [{"type": "BoxCollider", "size": [4, 4, 0.5]}]},
      {"id": "ball", "name": "EnergyBall", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.2},
        {"type": "Projectile", )" + c.ball + R"(}]}
    ]})");
    Ref<GameObject> ball(tw.find("EnergyBall"));
    double ended = -1;
    float last_z = 0;
    for (int i = 0; i < 200 && ended < 0; ++i) {
      tw.step(1, kFrame);
      if (!ball) ended = tw.world().clock().time();
      else last_z = ball->transform().position().z;
    }
    ASSERT_GE(ended, 0) << "the ball never ended";
    EXPECT_NEAR(ended, c.ends_after, 2.5 * kFrame);
    if (c.ends_after > 1) {
      EXPECT_GT(last_z, 10) << "it flew on through the ignored wall";
    }
  }
}

}  // namespace
}  // namespace sky::test
