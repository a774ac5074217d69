#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/anim/animator.h"
#include "platform/render/character_look.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "screenshot_support.h"
#include "texture_folder.h"

namespace sky::test {
namespace {

// A camera 6 m behind the origin looking along +z at 1 m height, a sun from
// behind the camera's left shoulder, the day sky, and the given objects.
std::string stage(const std::string& objects, const std::string& sky = "sky_day",
                  const std::string& camera = R"("position": [0, 1, -6], "rotation": [0, 0, 0])",
                  const std::string& sun = "[50, 30, 0]") {
  std::string s = R"({"render": {"skybox": "material:)" + sky + R"("}, "objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", )" + camera + R"(, "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"id": "sun", "name": "Sun", "rotation": )" + sun + R"(, "components": [{"type": "Light", "lightType": "Directional"}]})";
  if (!objects.empty()) s += ",\n" + objects;
  return s + "]}";
}

std::string cube(const std::string& name, const std::string& material, const std::string& position,
                 const std::string& extra = "", const std::string& scale = "[1, 1, 1]") {
  return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "position": )" + position + R"(, "scale": )" + scale +
         (extra.empty() ? "" : ", " + extra) + R"(, "components": [{"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:)" +
         material + R"("]}]})";
}

// A grey 2 m post on a 30 m ground, seen from 14 m straight above; the sun comes down at 45
// degrees travelling +z, so the post throws a shadow about 2 m long towards +z.
std::string post_on_ground() {
  const std::string ground =
      R"({"id": "g", "name": "Ground", "scale": [30, 1, 30], "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:grey"]}]})";
  return stage(ground + ",\n" + cube("Post", "grey", "[0, 1, 0]", "", "[0.6, 2, 0.6]"), "sky_day",
               R"("position": [0, 14, 0], "rotation": [90, 0, 0])", "[45, 0, 0]");
}

class Drawing : public DrawingTest {
protected:
  /// A plain lit material made in code, so the test does not depend on the look of shipped ones.
  void paint(TestWorld& tw, const std::string& name, Color color) {
    Material m;
    m.color = color;
    m.smoothness = 0;
    tw.world().system<MaterialLibrary>().put(name, m);
  }
};

TEST_F(Drawing, ALitRedCubeIsRedAtTheCentreUnderASkyColouredTop) {
  TestWorld tw;
  paint(tw, "red", {0.9f, 0.05f, 0.05f, 1});
  ASSERT_TRUE(tw.load_scene_text(stage(cube("Cube", "red", "[0, 1, 0]", "", "[2, 2, 2]"))));
  const Frame f = draw(tw, "red_cube");
  const Vec3 centre = f.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 0.4f) << "centre " << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_LT(centre.g, centre.r * 0.35f);
  EXPECT_LT(centre.b, centre.r * 0.35f);
  const Vec3 top = f.mean(0, 0, kWidth, 8);
  const Material* day = tw.world().system<MaterialLibrary>().find("sky_day");
  EXPECT_GT(top.b, top.r) << "the sky above is blue";
  EXPECT_LT(glm::length(top - (Vec3(day->top) + Vec3(day->horizon)) * 0.5f), 0.25f)
      << "top " << top.r << " " << top.g << " " << top.b;
  EXPECT_GT(renderer().stats().draw_calls, 0);
}

TEST_F(Drawing, WithoutASkyTheMainCamerasBackgroundColourFillsTheFrame) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "low", "name": "Low", "tag": "MainCamera", "components": [{"type": "Camera", "depth": 0, "backgroundColor": [1, 0, 0]}]},
    {"id": "high", "name": "High", "tag": "MainCamera", "components": [{"type": "Camera", "depth": 2, "backgroundColor": [0.1, 0.8, 0.2]}]},
    {"id": "off", "name": "Off", "tag": "MainCamera", "active": false, "components": [{"type": "Camera", "depth": 9, "backgroundColor": [0, 0, 1]}]}]})"));
  const Vec3 c = draw(tw, "background").at(kWidth / 2, 10);
  EXPECT_LT(glm::length(c - Vec3(0.1f, 0.8f, 0.2f)), 0.02f) << "the active main camera with the highest depth draws: "
                                                              << c.r << " " << c.g << " " << c.b;
}

TEST_F(Drawing, DayAndNightSkiesGiveClearlyDifferentTops) {
  Vec3 tops[2];
  const char* skies[2] = {"sky_day", "sky_night"};
  for (int i = 0; i < 2; ++i) {
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(stage("", skies[i])));
    tops[i] = draw(tw, skies[i]).mean(0, 0, kWidth, kHeight / 4);
  }
  EXPECT_GT(brightness(tops[0]) - brightness(tops[1]), 0.3f)
      << "day " << brightness(tops[0]) << ", night " << brightness(tops[1]);
}

TEST_F(Drawing, AShadowCasterDarkensTheGroundBehindIt) {
  TestWorld tw;
  paint(tw, "grey", {0.6f, 0.6f, 0.6f, 1});
  ASSERT_TRUE(tw.load_scene_text(post_on_ground()));
  const Frame f = draw(tw, "shadow");
  const Vec2 shaded = pixel_of(Vec3(0, 0, 1.5f));
  const Vec2 open = pixel_of(Vec3(0, 0, -1.5f));
  const Vec3 in_shadow = f.mean(int(shaded.x) - 2, int(shaded.y) - 2, int(shaded.x) + 3, int(shaded.y) + 3);
  const Vec3 in_sun = f.mean(int(open.x) - 2, int(open.y) - 2, int(open.x) + 3, int(open.y) + 3);
  EXPECT_LT(brightness(in_shadow), brightness(in_sun) * 0.75f)
      << "shadow " << brightness(in_shadow) << ", open ground " << brightness(in_sun);
}

// The still casters' shadows are kept between frames: whatever changes, the shadow is where the
// caster is now, and none is left where it was.
TEST_F(Drawing, AShadowFollowsItsCasterWhenTheSceneChangesBetweenFrames) {
  struct Case {
    const char* label;
    std::function<void(TestWorld&, const std::function<void()>& frame)> change;
    int frames_after;          // frames drawn after the change, the last one looked at
    std::optional<Vec3> shade;  // ground in the post's shadow now
    Vec3 sun;                   // ground in the sun now (where the shadow was, or would be)
  };
  auto post = [](TestWorld& tw) { return tw.find("Post"); };
  const Case cases[] = {
      {"nothing changes", [](TestWorld&, const std::function<void()>&) {}, 1, Vec3(0, 0, 1.5f), Vec3(3, 0, 1.5f)},
      {"the post moved 3 m aside", [&](TestWorld& tw, const std::function<void()>&) { post(tw)->transform().set_position({3, 1, 0}); },
       1, Vec3(3, 0, 1.5f), Vec3(0, 0, 1.5f)},
      {"the post moved and has stood there long since",
       [&](TestWorld& tw, const std::function<void()>&) { post(tw)->transform().set_position({3, 1, 0}); }, 30, Vec3(3, 0, 1.5f),
       Vec3(0, 0, 1.5f)},
      {"the post moves every frame", [&](TestWorld& tw, const std::function<void()>& frame) {
         for (int i = 0; i < 20; ++i) {
           post(tw)->transform().set_position({3.0f * static_cast<float>(i) / 19.0f, 1, 0});
           frame();
         }
       }, 1, Vec3(3, 0, 1.5f), Vec3(0, 0, 1.5f)},
      {"the post is gone", [&](TestWorld& tw, const std::function<void()>&) { post(tw)->set_active(false); }, 1, std::nullopt,
       Vec3(0, 0, 1.5f)},
      {"the post went while the camera was away",
       [&](TestWorld& tw, const std::function<void()>& frame) {
         GameObject* cam = tw.find("Camera");
         cam->transform().set_position({80, 14, 0});
         frame();
         post(tw)->set_active(false);
         frame();
         cam->transform().set_position({0, 14, 0});
       },
       1, std::nullopt, Vec3(0, 0, 1.5f)},
      {"the camera rose 20 m (the shadow box moved)", [](TestWorld& tw, const std::function<void()>&) {
         tw.find("Camera")->transform().set_position({0, 34, 0});
       }, 1, Vec3(0, 0, 1.5f), Vec3(0, 0, -1.5f)},
      {"the sun sank from 45 to 30 degrees", [](TestWorld& tw, const std::function<void()>&) {
         tw.find("Sun")->transform().set_euler_angles({30, 0, 0});
       }, 1, Vec3(0, 0, 3), Vec3(0, 0, -1.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestWorld tw;
    paint(tw, "grey", {0.6f, 0.6f, 0.6f, 1});
    ASSERT_TRUE(tw.load_scene_text(post_on_ground()));
    // Long enough for the post to count as standing still (and be drawn into the kept shadows).
    for (int i = 0; i < 20; ++i) draw_world(tw.world());
    c.change(tw, [&] { draw_world(tw.world()); });
    for (int i = 1; i < c.frames_after; ++i) draw_world(tw.world());
    const Frame f = draw(tw, "shadow_follows");
    auto ground_at = [&](const Vec3& p) {
      const Vec2 px = pixel_of(p);
      return brightness(f.mean(int(px.x) - 2, int(px.y) - 2, int(px.x) + 3, int(px.y) + 3));
    };
    const float open = ground_at(Vec3(-4, 0, -4));  // never in the post's shadow
    EXPECT_GT(ground_at(c.sun), open * 0.9f) << "a shadow left behind: " << ground_at(c.sun) << ", open ground " << open;
    if (c.shade) {
      EXPECT_LT(ground_at(*c.shade), open * 0.75f) << "no shadow: " << ground_at(*c.shade) << ", open ground " << open;
    }
  }
}

TEST_F(Drawing, AStreetLightBrightensTheGroundNearItAtNight) {
  TestWorld tw;
  paint(tw, "grey", {0.6f, 0.6f, 0.6f, 1});
  const std::string ground =
      R"({"id": "g", "name": "Ground", "scale": [40, 1, 40], "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:grey"]}]})";
  const std::string lamp =
      R"({"id": "l", "name": "Lamp", "position": [-3, 1.5, 4], "components": [{"type": "Light", "lightType": "Point", "color": [1, 0.85, 0.6], "intensity": 2, "range": 5}]})";
  // Night: the sun is switched off, as the sky controller does.
  std::string scene = stage(ground + ",\n" + lamp, "sky_night", R"("position": [0, 6, -6], "rotation": [40, 0, 0])");
  ASSERT_TRUE(tw.load_scene_text(scene));
  tw.find("Sun")->set_active(false);
  const Frame f = draw(tw, "street_light");
  const Vec2 near = pixel_of(Vec3(-3, 0, 4)), far = pixel_of(Vec3(4, 0, 4));
  const Vec3 lit = f.mean(int(near.x) - 2, int(near.y) - 2, int(near.x) + 3, int(near.y) + 3);
  const Vec3 dark = f.mean(int(far.x) - 2, int(far.y) - 2, int(far.x) + 3, int(far.y) + 3);
  EXPECT_GT(brightness(lit), brightness(dark) + 0.2f) << "under the lamp " << brightness(lit) << ", away " << brightness(dark);
  EXPECT_GT(lit.r, lit.b) << "the lamp's warm colour shows";
}

TEST_F(Drawing, AWebLineCoversThePixelBetweenItsEnds) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(stage(R"({"id": "w", "name": "WebLine", "components": [{"type": "LineRenderer",
      "positions": [[-2, 0.5, 2], [2, 1.8, 2]], "width": 0.08, "material": "material:web"}]})")));
  const Frame f = draw(tw, "web_line");
  const Vec2 a = pixel_of(Vec3(-2, 0.5f, 2)), b = pixel_of(Vec3(2, 1.8f, 2));
  const Vec2 mid = (a + b) * 0.5f;
  const Vec3 on = f.at(int(mid.x + 0.5f), int(mid.y + 0.5f));
  const Vec3 off = f.at(int(mid.x + 0.5f), int(mid.y + 0.5f) - 12);
  EXPECT_GT(brightness(on), 0.9f) << "the web is white where it crosses the sky";
  EXPECT_GT(brightness(on) - brightness(off), 0.1f);
  EXPECT_LT(a.x, b.x) << "+x is on the right of a camera looking along +z";
}

TEST_F(Drawing, RepeatedMeshesShareOneDrawAndWhatIsOutOfViewIsCulled) {
  TestWorld tw;
  paint(tw, "grey", {0.6f, 0.6f, 0.6f, 1});
  std::string objects;
  // A 10 x 10 block of cubes in view, one cube behind the camera, one far to the side,
  // and a long wall whose centre is off screen but whose end is in view.
  for (int i = 0; i < 100; ++i) {
    const std::string pos = "[" + std::to_string(i % 10 - 5) + ", 0.5, " + std::to_string(5 + i / 10) + "]";
    objects += cube("C" + std::to_string(i), "grey", pos) + ",\n";
  }
  objects += cube("Behind", "grey", "[0, 1, -20]") + ",\n" + cube("Aside", "grey", "[60, 1, 2]") + ",\n";
  objects += cube("Wall", "grey", "[30, 1, 8]", "", "[60, 2, 1]");
  ASSERT_TRUE(tw.load_scene_text(stage(objects)));
  draw(tw, "many_cubes");
  const RenderStats& s = renderer().stats();
  EXPECT_EQ(s.objects_drawn, 101) << "the block and the wall";
  EXPECT_EQ(s.objects_culled, 2) << "behind the camera and far to the side";
  EXPECT_EQ(s.batches, 1) << "one mesh, one material: one instanced draw";
  EXPECT_LE(s.draw_calls, 4) << "sky, shadow pass, depth pass and the batch";
}

TEST_F(Drawing, HiddenObjectsAndDisabledRenderersDrawNothing) {
  struct Case {
    const char* label;
    std::string objects;
  } cases[] = {
      {"inactive object", cube("Cube", "red", "[0, 1, 0]", R"("active": false)", "[2, 2, 2]")},
      {"inactive parent", R"({"id": "p", "name": "Parent", "active": false}, )" +
                              cube("Cube", "red", "[0, 1, 0]", R"("parent": "#p")", "[2, 2, 2]")},
      {"disabled renderer", R"({"id": "c", "name": "Cube", "position": [0, 1, 0], "scale": [2, 2, 2], "components": [
          {"type": "MeshRenderer", "enabled": false, "materials": ["material:red"]}]})"},
      {"no material", R"({"id": "c", "name": "Cube", "position": [0, 1, 0], "scale": [2, 2, 2], "components": [
          {"type": "MeshRenderer", "materials": []}]})"},
  };
  TestWorld empty;
  ASSERT_TRUE(empty.load_scene_text(stage("")));
  const Vec3 background = draw(empty, "empty").at(kWidth / 2, kHeight / 2);
  for (const Case& c : cases) {
    TestWorld tw;
    paint(tw, "red", {0.9f, 0.05f, 0.05f, 1});
    ASSERT_TRUE(tw.load_scene_text(stage(c.objects))) << c.label;
    const Vec3 centre = draw(tw, std::string("hidden_") + c.label).at(kWidth / 2, kHeight / 2);
    EXPECT_LT(glm::length(centre - background), 0.02f) << c.label;
    EXPECT_EQ(renderer().stats().objects_drawn, 0) << c.label;
  }
}

TEST_F(Drawing, ACharacterCrouchingHasALowerHeadThanStanding) {
  // The jointed figure and the skinned body, posed by the same animator states.
  const struct {
    const char* look;
    const char* body;
  } looks[] = {{"figure", ""}, {"skinned", R"(, "body": "mesh:body_slim.glb", "suit": "material:hero")"}};
  for (const auto& l : looks) {
    SCOPED_TRACE(l.look);
    // Seen from the side against the sky: the highest row the figure covers is its head.
    auto top_row = [&](const char* state) {
      TestWorld tw;
      EXPECT_TRUE(tw.load_scene_text(stage(R"({"id": "f", "name": "Figure", "position": [0, 0, 0], "rotation": [0, 90, 0],
          "components": [{"type": "Animator"}, {"type": "CharacterLook", "torso": "material:hero", "head": "material:skin",
          "arms": "material:hero", "legs": "material:hero_suit")" + std::string(l.body) + "}]}",
                                           "sky_day", R"("position": [0, 1, -4], "rotation": [0, 0, 0])")));
      tw.component<Animator>("Figure")->Play(state, 0, 0.2f);
      tw.step();
      const Frame f = draw(tw, std::string(l.look) + "_" + state);
      TestWorld empty;
      EXPECT_TRUE(empty.load_scene_text(stage("", "sky_day", R"("position": [0, 1, -4], "rotation": [0, 0, 0])")));
      draw_world(empty.world());
      Frame sky;
      sky.width = kWidth;
      sky.height = kHeight;
      sky.rgba = renderer().read_pixels(kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (glm::length(f.at(x, y) - sky.at(x, y)) > 0.15f) return y;
      return kHeight;
    };
    const int standing = top_row("Grounded");
    const int crouching = top_row("Crouching");
    EXPECT_LT(standing, kHeight / 2) << "a standing figure reaches above the camera's height";
    EXPECT_GT(crouching - standing, 20) << "standing head at row " << standing << ", crouching at " << crouching;
  }
}

// A skinned body's arm is where its pose puts it: swinging, the right hand reaches up where
// the jointed figure puts its own, so the suit covers sky that a standing body leaves open;
// and the frame is the same drawn twice (each body's joints handed over per draw).
TEST_F(Drawing, ASkinnedArmRaisedCoversTheSkyAboveTheShoulder) {
  Vec3 right_hand(0);  // where the jointed figure puts its right hand in the swing
  auto draw_state = [&](const char* state, int layer, Frame* again) {
    TestWorld tw;
    EXPECT_TRUE(tw.load_scene_text(stage(R"({"id": "h", "name": "Hero", "position": [0, 0, 0], "rotation": [0, 180, 0],
        "components": [{"type": "Animator"}, {"type": "CharacterLook", "body": "mesh:body_slim.glb", "suit": "material:hero"}]})",
                                         "sky_day", R"("position": [0, 1.3, -3.5], "rotation": [0, 0, 0])")));
    tw.component<Animator>("Hero")->Play(state, layer, 0.0f);
    tw.step();
    CharacterLook& look = *tw.component<CharacterLook>("Hero");
    right_hand = Vec3(look.parts(look.current_pose())[11].model[3]);  // 11: the right hand's ball
    const Frame f = draw(tw, std::string("skinned_") + state);
    if (again) *again = draw(tw, std::string("skinned_") + state + "_again");
    return f;
  };
  Frame again;
  const Frame standing = draw_state("Grounded", 0, nullptr);
  const Frame swinging = draw_state("Swing Roll And Jump", 1, &again);  // the actions layer
  ASSERT_GT(right_hand.y, 1.8f) << "the swing raises the right hand above the head";
  ASSERT_LT(right_hand.x, 0.0f) << "facing the camera (turned 180 degrees), the body's right is at world -x";
  const Vec2 above = pixel_of(right_hand);
  const Vec3 open = standing.at(static_cast<int>(above.x), static_cast<int>(above.y));
  const Vec3 covered = swinging.at(static_cast<int>(above.x), static_cast<int>(above.y));
  EXPECT_GT(open.b, open.r) << "sky above the shoulder while the arms hang";
  EXPECT_GT(covered.r, covered.b + 0.1f) << "the red sleeve covers it with the arm raised: " << covered.r << " " << covered.g << " "
                                         << covered.b;
  EXPECT_EQ(swinging.rgba, again.rgba);
}

// A crowd sharing one body and suit: drawn as one instanced draw (as many draw calls as a single
// body takes), yet each instance bent by its own joints: above every swinging body's right
// shoulder its sleeve covers the sky, and at the same place beside every standing one the sky shows.
TEST_F(Drawing, ACrowdOfSkinnedBodiesIsOneDrawAndEachBodyTakesItsOwnPose) {
  constexpr int kBodies = 5;
  int draw_calls[2] = {0, 0};
  for (int bodies : {1, kBodies}) {
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(skinned_crowd_scene(bodies)));
    pose_skinned_crowd(tw, bodies);
    draw(tw, "skinned_crowd_" + std::to_string(bodies));
    draw_calls[bodies == 1 ? 0 : 1] = renderer().stats().draw_calls;
  }
  EXPECT_EQ(draw_calls[1], draw_calls[0]) << "five bodies sharing a mesh and material take the draw calls of one";

  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(skinned_crowd_scene(kBodies)));
  pose_skinned_crowd(tw, kBodies);
  auto right_hand = [&](int i) {
    CharacterLook& look = *tw.component<CharacterLook>("Body" + std::to_string(i));
    return Vec3(look.parts(look.current_pose())[11].model[3]);  // 11: the right hand's ball
  };
  const Vec3 raised = right_hand(0) - tw.find("Body0")->transform().position();
  ASSERT_GT(raised.y, 1.8f) << "the swing raises the right hand above the head";
  const Frame f = draw(tw, "skinned_crowd");
  for (int i = 0; i < kBodies; ++i) {
    SCOPED_TRACE("body " + std::to_string(i));
    const Vec2 p = pixel_of(tw.find("Body" + std::to_string(i))->transform().position() + raised);
    const Vec3 c = f.at(static_cast<int>(p.x), static_cast<int>(p.y));
    if (i % 2 == 0) EXPECT_GT(c.r, c.b + 0.1f) << "the red sleeve of the swinging body: " << c.r << " " << c.g << " " << c.b;
    else EXPECT_GT(c.b, c.r) << "sky beside the standing body: " << c.r << " " << c.g << " " << c.b;
  }
}

// A body drawn small (under 64 pixels tall) takes its coarse copy: a third of the triangles or
// fewer, yet it covers the pixels its size says (no holes, nothing bloated). Just nearer it is
// drawn in full.
TEST_F(Drawing, ABodyDrawnSmallTakesItsCoarseCopyAndKeepsItsSize) {
  auto frame_at = [&](float distance, int64_t& triangles) {
    TestWorld tw;
    const std::string camera = R"("position": [0, 0.9, )" + std::to_string(-distance) + R"(], "rotation": [0, 0, 0])";
    EXPECT_TRUE(tw.load_scene_text(stage(R"({"id": "b", "name": "Body", "rotation": [0, 180, 0], "components": [{"type": "Animator"},
        {"type": "CharacterLook", "body": "mesh:body_slim.glb", "suit": "material:hero"}]})",
                                         "sky_day", camera)));
    tw.step();
    const Frame body = draw(tw, "body_at_" + std::to_string(static_cast<int>(distance * 10)));
    triangles = renderer().stats().triangles;
    TestWorld empty;
    EXPECT_TRUE(empty.load_scene_text(stage("", "sky_day", camera)));
    const Frame sky = draw(empty, "body_sky");
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) covered += glm::length(body.at(x, y) - sky.at(x, y)) > 0.1f;
    return covered;
  };
  // 1.8 m tall in a frame 240 pixels high seen through 60 degrees: 64 pixels at about 5.85 m.
  int64_t full_triangles = 0, coarse_triangles = 0;
  const int full = frame_at(5.4f, full_triangles);
  const int coarse = frame_at(6.3f, coarse_triangles);
  EXPECT_GT(full_triangles, 3 * coarse_triangles) << "full " << full_triangles << ", coarse " << coarse_triangles;
  ASSERT_GT(full, 500);
  const double expected = (5.4 / 6.3) * (5.4 / 6.3);
  EXPECT_NEAR(static_cast<double>(coarse) / full, expected, expected * 0.1) << "covered " << full << " then " << coarse;
}

// A body's shadow (cast by its coarse copy) lies on the ground where the sun throws it, beside the body.
TEST_F(Drawing, ASkinnedBodyCastsItsShadow) {
  TestWorld tw;
  paint(tw, "grey", {0.6f, 0.6f, 0.6f, 1});
  const std::string ground =
      R"({"id": "g", "name": "Ground", "scale": [30, 1, 30], "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:grey"]}]})";
  const std::string body = R"({"id": "b", "name": "Body", "components": [{"type": "Animator"},
      {"type": "CharacterLook", "body": "mesh:body_slim.glb", "suit": "material:hero"}]})";
  // From straight above; the sun comes down at 45 degrees travelling +z: the 1.8 m body's shadow
  // reaches about 1.8 m towards +z.
  ASSERT_TRUE(tw.load_scene_text(stage(ground + ",\n" + body, "sky_day", R"("position": [0, 9, 0], "rotation": [90, 0, 0])", "[45, 0, 0]")));
  tw.step();
  const Frame f = draw(tw, "body_shadow");
  auto ground_at = [&](const Vec3& p) {
    const Vec2 px = pixel_of(p);
    return brightness(f.mean(int(px.x) - 1, int(px.y) - 1, int(px.x) + 2, int(px.y) + 2));
  };
  const float shaded = ground_at({0, 0, 1.2f}), open = ground_at({0, 0, -1.2f});
  EXPECT_LT(shaded, open * 0.75f) << "shadow " << shaded << ", open ground " << open;
}

// Texture names reach the GL loader from materials, widgets and the ads SDK:
// whatever the name, only regular files inside content/textures are read; the
// rest is one line and the white fallback (a 1 x 1 texture).
TEST_F(Drawing, OnlyImagesInsideTheTexturesFolderAreLoaded) {
  TextureFolder folder;
  LogCapture log;
  Renderer own(folder.content);
  std::string error;
  ASSERT_TRUE(own.init(&error)) << error;
  const struct {
    std::string name;
    bool loads;
    std::string says;
  } cases[] = {
      {"skins/red.png", true, ""},
      {"alias.png", true, ""},
      {"../../outside.png", false, "texture \"../../outside.png\" leads outside textures/"},
      {folder.outside.string(), false, "texture \"" + folder.outside.string() + "\" is an absolute path"},
      {"escape.png", false, "texture \"escape.png\" leads outside textures/"},
      {"pipe.png", false, "textures/pipe.png: not a regular file"},
      {"missing.png", false, "textures/missing.png: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureRef ref{{c.name}};
    EXPECT_EQ(own.texture_size(ref), c.loads ? glm::ivec2(256, 256) : glm::ivec2(1, 1));
    EXPECT_EQ(own.texture_size(ref), c.loads ? glm::ivec2(256, 256) : glm::ivec2(1, 1)) << "the same, once read";
    if (!c.says.empty()) {
      EXPECT_NE(log.text().find(c.says), std::string::npos) << log.text();
    }
  }
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 5) << "one line per refused name:\n" << log.text();
}


}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// A list made by hand, no scene at all: the renderer draws whatever it is handed.
// A soft green spark in the middle of a plain background, and a half-clear
// red flash over the top-left corner; a spark behind the camera shows nowhere.
TEST_F(Drawing, AHandMadeListDrawsItsParticlesAndScreenQuadsWithoutAScene) {
  DrawList list;
  list.view.eye = Vec3(0, 0, -5);
  list.view.forward = Vec3(0, 0, 1);
  list.view.background = {0.1f, 0.1f, 0.1f, 1};
  list.particles.push_back({Vec3(0, 0, 0), 1.0f, {0.1f, 0.9f, 0.1f, 1}});
  list.particles.push_back({Vec3(0, 0, -10), 50.0f, {0.9f, 0.1f, 0.9f, 1}});
  list.quads.push_back({Vec2(0, 0), Vec2(40, 30), {1, 0, 0, 0.5f}});
  renderer().render(list, kWidth, kHeight);
  const Frame f{kWidth, kHeight, renderer().read_pixels(kWidth, kHeight)};
  renderer().write_png(screenshot_folder() / "hand_made_list.png", kWidth, kHeight, nullptr);
  const Vec3 spark = f.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(spark.g, 0.8f) << "the spark's centre is fully its colour";
  EXPECT_LT(spark.r, 0.2f);
  const Vec3 rim = f.at(kWidth / 2 + 14, kHeight / 2);  // two thirds of the way to the edge
  EXPECT_GT(rim.g, 0.3f) << "part way out the spark fades";
  EXPECT_LT(rim.g, spark.g - 0.2f);
  EXPECT_LT(glm::length(f.at(kWidth / 2 + 100, kHeight / 2) - Vec3(0.1f)), 0.02f) << "no sprite behind the camera";
  const Vec3 flash = f.at(10, 10);
  EXPECT_NEAR(flash.r, 0.55f, 0.03f) << "half of the red over the background";
  EXPECT_NEAR(flash.g, 0.05f, 0.03f);
  EXPECT_LT(glm::length(f.at(60, 10) - Vec3(0.1f)), 0.02f) << "the flash ends at its rectangle";
  EXPECT_EQ(renderer().stats().objects_drawn, 0);
}


}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// Multisampling draws into a multisampled renderbuffer and resolves it into the
// window with a blit, the one way both dialects have. A cube turned 30 degrees
// over a plain background: with four samples its slanted edges get in-between
// colours, without them every pixel is either cube or background.
TEST_F(Drawing, FourSamplesSmoothTheSlantedEdgesOfACube) {
  TestWorld tw;
  Material red;
  red.color = {0.9f, 0.1f, 0.1f, 1};
  red.shader = MaterialShader::Unlit;
  tw.world().system<MaterialLibrary>().put("flat_red", red);
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 0, -4], "components": [
      {"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
    )" + cube("Cube", "flat_red", "[0, 0, 0]", R"("rotation": [0, 0, 30])", "[1.5, 1.5, 1.5]") + "]}"));
  auto blended_pixels = [&](const char* name) {
    const Frame f = draw(tw, name);
    int between = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (const float r = f.at(x, y).r; r > 0.1f && r < 0.8f) ++between;
    return between;
  };
  const int samples = renderer().multisampling();
  renderer().set_multisampling(1);
  const int hard = blended_pixels("edges_1_sample");
  renderer().set_multisampling(4);
  const int smooth = blended_pixels("edges_4_samples");
  renderer().set_multisampling(samples);
  EXPECT_LT(hard, 5) << "one sample: no in-between colours";
  EXPECT_GT(smooth, 100) << "four samples: the edges are blended";
}


// A facade seen far off and at a slant must not shimmer as the camera drifts:
// its windows are finer than a pixel there, and a texture read without its
// smaller levels picks a different window or wall texel every frame.
TEST_F(Drawing, AFarWallSeenAtASlantStaysStillAsTheCameraDrifts) {
  TestWorld tw;
  const std::string wall = cube("Wall", "building", "[6, 20, 150]", "", "[1, 40, 260]");
  auto frame_from = [&](float x, const char* name) {
    const std::string camera = R"("position": [)" + std::to_string(x) + R"(, 1.7, 0], "rotation": [-10, 0, 0])";
    EXPECT_TRUE(tw.load_scene_text(stage(wall, "sky_day", camera)));
    tw.step();
    return draw(tw, name);
  };
  const Frame a = frame_from(0, "far_wall_a");
  const Frame b = frame_from(0.13f, "far_wall_b");
  // The far part of the wall, 60 to 250 m off, where a window is a pixel or less.
  const Vec2 near_top = pixel_of(Vec3(5.5f, 30, 60)), far_bottom = pixel_of(Vec3(5.5f, 2, 250));
  const int x0 = int(far_bottom.x) + 1, x1 = int(near_top.x) - 1;
  const int y0 = int(std::min(near_top.y, far_bottom.y)) + 1, y1 = int(std::max(near_top.y, far_bottom.y)) - 1;
  ASSERT_GT(x1 - x0, 4) << "the far wall is not where the test looks";
  ASSERT_GT(y1 - y0, 4) << "the far wall is not where the test looks";
  float change = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) change += std::abs(brightness(a.at(x, y)) - brightness(b.at(x, y)));
  change /= float((x1 - x0) * (y1 - y0));
  // Mipmapped: about 0.007 here; read from the full-size texture alone: about 0.055.
  EXPECT_LT(change, 0.02f) << "the far wall's pixels change by " << change << " on average for a 13 cm step";
}

}  // namespace
}  // namespace sky::test
