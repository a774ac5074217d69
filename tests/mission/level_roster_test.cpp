/*
 * Checks two components that act on stored progress: one picks the full health from CurrentLevel,
 * the other switches on a level object chosen by lvl. Each case builds its own TestWorld and
 * writes the store before it loads the scene, so the components find the value when they start.
 */
#include <gtest/gtest.h>

#include "combat/health_manager.h"
#include "gameplay_scene.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

TEST(HealthController, FullHealthFollowsTheLevelBeforeTheFirstFrame) {
  // Levels 0 to 9 each have a set health; 10 and -1 have none, so the 77 written in the scene
  // stays.
  const std::pair<int, float> cases[] = {{0, 500}, {1, 500}, {2, 400}, {3, 350}, {4, 300}, {5, 200},
                                         {6, 150}, {7, 120}, {8, 100}, {9, 100}, {10, 77}, {-1, 77}};
  for (auto [level, expected] : cases) {
    SCOPED_TRACE("level index " + std::to_string(level));
    TestWorld tw;
    tw.store().set_int("CurrentLevel", level);
    tw.load_scene_text(R"({"objects": [{"id": "p", "name": "Player", "components": [
      {"type": "HealthController"}, {"type": "HealthManager", "Health": 77}]}]})");
    tw.step(1, kFrame);
    auto* h = tw.component<HealthManager>("Player");
    EXPECT_TRUE(tw.log().contains("level-" + std::to_string(level)));
    EXPECT_EQ(h->Health, expected);
    EXPECT_EQ(h->health, expected) << "copied into the current health at start";
    EXPECT_EQ(h->InitialHealth(), expected);
  }
}

TEST(LevelMNGR, OnlyLvlOneToFiveSwitchesOnItsLevelObject) {
  for (int lvl : {0, 1, 3, 5, 6, -1}) {
    SCOPED_TRACE("lvl " + std::to_string(lvl));
    TestWorld tw;
    if (lvl != 0) tw.store().set_int("lvl", lvl);  // 0: the empty store's default
    tw.load_scene_text(R"({"objects": [
      {"id": "m", "name": "Levels", "components": [{"type": "LevelMNGR",
        "Levels": ["#l1", "#l2", "#l3", "#l4", "#l5", "#l6"]}]},
      {"id": "l1", "name": "L1", "active": false}, {"id": "l2", "name": "L2", "active": false},
      {"id": "l3", "name": "L3", "active": false}, {"id": "l4", "name": "L4", "active": false},
      {"id": "l5", "name": "L5", "active": false}, {"id": "l6", "name": "L6", "active": false}]})");
    // No frame is stepped, so the switch must happen while the scene loads. For lvl 6, L6 is
    // expected off although Levels lists it: i == lvl holds but lvl <= 5 does not.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(active(tw, "L" + std::to_string(i)), i == lvl && lvl <= 5) << "L" << i;
  }
}

}  // namespace
}  // namespace sky::test
