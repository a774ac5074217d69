// The city of "GamePlay 2" as a player walks it: its doors lead into the
// scenes they name.
#include <gtest/gtest.h>

#include "gameplay_scene.h"
#include "platform/physics/rigidbody.h"

namespace sky::test {
namespace {

TEST(CityDoors, WalkingThroughADoorLoadsItsScene) {
  struct Case {
    const char* door;
    const char* scene;
  } const cases[] = {
      {"City/ShowroomDoor", "Showroom"}, {"City/GarageDoor", "Garage"}, {"City/YardGate", "Arena"},
      {"City/EngineRoomDoor", "Demo"},   {"City/AdBoothDoor", "AdsDemo"},   {"City/CinemaDoor", "Splash"},
      {"City/RooftopsStairs", "Rooftops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door);
    TestWorld tw;
    start_level(tw, 0);
    GameObject* door = tw.find(c.door);
    ASSERT_NE(door, nullptr);
    tw.step(5, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), "GamePlay 2") << "nobody at the door yet";
    auto* body = tw.component<Rigidbody>("GameController/Player");
    ASSERT_NE(body, nullptr);
    body->MovePosition(door->transform().position() - Vec3(0, 1, 0));
    tw.step(5, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), c.scene);
  }
}

}  // namespace
}  // namespace sky::test
