#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "jobs/game_controller_two.h"
#include "jobs_scene.h"
#include "platform/physics/box_collider.h"

namespace sky::test {
namespace {

// The showroom entrance: the player (carrying the screen) walks along x
// through the price zone ("Cube3") at x = 5 and the door zone ("Cube2") at
// x = 10; the door leaves face +z and 170 degrees round; Cube1 stands inside.
constexpr const char* kEntrance = R"({"objects": [
  {"id": "player", "name": "Player", "tag": "Player", "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
    {"type": "gamecontrollertwo", "PricePanel": "#prices", "Plyr": "#player", "C1": "#doorzone", "C2": "#pricezone",
     "D1": "#left", "D2": "#right", "Cube1": "#inside", "RFPSpanel": "#controls", "CarSalePanel": "#sale",
     "totalEarningTxt": "#earn/Text", "vehicleList": ["#car"], "Car_Prices": ["#price/Transform"], "buyBtn": "#buy"}]},
  {"id": "pricezone", "name": "PriceZone", "tag": "Cube3", "position": [5, 0, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 2]}]},
  {"id": "doorzone", "name": "DoorZone", "tag": "Cube2", "position": [10, 0, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 2]}]},
  {"id": "left", "name": "DoorLeft", "position": [9, 0, 3]},
  {"id": "right", "name": "DoorRight", "position": [11, 0, 3], "rotation": [0, 170, 0]},
  {"id": "inside", "name": "Inside", "position": [10, 0, 20]},
  {"id": "prices", "name": "PricePanel", "active": false},
  {"id": "controls", "name": "Controls"},
  {"id": "sale", "name": "CarSalePanel", "active": false},
  {"id": "earn", "name": "Earnings", "components": [{"type": "Text"}]},
  {"id": "car", "name": "Car", "active": false}, {"id": "price", "name": "Price", "active": false},
  {"id": "buy", "name": "Buy"}
]})";

constexpr float kStep = 0.02f;

class Arrival : public ::testing::Test {
protected:
  void SetUp() override {
    tw.load_scene_text(kEntrance, "Showroom");
    tw.step(1, kStep);
  }
  void walk_to(float x) {
    tw.find("Player")->transform().set_position(Vec3(x, 0, 0));
    tw.step(2, kStep);
  }
  bool box_on(const char* zone) { return tw.component<BoxCollider>(zone)->enabled(); }
  /// Heading of an object's forward axis on the ground, degrees from +z towards +x.
  float heading(const char* path) {
    const Vec3 f = tw.find(path)->transform().forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  }
  Vec3 player() { return tw.find("Player")->transform().position(); }
  TestWorld tw;
};

TEST_F(Arrival, ThePriceZoneShowsThePricesAndSwitchesItselfOff) {
  walk_to(5);
  EXPECT_TRUE(active(tw, "PricePanel"));
  EXPECT_FALSE(box_on("PriceZone"));
  EXPECT_TRUE(box_on("DoorZone"));
  EXPECT_FALSE(active(tw, "CarSalePanel"));
}

TEST_F(Arrival, TheDoorZoneSwingsBothLeavesTheShortWayThenCarriesThePlayerToWhereCube1IsAfterTheWait) {
  walk_to(10);
  EXPECT_FALSE(box_on("DoorZone"));
  EXPECT_FALSE(active(tw, "PricePanel")) << "the door zone does not show the prices";
  // The right leaf goes from 170 to -90 degrees over 180, not back round through 0.
  float widest_x = -1;
  for (int k = 0; k < 190; ++k) {  // to 3.9 s after the entry
    tw.step(1, kStep);
    widest_x = std::max(widest_x, tw.find("DoorRight")->transform().forward().x);
    if (k == 100) tw.find("Inside")->transform().set_position(Vec3(4, 0, 30));  // Cube1 moves during the wait
  }
  EXPECT_NEAR(player().z, 0, 1e-4f) << "the player waits while the doors open";
  EXPECT_FALSE(active(tw, "CarSalePanel"));
  tw.step_seconds(0.2, kStep);
  widest_x = std::max(widest_x, tw.find("DoorRight")->transform().forward().x);
  EXPECT_LT(widest_x, 0.18f) << "swung through the long way";
  EXPECT_NEAR(heading("DoorLeft"), 90, 0.5f);
  EXPECT_NEAR(heading("DoorRight"), -90, 0.5f);
  EXPECT_TRUE(active(tw, "CarSalePanel"));
  EXPECT_FALSE(active(tw, "Controls"));
  tw.step_seconds(1, kStep);
  EXPECT_GT(player().z, 1) << "carried in";
  tw.step_seconds(14.5, kStep);
  EXPECT_NEAR(player().x, 4, 1e-3f);
  EXPECT_NEAR(player().z, 30, 1e-3f) << "to where Cube1 stood when the move began";
}

}  // namespace
}  // namespace sky::test
