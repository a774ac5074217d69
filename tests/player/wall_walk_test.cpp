// The wall walker in a real Bullet world: its own gravity along its normal,
// the plain jump, and the one-second leap onto a wall in reach.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "player/qm_char_controller.h"
#include "support/fixture.h"

namespace sky {
namespace {

using test::TestWorld;

constexpr float kFrame = 1.0f / 50;

/// Presses `button` inside the next frame, after input polling (a press made
/// between frames is cleared by the next frame's polling).
void press_next_frame(TestWorld& tw, const std::string& button) {
  auto pending = std::make_shared<bool>(true);
  tw.world().add_frame_hook(FramePhase::AfterInput, [&tw, button, pending] {
    if (*pending) tw.world().input().press(button);
    *pending = false;
  });
}

/// A walker (a unit box with its origin at the centre) at `position` facing +z;
/// a floor when `floor`; a wall whose near face is at z = `wall_z`.
void load(TestWorld& tw, const std::string& position, bool floor, float wall_z) {
  std::string scene = R"({"objects": [
    {"id": "walker", "name": "Walker", "position": )" + position + R"(,
     "components": [{"type": "Rigidbody", "useGravity": false},
                    {"type": "BoxCollider", "size": [1, 1, 1]},
                    {"type": "QM_CharController", "boxCollider": "#walker/BoxCollider"}]},
    {"id": "wall", "name": "Wall", "position": [0, 10, )" + std::to_string(wall_z + 0.5f) + R"(],
     "components": [{"type": "BoxCollider", "size": [20, 20, 1]}]})";
  if (floor)
    scene += R"(, {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
                   "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";
  scene += "]}";
  ASSERT_TRUE(tw.load_scene_text(scene));
}

struct Walker {
  TestWorld& tw;
  GameObject& object() { return *tw.find("Walker"); }
  QM_CharController& controller() { return *object().get_component<QM_CharController>(); }
  Rigidbody& body() { return *object().get_component<Rigidbody>(); }
  Vec3 position() { return object().transform().position(); }
};

void expect_near(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(QM_CharController, StandsOnTheFloorUnderItsOwnGravity) {
  TestWorld tw;
  load(tw, "[0, 2, 0]", true, 30);
  Walker w{tw};
  tw.step_seconds(1.5, kFrame);
  EXPECT_EQ(w.controller().distGround, 1.0f);  // size.y - centre.y
  EXPECT_TRUE(w.controller().isGrounded);
  EXPECT_NEAR(w.position().y, 0.5f, 0.02f);
  expect_near(w.controller().myNormal, kUp, 1e-3f);
}

TEST(QM_CharController, JumpLeapsToAWallInReachOrJumpsPlainly) {
  struct Case {
    const char* name;
    bool floor;
    float wall_z;
    bool leaps;
    bool plain_jump;
  };
  const Case cases[] = {
      {"wall 6 ahead, on the floor", true, 6, true, false},
      {"wall 9.5 ahead, in the air", false, 9.5f, true, false},
      {"wall out of reach, on the floor", true, 15, false, true},
      {"wall out of reach, in the air: nothing", false, 15, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    load(tw, c.floor ? "[0, 0.5, 0]" : "[0, 15, 0]", c.floor, c.wall_z);
    Walker w{tw};
    tw.step_seconds(0.3, kFrame);
    ASSERT_EQ(w.controller().isGrounded, c.floor);
    const Vec3 v_before = w.body().velocity();
    press_next_frame(tw, "Jump");
    tw.step(1, kFrame);
    EXPECT_EQ(w.controller().jumping, c.leaps);
    EXPECT_EQ(w.body().isKinematic, c.leaps);
    const Vec3 v_after = w.body().velocity();
    if (c.plain_jump) {
      EXPECT_NEAR(v_after.y - v_before.y, 10.0f, 0.5f);
    } else if (!c.leaps) {
      EXPECT_LT(v_after.y, v_before.y + 0.5f);
    }
    if (!c.leaps) continue;

    const Vec3 start = w.position();
    tw.step_seconds(0.5, kFrame);  // half way, and still leaping
    EXPECT_TRUE(w.controller().jumping);
    const Vec3 wall_stand = Vec3(start.x, start.y, c.wall_z - 1.5f);  // distGround + 0.5 off the face
    expect_near(w.position(), start + (wall_stand - start) * 0.5f, 0.1f * glm::distance(start, wall_stand));
    tw.step_seconds(0.56, kFrame);
    EXPECT_FALSE(w.controller().jumping);
    EXPECT_FALSE(w.body().isKinematic);
    expect_near(w.controller().myNormal, Vec3(0, 0, -1), 1e-4f);
    expect_near(w.object().transform().up(), Vec3(0, 0, -1), 1e-3f);
  }
}

TEST(QM_CharController, WalksUpTheWallAndStaysOnIt) {
  TestWorld tw;
  load(tw, "[0, 0.5, 0]", true, 6);
  Walker w{tw};
  tw.step_seconds(0.3, kFrame);
  press_next_frame(tw, "Jump");
  tw.step_seconds(1.5, kFrame);  // leap, then settle onto the wall
  ASSERT_FALSE(w.controller().jumping);
  EXPECT_TRUE(w.controller().isGrounded);
  EXPECT_NEAR(w.position().z, 5.5f, 0.02f);  // resting against the face
  // Forward now points up the wall.
  tw.set_axis("Vertical", 1);
  tw.step_seconds(1.0, kFrame);
  tw.set_axis("Vertical", 0);
  const Vec3 high = w.position();
  EXPECT_GT(high.y, 5.0f);
  tw.step_seconds(3.0, kFrame);
  expect_near(w.position(), high, 0.05f);
  EXPECT_TRUE(w.controller().isGrounded);
  expect_near(w.controller().myNormal, Vec3(0, 0, -1), 1e-3f);
}

TEST(QM_CharController, NormalDriftsBackUpWithNothingBelow) {
  TestWorld tw;
  load(tw, "[0, 40, 0]", false, 30);
  Walker w{tw};
  tw.step_seconds(0.1, kFrame);
  w.controller().myNormal = glm::normalize(Vec3(1, 1, 0));
  tw.step_seconds(1.0, kFrame);
  EXPECT_FALSE(w.controller().isGrounded);
  EXPECT_EQ(w.controller().surfaceNormal, kUp);
  EXPECT_GT(w.controller().myNormal.y, 0.999f * glm::length(w.controller().myNormal));
}

}  // namespace
}  // namespace sky
