// The Arena as it ships: the README's combat demo replays as printed there,
// its hero cannot leave the walled yard, neither by running at an edge wall
// nor by jumping at it, and its punch and kick buttons strike and are heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/runner.h"
#include "combat/health_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/json_file.h"
#include "platform/render/camera.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

TEST(ArenaDemoRun, TheReadmeRunPrintsWhatTheReadmeShows) {
  const auto expected = readme_block_after("--script content/scripts/arena_demo.json");
  ASSERT_GT(expected.size(), 5u) << "the README shows no output for the combat demo";

  TempDir dir;
  RunnerOptions o = headless_run_options("Arena", dir.path());
  o.seconds = 15;
  o.script = source_content_dir() / "scripts" / "arena_demo.json";
  o.print_store = true;
  o.log_times = true;
  ASSERT_EQ(run_skyrope(o), 0);
  EXPECT_EQ(read_lines(o.log_file), expected)
      << "the README's combat demo output is stale: run its command there and paste what it prints";
}

/// The Arena scene with its hero moved to `start`.
std::string arena_with_hero_at(const Vec3& start) {
  std::string error;
  nlohmann::json doc;
  const bool read = read_json_file(source_content_dir() / "scenes" / "Arena.json", "scenes/Arena.json", doc, &error);
  EXPECT_TRUE(read) << error;
  if (!read) return "{}";
  for (auto& o : doc["objects"]) {
    if (o.value("id", "") == "player") o["position"] = {start.x, start.y, start.z};
  }
  return doc.dump();
}

/// Stick axes that send the hero along the world direction `dir`, seen from
/// the follow camera as the on-screen stick is.
void steer(TestWorld& tw, const Vec3& dir) {
  const Camera* cam = Camera::main(tw.world());
  ASSERT_NE(cam, nullptr);
  Vec3 forward = cam->transform().forward();
  forward.y = 0;
  forward = glm::normalize(forward);
  const Vec3 right = glm::cross(kUp, forward);
  tw.set_axis("HorizontalJoystick", glm::dot(dir, right));
  tw.set_axis("VerticalJoystick", glm::dot(dir, forward));
}

TEST(ArenaYard, TheHeroRunningAndJumpingAtAnEdgeWallStaysInside) {
  // Each lane runs from a clear spot straight at one wall, past the crates and the pillar.
  struct Case {
    const char* wall;
    Vec3 start;
    Vec3 dir;
  };
  const Case cases[] = {
      {"east", {9, 0, -3}, {1, 0, 0}},
      {"west", {-9, 0, 3}, {-1, 0, 0}},
      {"north", {-3, 0, 9}, {0, 0, 1}},
      {"south", {3, 0, -9}, {0, 0, -1}},
  };
  constexpr float kDt = 1.0f / 30;
  constexpr float kInnerFace = 15.0f;  // the floor's edge, where each wall starts
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wall);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(arena_with_hero_at(c.start), "Arena"));
    GameObject* hero = tw.find("Player");
    ASSERT_NE(hero, nullptr);
    float farthest = -1e9f, lowest = 1e9f, highest = -1e9f;
    for (int f = 0; f < 8 * 30; ++f) {
      steer(tw, c.dir);
      if (f % 10 == 0) tw.press("Jump");
      tw.step(1, kDt);
      const Vec3 p = hero->transform().position();
      farthest = std::max(farthest, glm::dot(p, c.dir));
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    }
    EXPECT_GT(farthest, kInnerFace - 1.0f) << "the hero never reached the wall";
    EXPECT_GT(highest, 0.5f) << "the hero never jumped";
    EXPECT_LT(farthest, kInnerFace) << "the hero got past the wall";
    EXPECT_GT(lowest, -0.1f) << "the hero fell below the floor";
  }
}

TEST(ArenaYard, TheHerosPunchAndKickStrikeAnEnemyAndTheHitIsHeard) {
  const char* buttons[] = {"Punch", "kick"};
  for (const char* button : buttons) {
    SCOPED_TRACE(button);
    TestWorld tw;
    // Enemy1 starts at (-8, 0, -9): the hero stands a step from it.
    ASSERT_TRUE(tw.load_scene_text(arena_with_hero_at({-8, 0, -7.8f}), "Arena"));
    auto* enemy = tw.component<HealthManager>("Enemy1");
    ASSERT_NE(enemy, nullptr);
    tw.step(2);
    const float before = enemy->health;
    const int heard = tw.world().system<AudioSystem>().count("hit");
    tw.press(button);
    tw.step(2);
    EXPECT_FLOAT_EQ(enemy->health, before - 10);
    EXPECT_EQ(tw.world().system<AudioSystem>().count("hit"), heard + 1);
  }
}

}  // namespace
}  // namespace sky::test
