// The shipped side-job scenes: every reference wired, every job component
// present, and the jobs a player meets there working through their controls.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "jobs_scene.h"
#include "platform/render/mesh_renderer.h"

namespace sky::test {
namespace {

// Each scene is loaded into a world of its own and run for a second, and the type names of the
// components on its objects are pooled in one set. The closing loop looks up each listed type in
// that pool, so a type passes when it sits in at least one of the three scenes, whichever one that
// is.
TEST(ShippedScenes, EveryJobComponentIsThereWiredAndKeepsItsBuildIndex) {
  std::set<std::string> found;
  struct Scene {
    const char* name;
    int build_index;
  };
  for (const Scene& scene : {Scene{"Showroom", 6}, Scene{"Garage", 7}, Scene{"Missions", 5}}) {
    SCOPED_TRACE(scene.name);
    TestWorld tw;
    EXPECT_EQ(tw.world().scenes().build_index_of(scene.name), scene.build_index);
    ASSERT_TRUE(tw.load_scene(scene.name));
    tw.step_seconds(1, kFrame);
    // One report containing this phrase fails the scene, and the whole log is printed with the
    // failure so the reference can be found. The second of running before it lets reports from the
    // first frames count too.
    EXPECT_EQ(tw.log().text().find("is not set"), std::string::npos) << tw.log().text();
    for (GameObject* g : tw.world().all_objects())
      for (auto& c : g->components()) found.insert(c->type_name());
  }
  for (const char* type : {"textinputdialog", "VehicleSelect", "CarSelection", "gamecontrollertwo", "TRIGGERTYRE",
                           "NewTriggerForTyre", "ParkingDetector", "Doorslider", "DoorTrigger", "guidlenies",
                           "newVantuScript", "VantuTrigger", "ParkingCar", "ChosenVehicle", "RectTransform"})
    EXPECT_TRUE(found.count(type)) << type << " is in none of the scenes";
}

// The 1500 goes into the store before the scene loads, so it is already there when the screens
// start. It equals the price of the second car, which makes this the edge case of a purchase that
// leaves exactly 0.
TEST(ShippedScenes, TheCarChooserBuysAtItsPriceAndDrivesTheCarIntoMissions) {
  TestWorld tw;
  tw.store().set_int("TotalEarning", 1500);
  ASSERT_TRUE(tw.load_scene("Showroom"));
  tw.step(2, kFrame);
  ASSERT_TRUE(click(tw, "FPS Player/PlayerHUD/Cars"));
  tw.step(1, kFrame);
  EXPECT_TRUE(active(tw, "CarChooser"));
  EXPECT_TRUE(active(tw, "PlayCam"));
  EXPECT_FALSE(active(tw, "FPS Player/PlayerHUD"));
  EXPECT_EQ(text_of(tw, "CarChooser/Screen/Bar/Earnings"), "1500");
  EXPECT_FALSE(active(tw, "CarChooser/Screen/Bar/Left")) << "first car";
  EXPECT_TRUE(active(tw, "CarChooser/Screen/Bar/Play")) << "car 1 is owned";
  ASSERT_TRUE(click(tw, "CarChooser/Screen/Bar/Right"));
  tw.step(1, kFrame);
  EXPECT_TRUE(active(tw, "ChooserCars/Coupe"));
  EXPECT_TRUE(active(tw, "CarChooser/Screen/Bar/Price2c"));
  EXPECT_FALSE(active(tw, "CarChooser/Screen/Bar/Play"));
  ASSERT_TRUE(click(tw, "CarChooser/Screen/Bar/Buy"));  // $1500 with $1500
  tw.step(1, kFrame);
  EXPECT_EQ(tw.store().get_int("Vehicle2"), 1);
  EXPECT_EQ(text_of(tw, "CarChooser/Screen/Bar/Earnings"), "0");
  EXPECT_TRUE(active(tw, "OwnedCars/Car2")) << "the bought car waits in the lot";
  // Play is pressed with the bought car still on show, so the choice has to survive the scene
  // change: Missions must have the Coupe switched on and its name on the bar.
  ASSERT_TRUE(click(tw, "CarChooser/Screen/Bar/Play"));
  tw.step(2, kFrame);
  EXPECT_EQ(tw.world().scenes().active_name(), "Missions");
  EXPECT_TRUE(active(tw, "Cars/Coupe"));
  EXPECT_EQ(text_of(tw, "MissionsUI/Bar/CarName"), "Coupe");
}

// The player is moved by setting its position, and frames are run after each move so that whatever
// waits at that spot can react before the checks.
TEST(ShippedScenes, TheServiceBayChangesTheTyresThenTheMirrorThroughItsPanels) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Garage"));
  tw.step(2, kFrame);
  tw.find("FPS Player")->transform().set_position(Vec3(-8.5f, 0, 2));  // the spare wheel's shelf
  tw.step(3, kFrame);
  ASSERT_TRUE(active(tw, "Hud/SparePrompt"));
  tw.find("FPS Player")->transform().set_position(Vec3(-5.5f, 0, 8));
  tw.step_seconds(3.2, kFrame);
  // The player stands at this spot for the whole 3.2 seconds, yet the message must be there
  // exactly once. Logging it again on later frames would fail here.
  EXPECT_EQ(tw.log().count("Carcollisondone"), 1);
  EXPECT_TRUE(active(tw, "ServiceCar/NewTyre0"));
  EXPECT_FALSE(active(tw, "ServiceCar/Wheel3"));
  ASSERT_TRUE(click(tw, "TyrePanel/Box/NewMirror"));
  EXPECT_FALSE(active(tw, "Hud/SparePrompt")) << "the spare wheel's prompt stayed after the tyres were fitted";
  ASSERT_TRUE(click(tw, "MirrorPanel/Box/FitIt"));
  auto* mirror = tw.component<MeshRenderer>("ServiceCar/Mirror");
  EXPECT_EQ(mirror->materials[0].name, "mirror_frame");
  EXPECT_EQ(mirror->materials[1].name, "mirror_glass");
  tw.step_seconds(3.1, kFrame);
  EXPECT_TRUE(active(tw, "MirrorDone"));
  ASSERT_TRUE(click(tw, "Hud/Tip"));
  // The wait ends just past the 2 seconds, and the check asks for a missing object, not for an
  // inactive one.
  tw.step_seconds(2.1, kFrame);
  EXPECT_EQ(tw.find("Hud/Tip"), nullptr) << "the tip goes 2 s after its tap";
}

TEST(ShippedScenes, TheGarageCounterOpensTheRepairTalksAndTheirPanelsLeadFromOneToTheNext) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Garage"));
  tw.step(2, kFrame);
  tw.find("FPS Player")->transform().set_position(Vec3(0, 0, 9.5f));
  tw.step(3, kFrame);
  ASSERT_TRUE(active(tw, "Conversation4"));
  EXPECT_FALSE(active(tw, "DialogueZone"));
  EXPECT_FALSE(active(tw, "FPS Player/PlayerHUD"));
  EXPECT_EQ(text_of(tw, "Conversation4/Chat4/Line"), "Player: Hello sir");
  EXPECT_FALSE(active(tw, "Conversation5"));
  // Conversation 4 has ten lines. The first is on screen before any click, so nine clicks lead to
  // the tenth line and the tenth click reaches the end step, which puts the client away and opens
  // the panels.
  for (int k = 0; k < 10; ++k) {
    ASSERT_TRUE(click(tw, "Conversation4/Chat4/Next"));
    tw.step(1, kFrame);
  }
  EXPECT_FALSE(active(tw, "Client4"));
  EXPECT_TRUE(active(tw, "LocPanel"));
  ASSERT_TRUE(active(tw, "JobPanel4"));
  tw.step(5, kFrame);  // resting at the end step keeps the job panel up
  ASSERT_TRUE(click(tw, "JobPanel4/Box/NextClient"));
  tw.step(2, kFrame);
  EXPECT_EQ(text_of(tw, "Conversation5/Chat5/Line"), "Player: Hello");
  EXPECT_FALSE(active(tw, "JobPanel4"));
  EXPECT_FALSE(active(tw, "Conversation4"));
  for (int k = 0; k < 10; ++k) {
    ASSERT_TRUE(click(tw, "Conversation5/Chat5/Next"));
    tw.step(1, kFrame);
  }
  tw.step(5, kFrame);
  ASSERT_TRUE(click(tw, "JobPanel5/Box/BackToWork"));
  tw.step(2, kFrame);
  EXPECT_FALSE(active(tw, "Conversation5"));
  EXPECT_FALSE(active(tw, "JobPanel5"));
  EXPECT_TRUE(active(tw, "FPS Player/PlayerHUD"));
  // Three seconds outlast the 2-second delay after which conversation 5 gives the controls back,
  // so the check comes after that call has had its turn.
  tw.step_seconds(3, kFrame);
  EXPECT_TRUE(active(tw, "FPS Player/PlayerHUD")) << "the controls stay once the talks are closed";
}

TEST(ShippedScenes, WalkingOutOfTheShowroomOrTheGarageLeadsBackToTheCity) {
  struct Exit {
    const char* scene;
    Vec3 at;
  };
  // Each exit needs a fresh world, because a passing case ends with the city loaded in place of
  // the scene it started from.
  for (const Exit& e : {Exit{"Showroom", Vec3(0, 0, -17)}, Exit{"Garage", Vec3(-4, 0, -34)}}) {
    SCOPED_TRACE(e.scene);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene(e.scene));
    tw.step(2, kFrame);
    tw.find("FPS Player")->transform().set_position(e.at);
    tw.step(3, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), "GamePlay 2");
  }
}

}  // namespace
}  // namespace sky::test
