// The padlocks of the game's two level screens (the menu's level selection and
// "All levels") follow the rule their buttons follow, "Unlocked", and a tap on
// a locked level says what opens it instead of starting it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/input/input.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

struct LevelScreen {
  const char* scene;
  const char* buttons;  // the parent of "Level1" ... "Level15"
  const char* notice;
};
const LevelScreen kScreens[] = {
    {"Main Menu", "LevelCanvas/LevelSelection/Grid", "LevelCanvas/LevelSelection/LockedNotice"},
    {"levelscene", "LevelCanvas/List", "LevelCanvas/LockedNotice"},
};

class LevelLocksOnScreen : public ::testing::Test {
protected:
  void open(const LevelScreen& screen, int unlocked) {
    world = std::make_unique<TestWorld>();  // a fresh run: a level picked before may still be loading
    TestWorld& tw = *world;
    tw.store().set_int("Unlocked", unlocked);
    ASSERT_TRUE(tw.load_scene(screen.scene));
    tw.world().system<UiSystem>();
    tw.step();
    if (std::string(screen.scene) == "Main Menu") {
      // Through the menu's own buttons: Play opens the shop, Select the level selection.
      tw.component<Button>("Menu/MainPanel/Play")->click();
      tw.step();
      tw.component<Button>("ShopCanvas/Select")->click();
    }
    tw.step_seconds(1);  // the grid slides in
  }
  std::string level(const LevelScreen& screen, int i) { return std::string(screen.buttons) + "/Level" + std::to_string(i + 1); }
  void tap(const std::string& path) {
    TestWorld& tw = *world;
    UiRect r;
    ASSERT_TRUE(tw.world().system<UiSystem>().screen_rect(*tw.find(path), r)) << path << " is not on screen";
    const Vec2 c = r.center();
    tw.world().input().queue_pointer({0, PointerPhase::Down, c.x, c.y});
    tw.world().input().queue_pointer({0, PointerPhase::Up, c.x, c.y});
    tw.step();
  }
  std::unique_ptr<TestWorld> world;
};

TEST_F(LevelLocksOnScreen, APadlockShowsExactlyWhenTheLevelCannotBePlayed) {
  for (const LevelScreen& screen : kScreens) {
    for (int unlocked : {0, 3, 14}) {
      SCOPED_TRACE(std::string(screen.scene) + ", Unlocked = " + std::to_string(unlocked));
      open(screen, unlocked);
      TestWorld& tw = *world;
      for (int i = 0; i < 15; ++i) {
        const bool locked = i > unlocked;
        EXPECT_EQ(tw.find(level(screen, i) + "/Lock")->active_self(), locked) << "level " << i + 1;
        EXPECT_EQ(tw.component<Button>(level(screen, i))->interactable, !locked) << "level " << i + 1;
      }
    }
  }
}

TEST_F(LevelLocksOnScreen, ALockedTapSaysWhatOpensTheLevelAndStartsNothing) {
  for (const LevelScreen& screen : kScreens) {
    SCOPED_TRACE(screen.scene);
    open(screen, 1);
    TestWorld& tw = *world;
    EXPECT_FALSE(tw.find(screen.notice)->active_self());
    tap(level(screen, 4));
    ASSERT_TRUE(tw.find(screen.notice)->active_in_hierarchy()) << "the locked tap said nothing";
    EXPECT_EQ(tw.component<Text>(screen.notice)->text, "Win level 4 to unlock");
    EXPECT_FALSE(tw.store().has_key("CurrentLevel")) << "a locked level was picked";
    EXPECT_EQ(tw.world().scenes().active_name(), screen.scene);
    tw.step_seconds(2.5);
    EXPECT_FALSE(tw.find(screen.notice)->active_self()) << "the notice stays up";

    tap(level(screen, 1));  // open: it is picked
    EXPECT_EQ(tw.store().get_int("CurrentLevel", -1), 1);
  }
}

}  // namespace
}  // namespace sky::test
