// Lock markers of the level list from the per-level keys, and the pick.
#include "frontend/leve_l_selection.h"

#include <gtest/gtest.h>

#include "front_world.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

// Entries A (Id 0), B (Id 1), C (Id 2) and D sharing C's Id; B's and D's locks start hidden.
const char* kList = R"({"objects": [
  {"id": "list", "name": "List", "components": [{"type": "LeveLSelection", "Levels": [
    {"LevelName": "A", "Id": 0, "Lock": "#a"}, {"LevelName": "B", "Id": 1, "Lock": "#b"},
    {"LevelName": "C", "Id": 2, "Lock": "#c"}, {"LevelName": "D", "Id": 2, "Lock": "#d"}]}]},
  {"id": "a", "name": "LockA"}, {"id": "b", "name": "LockB", "active": false},
  {"id": "c", "name": "LockC"}, {"id": "d", "name": "LockD", "active": false}]})";

TEST(LevelSelection, LocksFollowTheirKeysAndOtherValuesLeaveTheSceneState) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, int>> keys;
    bool a, b, c, d;  // locks shown afterwards
  };
  // The scene starts with A and C shown and B and D hidden, which is what the third row expects
  // back. The first row has to switch B and D on, so a missing key acts like 0.
  const Case cases[] = {
      {"empty store: every entry locked", {}, true, true, true, true},
      {"1 opens, 0 locks", {{"Level0", 1}, {"Level1", 0}, {"Level2", 1}}, false, true, false, false},
      {"2 leaves each marker as the scene set it", {{"Level0", 2}, {"Level1", 2}, {"Level2", 2}}, true, false, true,
       false},
      {"a negative value too", {{"Level0", -1}, {"Level1", 1}, {"Level2", 0}}, true, false, true, true},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, so neither keys nor markers carry over from the row before.
    FrontWorld fw(Scenes{{"Level", kList}});
    // The keys are stored before the load, so the list finds them from its first frame on.
    for (const auto& [k, v] : c.keys) fw.store().set_int(k, v);
    ASSERT_TRUE(fw.load("Level"));
    fw.frames();
    EXPECT_EQ(fw.active("LockA"), c.a) << c.why;
    EXPECT_EQ(fw.active("LockB"), c.b) << c.why;
    EXPECT_EQ(fw.active("LockC"), c.c) << c.why;
    // D equals C when Level2 is 0, 1 or absent. With 2 neither marker is touched, and the two
    // differ as they did in the scene.
    EXPECT_EQ(fw.active("LockD"), c.d) << c.why << " (D shares C's key)";
  }
}

TEST(LevelSelection, SelectLevelStoresTheCurrentLevelAndLoadsNothing) {
  FrontWorld fw(Scenes{{"Level", kList}});
  ASSERT_TRUE(fw.load("Level"));
  fw.frames();
  // No entry has the Id 4, so finding 4 in the store shows that the argument is written as given
  // and not looked up in the list.
  const nlohmann::json four = 4;
  ASSERT_TRUE(fw.world().call(*fw.tw().component<LeveLSelection>("List"), "SelectLevel", &four));
  // A load that had been asked for would get three frames to show itself.
  fw.frames(3);
  EXPECT_EQ(fw.store().get_int("CurrentLevel", -1), 4);
  EXPECT_EQ(fw.scene(), "Level");
}

}  // namespace
}  // namespace sky::test
