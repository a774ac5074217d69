/*
 * Pins down which camera a world reports as its main one and which objects a tag lookup returns,
 * while tags, activity, depth and lifetime change. The first test gives each table row a freshly
 * loaded level, makes one change, then asks at once and again a frame later. The second carries a
 * single world through a chain of changes, so its statements depend on their order. Both compare
 * object names, which keeps a failure readable.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fixture.h"

namespace sky::test {
namespace {

// The cameras of a level: the intro camera, the gameplay camera on a rig (the
// highest depth, so the main one), a spare camera that is not tagged, and a
// tagged marker without a camera.
const char* kCameras = R"({"objects": [
  {"id": "intro", "name": "Intro", "tag": "MainCamera", "components": [{"type": "Camera", "depth": 0}]},
  {"id": "rig", "name": "Rig"},
  {"id": "play", "name": "Gameplay", "tag": "MainCamera", "parent": "#rig", "components": [{"type": "Camera", "depth": 1}]},
  {"id": "spare", "name": "Spare", "components": [{"type": "Camera", "depth": 5}]},
  {"id": "mark", "name": "Marker", "tag": "MainCamera"}
]})";

// A null main camera turns into "(none)", so a row can expect the absence of one with the same
// string comparison.
std::string main_camera_name(World& w) {
  const Camera* c = Camera::main(w);
  return c ? c->game_object().name() : "(none)";
}

TEST(MainCamera, FollowsEveryChangeOfTagActivityCameraAndDepth) {
  struct Case {
    const char* change;
    std::function<void(TestWorld&)> apply;
    const char* expect;
  };
  // Declared ahead of the table because rows capture it by reference and run later, in the loop.
  auto camera = [](TestWorld& tw, const char* path) { return tw.component<Camera>(path); };
  const Case cases[] = {
      {"nothing", [](TestWorld&) {}, "Gameplay"},
      {"the main one untagged", [](TestWorld& tw) { tw.find("Rig/Gameplay")->set_tag("Untagged"); }, "Intro"},
      {"the main one tagged otherwise", [](TestWorld& tw) { tw.find("Rig/Gameplay")->set_tag("Player"); }, "Intro"},
      {"an untagged camera tagged", [](TestWorld& tw) { tw.find("Spare")->set_tag("MainCamera"); }, "Spare"},
      {"its parent switched off", [](TestWorld& tw) { tw.find("Rig")->set_active(false); }, "Intro"},
      {"switched off", [](TestWorld& tw) { tw.find("Rig/Gameplay")->set_active(false); }, "Intro"},
      {"switched off and on again",
       [](TestWorld& tw) {
         // The step lets a whole frame pass with the rig off, so switching it on has to bring the
         // camera back, not just cancel a pending change.
         tw.find("Rig")->set_active(false);
         tw.step(1);
         tw.find("Rig")->set_active(true);
       },
       "Gameplay"},
      {"its camera disabled", [&](TestWorld& tw) { camera(tw, "Rig/Gameplay")->set_enabled(false); }, "Intro"},
      {"destroyed, within the frame", [](TestWorld& tw) { tw.world().destroy(*tw.find("Rig/Gameplay")); }, "Intro"},
      {"destroyed, after the frame",
       [](TestWorld& tw) {
         // Only the parent is destroyed here; the gameplay camera has to go with it.
         tw.world().destroy(*tw.find("Rig"));
         tw.step(1);
       },
       "Intro"},
      {"another one deeper", [&](TestWorld& tw) { camera(tw, "Intro")->depth = 2; }, "Intro"},
      {"the main one shallower", [&](TestWorld& tw) { camera(tw, "Rig/Gameplay")->depth = -1; }, "Intro"},
      // Equal depths: the one made first wins, also when it was re-tagged since.
      {"equal depths", [&](TestWorld& tw) { camera(tw, "Intro")->depth = 1; }, "Intro"},
      {"equal depths after a re-tag",
       [&](TestWorld& tw) {
         // Intro ends at depth 1, level with Gameplay. It comes earlier in the scene, so it wins;
         // ranking by time of tagging would answer Gameplay.
         tw.find("Intro")->set_tag("Untagged");
         tw.step(1);
         tw.find("Intro")->set_tag("MainCamera");
         camera(tw, "Intro")->depth = 1;
       },
       "Intro"},
      {"a new camera deeper",
       [](TestWorld& tw) {
         GameObject& g = tw.world().create_object("Celebration");
         g.set_tag("MainCamera");
         g.add_component<Camera>()->depth = 3;
       },
       "Celebration"},
      {"a copy of the main one, deeper",
       [&](TestWorld& tw) {
         // No tag is set on the copy, so the row also needs instantiate to carry the tag over. The
         // new name tells it from its source.
         GameObject* copy = tw.world().instantiate(*tw.find("Rig/Gameplay"), Vec3(0), Quat(1, 0, 0, 0));
         copy->set_name("Copy");
         copy->get_component<Camera>()->depth = 4;
       },
       "Copy"},
      {"a camera added to the marker", [](TestWorld& tw) { tw.find("Marker")->add_component<Camera>()->depth = 9; },
       "Marker"},
      {"every tagged one gone",
       [](TestWorld& tw) {
         // What remains is Spare, a camera without the tag, and Marker, the tag without a camera:
         // neither counts alone.
         tw.find("Intro")->set_tag("Untagged");
         tw.world().destroy(*tw.find("Rig/Gameplay"));
       },
       "(none)"},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(kCameras));
    tw.step(1);
    // Asking before the change matters: an answer remembered from here would show up as stale
    // below.
    ASSERT_EQ(main_camera_name(tw.world()), "Gameplay") << "the scene as loaded";
    c.apply(tw);
    EXPECT_EQ(main_camera_name(tw.world()), c.expect) << c.change;
    tw.step(1);
    EXPECT_EQ(main_camera_name(tw.world()), c.expect) << c.change << ", a frame later";
  }
}

TEST(MainCamera, TagLookupsKeepCreationOrderThroughRetagsAndPurges) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "a", "name": "A", "tag": "Enemy"}, {"id": "b", "name": "B", "tag": "Enemy"},
    {"id": "c", "name": "C", "tag": "Enemy"}, {"id": "d", "name": "D", "tag": "Enemy", "active": false},
    {"id": "u", "name": "U"}
  ]})"));
  World& w = tw.world();
  // Names are one letter each, so one joined string checks both membership and order.
  auto names = [&](const char* tag) {
    std::string out;
    for (GameObject* g : w.find_objects_with_tag(tag)) out += g->name();
    return out;
  };
  EXPECT_EQ(names("Enemy"), "ABC") << "inactive objects are not found";
  w.destroy(*tw.find("B"));
  EXPECT_EQ(names("Enemy"), "AC") << "an object being destroyed is not found";
  tw.step(1);  // the destroyed slot is closed up: later objects move down
  tw.find("A")->set_tag("Untagged");
  EXPECT_EQ(w.find_with_tag("Enemy")->name(), "C");
  // A is tagged again after C and D, yet must come first; order of tagging would give "CDAE".
  tw.find("A")->set_tag("Enemy");
  tw.find("D")->set_active(true);
  w.create_object("E").set_tag("Enemy");
  EXPECT_EQ(names("Enemy"), "ACDE") << "a re-tagged object keeps its place in creation order";
  EXPECT_EQ(w.find_with_tag("Enemy")->name(), "A");
  EXPECT_EQ(names("Untagged"), "U") << "the default tag is found too";
  EXPECT_EQ(w.find_with_tag("Nobody"), nullptr);
  EXPECT_EQ(names("Nobody"), "");
}

}  // namespace
}  // namespace sky::test
