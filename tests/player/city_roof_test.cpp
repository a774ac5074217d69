// The city's buildings are walls to crawl and roofs to stand on: a hero who
// climbs onto a roof walks, runs and jumps there as on the street (the roofs
// are on the "Wall" layer; a hero who took them for air could only drift).
#include <gtest/gtest.h>

#include <string>

#include "mission/gameplay_scene.h"
#include "platform/physics/rigidbody.h"
#include "player/third_person_character.h"

namespace sky::test {
namespace {

TEST(CityRoofs, TheHeroStandsWalksAndJumpsOnARoof) {
  struct Roof {
    const char* building;
  };
  const Roof roofs[] = {{"Block10_SE"}, {"Block20_SE"}, {"Block10_NW"}};
  for (const Roof& roof : roofs) {
    SCOPED_TRACE(roof.building);
    TestWorld tw;
    start_level(tw, 0);
    ASSERT_TRUE(tw.component<Button>("Sky/Day")->click());
    GameObject* building = nullptr;
    for (GameObject* g : tw.world().all_objects())
      if (g->name() == roof.building) building = g;
    ASSERT_NE(building, nullptr);
    const Vec3 centre = building->transform().position();
    const float top = centre.y * 2;  // a box standing on the street
    auto* body = tw.component<Rigidbody>("GameController/Player");
    auto* legs = tw.component<ThirdPersonCharacter>("GameController/Player");
    Transform& hero = body->transform();
    body->MovePosition(Vec3(centre.x, top + 0.05f, centre.z));
    tw.step_seconds(0.5, kFrame);
    EXPECT_TRUE(legs->m_IsGrounded) << "standing on the roof";
    EXPECT_NEAR(hero.position().y, top, 0.05f);

    const Vec3 from = hero.position();
    tw.set_axis("VerticalJoystick", 1);
    tw.step_seconds(1.0, kFrame);
    tw.set_axis("VerticalJoystick", 0);
    const Vec3 to = hero.position();
    EXPECT_GT(glm::length(Vec2(to.x - from.x, to.z - from.z)), 1.5f) << "walked across the roof";
    EXPECT_NEAR(to.y, top, 0.05f) << "still on it";

    tw.step_seconds(0.3, kFrame);
    tw.press("Jump");
    float highest = hero.position().y;
    for (int f = 0; f < 30; ++f) {
      tw.step(1, kFrame);
      highest = std::max(highest, hero.position().y);
    }
    EXPECT_GT(highest, top + 0.4f) << "a jump from the roof";
  }
}

}  // namespace
}  // namespace sky::test
