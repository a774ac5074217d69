// Seeded random play, the way a new player mashes the controls: random
// presses of the rope and fight buttons, random stick values and random
// camera turns for two simulated minutes on the rooftops and in the city.
// The hero never stays lost below the street or out of the city, and every
// web shot that missed has ended.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "mission/game_manager.h"
#include "platform/kit/follow_camera.h"
#include "platform/ui/widgets.h"
#include "player/actions.h"
#include "player/fall_recovery.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

constexpr float kDt = 1.0f / 30;
constexpr int kFrames = 120 * 30;  // two simulated minutes

struct Case {
  const char* scene;
  const char* hero;  // path of the hero in the scene
  uint32_t seed;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.scene << " seed " << c.seed; }
};

class RandomPlay : public ::testing::TestWithParam<Case> {};

TEST_P(RandomPlay, TheHeroStaysInTheCityAndEveryMissedShotEnds) {
  const Case c = GetParam();
  TestWorld::Options options;
  options.seed = c.seed;
  TestWorld tw(options);
  if (std::string(c.scene) == "GamePlay 2") {
    tw.store().set_int("CurrentLevel", 0);
    ASSERT_TRUE(tw.load_scene(c.scene));
    tw.step_seconds(3.5, kDt);
    ASSERT_TRUE(tw.component<Button>("Panels/MissionPanel/Play")->click());
  } else {
    ASSERT_TRUE(tw.load_scene(c.scene));
  }
  tw.step(5, kDt);
  GameObject* hero = tw.find(c.hero);
  ASSERT_NE(hero, nullptr);
  auto* recovery = hero->get_component<FallRecovery>();
  auto* actions = hero->get_component<Actions>();
  ASSERT_TRUE(recovery && actions);
  const float street = recovery->floor_height() + FallRecovery::kBelowGround;

  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<float> unit(-1, 1);
  const char* buttons[] = {"Dock", "Swing", "Drop", "Jump", "Punch", "kick"};
  int lost_frames = 0, longest_lost = 0;
  float lowest = 1e9f;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame % 10 == 0) {
      tw.set_axis("HorizontalJoystick", unit(rng));
      tw.set_axis("VerticalJoystick", unit(rng));
      tw.set_axis(FollowCamera::kLookHorizontal, unit(rng));
      tw.set_axis(FollowCamera::kLookVertical, unit(rng));
      if (rng() % 3 == 0) tw.press(buttons[rng() % std::size(buttons)]);
    }
    // A dead hero stops the clock: back to full health, as the paid revive does.
    if (auto* h = hero->get_component<HealthManager>(); h && h->Dead) h->RevivePlayer();
    tw.step(1, kDt);
    const Vec3 p = hero->transform().position();
    lowest = std::min(lowest, p.y);
    const bool out = p.y < street - 1.0f || !recovery->in_volume(p);
    lost_frames = out ? lost_frames + 1 : 0;
    longest_lost = std::max(longest_lost, lost_frames);
  }
  // Hands off: whatever was under way ends.
  for (const char* axis : {"HorizontalJoystick", "VerticalJoystick", FollowCamera::kLookHorizontal,
                           FollowCamera::kLookVertical})
    tw.set_axis(axis, 0);
  tw.step_seconds(3, kDt);

  const Vec3 end = hero->transform().position();
  EXPECT_GT(end.y, street - 0.5f) << "ended below the street (lowest " << lowest << " m)";
  EXPECT_TRUE(recovery->in_volume(end)) << "ended outside the city";
  EXPECT_LE(longest_lost, 30) << "frames in a row more than a metre under the street or out of the city";
  EXPECT_EQ(actions->live_grabs(), 0) << "web shots still waiting for a hit";
  EXPECT_LE(lines_starting_with(tw.log().text(), "FallRecovery: "), 20) << "recovered all the time";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay,
                         ::testing::Values(Case{"Rooftops", "Player", 1}, Case{"Rooftops", "Player", 7},
                                           Case{"GamePlay 2", "GameController/Player", 3},
                                           Case{"GamePlay 2", "GameController/Player", 11}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.scene;
                           std::erase(name, ' ');
                           return name + "_seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace sky::test
