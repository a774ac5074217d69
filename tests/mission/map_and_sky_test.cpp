// Minimap markers over the kit's minimap plane, and the day/night switch
// with its interstitials from the real ad service.
#include <gtest/gtest.h>

#include "ads/ads_run.h"
#include "gameplay_scene.h"
#include "mission/map_item.h"
#include "mission/skybox_controller.h"

namespace sky::test {
namespace {

// A minimap plane 40 m up (its height is all that counts), and a thug on a
// 12 m roof walking nowhere, with the marker settings given.
std::string map_scene(const std::string& marker_fields, bool with_plane = true) {
  return std::string(R"({"objects": [)") +
         (with_plane ? R"({"id": "kit", "name": "Kit", "components": [{"type": "GameInterface",
              "mapSettings": {"minimapPlane": "#plane/Transform"}}]},
            {"id": "plane", "name": "MinimapPlane", "position": [3, 40, -2]},)"
                     : "") +
         R"({"id": "other", "name": "Other", "position": [-4, 0, 9], "rotation": [0, 120, 0]},
            {"id": "thug", "name": "Thug", "position": [5, 12, 7], "rotation": [0, 30, 0],
             "components": [{"type": "MapItem", "MapIcon": "template:map_icon_thug")" +
         (marker_fields.empty() ? "" : ", " + marker_fields) + "}]}]}";
}

TEST(MapItem, TheMarkerFloatsFiveAboveThePlaneAtTheObjectsGroundPositionAndHeading) {
  struct Case {
    const char* name;
    const char* fields;
    Vec3 position;  // after the thug has moved to (8, 30, -1) and turned to 75 degrees
    float heading;
  };
  const Case cases[] = {
      {"follows", R"("UpdatePosition": true, "UpdateRotation": true)", {8, 45, -1}, 75},
      {"UpdatePosition false stays at the origin", R"("UpdatePosition": false)", {0, 0, 0}, 75},
      {"UpdateRotation false keeps no heading", R"("UpdateRotation": false)", {8, 45, -1}, 0},
      {"tracks AssocTrans", R"("UseThisTransform": false, "AssocTrans": "#other/Transform")", {-4, 45, 9}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    tw.load_scene_text(map_scene(c.fields));
    tw.step(1, kFrame);
    Transform& thug = tw.find("Thug")->transform();
    thug.set_position({8, 30, -1});  // height changes must not reach the marker
    thug.set_euler_angles({0, 75, 0});
    tw.step(1, kFrame);
    GameObject* icon = tw.component<MapItem>("Thug")->icon();
    ASSERT_NE(icon, nullptr);
    const Vec3 p = icon->transform().position();
    EXPECT_NEAR(glm::distance(p, c.position), 0, 1e-3) << p.x << " " << p.y << " " << p.z;
    const Vec3 e = icon->transform().euler_angles();
    if (c.heading != 0) {
      EXPECT_NEAR(std::remainder(e.y - c.heading, 360.0f), 0, 0.05) << "turns with the heading";
      EXPECT_NEAR(glm::dot(icon->transform().up(), Vec3(0, 1, 0)), 0, 1e-3) << "laid flat (90 about x)";
    } else {
      EXPECT_NEAR(glm::length(e), 0, 1e-3) << "made with no rotation";
    }
  }
}

TEST(MapItem, WithoutAMinimapPlaneNoIconIsMadeAndLaterFramesGoOn) {
  TestWorld tw;
  tw.load_scene_text(map_scene("", false));
  tw.step(3, kFrame);
  EXPECT_EQ(tw.component<MapItem>("Thug")->icon(), nullptr);
  EXPECT_EQ(tw.find("MapIcon"), nullptr);
  EXPECT_EQ(tw.log().count("MapItem: no minimap plane in the scene, no marker for Thug"), 1);
}

TEST(MapItem, TheIconGoesWithItsMarker) {
  TestWorld tw;
  tw.load_scene_text(map_scene(""));
  tw.step(1, kFrame);
  ASSERT_NE(tw.find("MapIcon"), nullptr);
  tw.world().destroy(*tw.find("Thug"));
  tw.step(1, kFrame);
  EXPECT_EQ(tw.find("MapIcon"), nullptr);
}

// The sky controller beside the ad service, with a sun, street lights and a sky object.
const char* const kSkyObjects = R"(
    {"id": "sky", "name": "SkyController", "components": [{"type": "SkyboxController",
      "daySkybox": "material:sky_day", "nightSkybox": "material:sky_night",
      "dirlight": "#sun", "streetlight": "#street", "Sky": "#skyobj"}]},
    {"id": "sun", "name": "Sun", "active": false},
    {"id": "street", "name": "StreetLights"},
    {"id": "skyobj", "name": "Sky"})";

TEST(SkyboxController, DayAtStartAndEachSwitchSetsSkyLightsAndAsksForAnInterstitial) {
  AdsRun run({}, kSkyObjects);
  run.seconds(3);  // the interstitial slots load
  auto& tw = run.tw;
  auto* sky = tw.component<SkyboxController>("SkyController");
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_day");

  sky->SetNightSkybox();
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_night");
  EXPECT_FALSE(tw.find("Sun")->active_self());
  EXPECT_TRUE(tw.find("StreetLights")->active_self());
  EXPECT_FALSE(tw.find("Sky")->active_self());
  run.seconds(10);  // the waiting panel, the ad, its close and the next load
  EXPECT_EQ(run.lines("@ads interstitial.show skyrope/inter2 "), 1);

  // Day twice in a row: an interstitial asked for both times.
  sky->SetDaySkybox();
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_day");
  EXPECT_TRUE(tw.find("Sun")->active_self());
  EXPECT_FALSE(tw.find("StreetLights")->active_self());
  run.seconds(10);
  sky->SetDaySkybox();
  run.seconds(10);
  EXPECT_EQ(run.lines("@ads interstitial.show skyrope/inter2 "), 3);

  run.ads().LevelSelectionAd = false;
  sky->SetNightSkybox();
  run.seconds(6);
  EXPECT_EQ(run.lines("@ads interstitial.show skyrope/inter2 "), 3) << "the flag off asks for none";
}

TEST(SkyboxController, SwitchesWorkWithoutAnAdService) {
  TestWorld tw;
  tw.load_scene_text(std::string(R"({"objects": [)") + kSkyObjects + "]}");
  tw.step(1, kFrame);
  tw.component<SkyboxController>("SkyController")->SetNightSkybox();
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_night");
}

}  // namespace
}  // namespace sky::test
