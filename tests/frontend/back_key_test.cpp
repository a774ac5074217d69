// The phone's back key on the real main menu: a panel over the main one closes
// back to it, and on the main panel it asks whether to leave.
#include <gtest/gtest.h>

#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

TEST(MenuBackKey, BackClosesTheOpenPanelOrAsksToLeave) {
  struct Case {
    const char* open;     // button clicked first, or nullptr for the main panel as it starts
    const char* shown;    // after the back key
    const char* hidden;
  };
  const Case cases[] = {
      {"Menu/MainPanel/Settings", "Menu/MainPanel", "Menu/SettingsPanel"},
      {"Menu/MainPanel/Exit", "Menu/MainPanel", "Menu/ExitPanel"},
      {nullptr, "Menu/ExitPanel", "Menu/MainPanel"},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene("Main Menu"));
    tw.world().system<UiSystem>();
    tw.step_seconds(1);
    const std::string what = c.open ? c.open : "the main panel";
    if (c.open) {
      tw.component<Button>(c.open)->click();
      tw.step();
      ASSERT_FALSE(tw.find("Menu/MainPanel")->active_self()) << what << " covers the main panel";
    }
    tw.press("Cancel");
    tw.step();
    EXPECT_TRUE(tw.find(c.shown)->active_in_hierarchy()) << "back from " << what;
    EXPECT_FALSE(tw.find(c.hidden)->active_in_hierarchy()) << "back from " << what;
    EXPECT_FALSE(tw.world().input().get_button_down("Cancel")) << "the screen took the back key";
  }
}

}  // namespace
}  // namespace sky::test
