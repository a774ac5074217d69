#include "platform/render/render_system.h"

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/character_look.h"
#include "platform/render/mesh_renderer.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// A camera at the origin looking down +z; in front of it a crate, a thug and a
// web line; a sun and a street lamp; behind the camera a second crate and a
// second thug; one crate in a switched-off parent.
const char* kStreet = R"({"objects": [
  {"id": "cam", "name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"id": "sun", "name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "intensity": 1.2}]},
  {"id": "lamp", "name": "Lamp", "position": [2, 4, 8], "components": [{"type": "Light", "lightType": "Point",
    "range": 6}]},
  {"id": "crate", "name": "Crate", "position": [0, 0, 10], "components": [{"type": "MeshRenderer",
    "mesh": "mesh:cube", "materials": ["material:road"]}]},
  {"id": "behind", "name": "Behind", "position": [0, 0, -30], "components": [{"type": "MeshRenderer",
    "mesh": "mesh:cube", "materials": ["material:road"]}]},
  {"id": "shed", "name": "Shed", "active": false},
  {"id": "stored", "name": "Stored", "parent": "#shed", "position": [0, 0, 10], "components": [
    {"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:road"]}]},
  {"id": "thug", "name": "Thug", "position": [1, 0, 6], "components": [{"type": "CharacterLook",
    "torso": "material:road", "head": "material:road", "arms": "material:road", "legs": "material:road"}]},
  {"id": "away", "name": "Away", "position": [1, 0, -40], "components": [{"type": "CharacterLook",
    "torso": "material:road", "head": "material:road", "arms": "material:road", "legs": "material:road"}]},
  {"id": "web", "name": "Web", "components": [{"type": "LineRenderer", "positions": [[0, 1, 2], [0, 3, 9]],
    "material": "material:web"}]}
]})";

class Bridge : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(tw.load_scene_text(kStreet)); }
  RenderSystem& system() { return RenderSystem::of(tw.world()); }
  /// Groups drawn (seen) and culled as the renderer would count them.
  std::pair<int, int> seen_and_culled(const DrawList& list) const {
    const Frustum view(view_matrices(list.view, 320, 240).view_projection);
    int seen = 0, culled = 0;
    for (const DrawGroup& g : list.groups) (view.sees(g.centre, g.extent) ? seen : culled)++;
    return {seen, culled};
  }
  TestWorld tw;
};

TEST_F(Bridge, OnlyActiveEnabledComponentsAreRegisteredAndTheyComeAndGoWithTheirState) {
  EXPECT_EQ(system().mesh_renderers().size(), 2u) << "the stored crate's parent is off";
  EXPECT_EQ(system().character_looks().size(), 2u);
  EXPECT_EQ(system().line_renderers().size(), 1u);
  EXPECT_EQ(system().lights().size(), 2u);

  auto* crate = tw.component<MeshRenderer>("Crate");
  const struct {
    const char* change;
    std::function<void()> apply;
    size_t renderers;
  } cases[] = {
      {"the crate switched off", [&] { crate->set_enabled(false); }, 1},
      {"the crate back on", [&] { crate->set_enabled(true); }, 2},
      {"the shed opened", [&] { tw.find("Shed")->set_active(true); }, 3},
      {"the crate's object off", [&] { tw.find("Crate")->set_active(false); }, 2},
      {"the crate's object on", [&] { tw.find("Crate")->set_active(true); }, 3},
      {"the shed's crate destroyed", [&] { tw.world().destroy(*tw.find("Shed/Stored")); }, 2},
  };
  for (const auto& c : cases) {
    c.apply();
    tw.step();
    EXPECT_EQ(system().mesh_renderers().size(), c.renderers) << c.change;
  }
  // A copy of a drawn object draws too.
  tw.world().instantiate(*tw.find("Thug"), Vec3(0, 0, 5), Quat(1, 0, 0, 0));
  tw.step();
  EXPECT_EQ(system().character_looks().size(), 3u) << "a thug copied";
}

TEST_F(Bridge, AFrameListHoldsTheCameraViewLightsMeshesFiguresAndLines) {
  tw.step();
  const DrawList& list = system().collect(320, 240);
  EXPECT_EQ(list.view.eye, Vec3(0));
  EXPECT_NEAR(list.view.forward.z, 1, 1e-5f) << "the camera looks down +z";
  ASSERT_EQ(list.lights.size(), 2u);
  EXPECT_EQ(list.lights[0].kind, LightKind::Directional);
  EXPECT_FLOAT_EQ(list.lights[0].intensity, 1.2f);
  EXPECT_EQ(list.lights[1].kind, LightKind::Point);
  EXPECT_EQ(list.lights[1].position, Vec3(2, 4, 8));

  // Two crates and two figures: four groups. The figure behind the camera is counted but not posed.
  ASSERT_EQ(list.groups.size(), 4u);
  EXPECT_EQ(seen_and_culled(list), std::make_pair(2, 2));
  EXPECT_EQ(list.groups[0].count, 1u) << "the crate: one sub-mesh";
  EXPECT_GT(list.groups[2].count, 8u) << "the thug in view: every part of the figure";
  EXPECT_EQ(list.groups[3].count, 0u) << "the thug behind the camera: nothing posed";
  ASSERT_EQ(list.lines.size(), 1u);
  EXPECT_EQ(list.lines[0].count, 2u);
  EXPECT_EQ(list.line_points[1], Vec3(0, 3, 9));
}

TEST_F(Bridge, AnObjectDestroyedThisFrameIsNoLongerDrawnAndNoCameraLooksAtTheOrigin) {
  tw.world().destroy(*tw.find("Crate"));
  tw.world().destroy(*tw.find("Camera"));
  const DrawList& list = system().collect(320, 240);
  EXPECT_EQ(list.groups.size(), 3u) << "the destroyed crate goes before the end of the frame";
  EXPECT_EQ(list.view.eye, Vec3(0, 8, -15)) << "a destroyed camera is no main camera";
  EXPECT_NEAR(glm::length(list.view.forward - glm::normalize(-list.view.eye)), 0, 1e-5f);
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST(RopeLines, ATubeLineIsOneLitCylinderPerSegmentFromPointToPoint) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"id": "web", "name": "Web", "components": [{"type": "LineRenderer", "positions": [[0, 1, 2], [0, 3, 9], [1, 3, 9]],
      "width": 0.05, "material": "material:web", "tube": true}]}]})"));
  tw.step(1);
  const DrawList& list = RenderSystem::of(tw.world()).collect(320, 240);
  EXPECT_TRUE(list.lines.empty()) << "no flat band";
  ASSERT_EQ(list.meshes.size(), 2u);
  ASSERT_EQ(list.groups.size(), 1u);
  const Vec3 ends[][2] = {{{0, 1, 2}, {0, 3, 9}}, {{0, 3, 9}, {1, 3, 9}}};
  for (size_t i = 0; i < 2; ++i) {
    const MeshDraw& d = list.meshes[i];
    // The cylinder's ends (y = +-1) land on the segment's points; its radius (0.5) on half the width.
    const Vec3 top = Vec3(d.model * Vec4(0, 1, 0, 1)), bottom = Vec3(d.model * Vec4(0, -1, 0, 1));
    EXPECT_LT(glm::distance(bottom, ends[i][0]), 1e-4f);
    EXPECT_LT(glm::distance(top, ends[i][1]), 1e-4f);
    const Vec3 rim = Vec3(d.model * Vec4(0.5f, 0, 0, 1)) - Vec3(d.model * Vec4(0, 0, 0, 1));
    EXPECT_NEAR(glm::length(rim), 0.025f, 1e-5f);
    EXPECT_FALSE(d.cast_shadows);
  }
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// Street furniture leaves the frame past its draw distance from the camera (0 keeps it at any
// distance), and a far model is drawn only from its start on.
TEST(DrawDistance, AMeshOutsideItsDistancesFromTheCameraIsLeftOutOfTheFrame) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"id": "bench", "name": "Bench", "position": [0, 0, 30], "components": [{"type": "MeshRenderer",
      "mesh": "mesh:cube", "materials": ["material:road"], "drawDistance": 25}]}]})"));
  tw.step(1);
  auto* bench = tw.component<MeshRenderer>("Bench");
  GameObject* camera = tw.find("Camera");
  ASSERT_NE(bench, nullptr);
  const struct {
    float draw_distance, draw_from;
    Vec3 camera;
    bool drawn;
  } cases[] = {
      {25, 0, {0, 0, 0}, false},    // 30 m off
      {25, 0, {0, 0, 6}, true},     // 24 m off
      {25, 0, {0, 0, 60}, false},   // behind it, 30 m off: the distance, not the view, leaves it out
      {25, 0, {18, 0, 12}, false},  // 25.5 m off to the side
      {0, 0, {0, 0, -500}, true},   // no limit
      {31, 0, {0, 0, 0}, true},
      // A far model: drawn from its start on, with or without an end.
      {0, 25, {0, 0, 0}, true},
      {0, 25, {0, 0, 6}, false},
      {40, 25, {0, 0, -9}, true},   // 39 m off
      {40, 25, {0, 0, -11}, false}, // 41 m off
  };
  for (const auto& c : cases) {
    bench->drawDistance = c.draw_distance;
    bench->drawFrom = c.draw_from;
    camera->transform().set_position(c.camera);
    const DrawList& list = RenderSystem::of(tw.world()).collect(320, 240);
    const bool drawn = !list.meshes.empty();
    EXPECT_EQ(drawn, c.drawn) << "draw distance " << c.draw_distance << ", from " << c.draw_from << ", camera at "
                              << c.camera.x << ", " << c.camera.z;
  }
}

}  // namespace
}  // namespace sky::test
