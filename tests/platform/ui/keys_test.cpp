// Screens with keys and a gamepad: arrows move the focus between buttons,
// Enter clicks, the back key answers from the topmost screen.
#include <gtest/gtest.h>

#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// A main menu: Play and Shop stacked in the middle, Quit on the right, a
// greyed-out Missions button under Shop; a settings panel on a higher canvas
// whose back key closes it; each click switches off its flag object.
const char* kMenu = R"({"objects": [
  {"id": "fplay", "name": "play"}, {"id": "fshop", "name": "shop"}, {"id": "fquit", "name": "quit"},
  {"id": "fback", "name": "back"},
  {"id": "menu", "name": "Menu", "components": [{"type": "Canvas"}]},
  {"id": "play", "name": "Play", "parent": "#menu", "position": [0, 100, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [300, 80]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#fplay/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "shop", "name": "Shop", "parent": "#menu", "position": [0, 0, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [300, 80]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#fshop/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "missions", "name": "Missions", "parent": "#menu", "position": [0, -100, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [300, 80]}, {"type": "Image"}, {"type": "Button", "interactable": false}]},
  {"id": "quit", "name": "Quit", "parent": "#menu", "position": [500, 0, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [160, 80]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#fquit/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "settings", "name": "Settings", "active": false, "components": [{"type": "Canvas", "sortingOrder": 5}]},
  {"id": "close", "name": "Close", "parent": "#settings", "position": [0, -200, 0], "components": [
    {"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "#settings/Transform", "call": "SetActive", "arg": false}]},
    {"type": "BackKey"}]},
  {"id": "menuback", "name": "MenuBack", "parent": "#menu", "components": [
    {"type": "BackKey", "onBack": [{"target": "#fback/Transform", "call": "SetActive", "arg": false}]}]}
]})";

// Each test gets a fresh world with this menu loaded, so the four flag objects start switched on
// and no button has the focus yet.
class Keys : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tw.load_scene_text(kMenu, "Menu"));
    // The returned reference is not used; what counts is that the UI system exists in the world
    // before the first frame runs.
    tw.world().system<UiSystem>();
    tw.step();
  }
  // A missing focus becomes the text "none", so tests compare and print plain names and never
  // dereference a null button.
  std::string focused() {
    Button* b = tw.world().system<UiSystem>().focused();
    return b ? b->game_object().name() : "none";
  }
  // Runs exactly one frame for the press and returns the focus it left. The get_button_down checks
  // after some calls rely on that: a press edge is gone a frame later, so with more steps they
  // would pass without showing that the screen took the press.
  std::string key(const std::string& k) {
    tw.press(k);
    tw.step();
    return focused();
  }
  /// The clicks so far, by the flags they switched off.
  std::string log() {
    // Names come in the order of the list below, not in click order, and without separators: Shop
    // clicked before Play still gives "playshop". A second click on one button leaves no trace,
    // its flag being off already.
    std::string out;
    for (const char* f : {"play", "shop", "quit", "back"})
      if (!tw.find(f)->active_self()) out += f;
    return out;
  }
  TestWorld tw;
};

TEST_F(Keys, ArrowsMoveTheFocusAcrossTheMenusButtonsAndEnterClicks) {
  EXPECT_EQ(focused(), "none") << "no highlight until a key is used";
  struct Step {
    const char* key;
    const char* focus;
  } steps[] = {
      {"UiDown", "Play"},   // the first key picks the top button
      {"UiDown", "Shop"},
      {"UiDown", "Shop"},   // the greyed-out button below is skipped, nothing further down
      {"UiRight", "Quit"},
      {"UiRight", "Quit"},  // nothing further right
      {"UiLeft", "Shop"},
      {"UiUp", "Play"},
  };
  // Each row starts from the focus the row before it left, so the order of the table matters. Left
  // from Quit at (500, 0) lands on Shop at (0, 0), level with it, not on Play at (0, 100).
  for (const Step& s : steps) EXPECT_EQ(key(s.key), s.focus) << "after " << s.key;
  EXPECT_TRUE(tw.component<Button>("Menu/Play")->highlighted);
  EXPECT_EQ(tw.component<Button>("Menu/Play")->state(), Button::State::Highlighted);
  EXPECT_FALSE(tw.component<Button>("Menu/Shop")->highlighted) << "only the focused button is highlighted";
  // The last arrow left the focus on Play, so Enter must switch off that flag and no other.
  key("Submit");
  EXPECT_EQ(log(), "play");
  EXPECT_FALSE(tw.world().input().get_button_down("Submit")) << "the screen took the Enter press";
}

TEST_F(Keys, TheBackKeyAnswersFromTheTopmostScreen) {
  tw.find("Settings")->set_active(true);
  EXPECT_EQ(key("UiDown"), "Close") << "the panel on top holds the focus";
  // Close has a BackKey without an onBack list, so the panel can only go away through the onClick
  // of the Button beside it.
  key("Cancel");
  EXPECT_FALSE(tw.find("Settings")->active_self()) << "back closed the panel through its button";
  EXPECT_EQ(log(), "") << "the menu under it did not also go back";
  // With the panel inactive, the BackKey on MenuBack is the one left to answer, and its onBack
  // switches off the "back" flag.
  key("Cancel");
  EXPECT_EQ(log(), "back") << "then the menu's own back key";
  EXPECT_FALSE(tw.world().input().get_button_down("Cancel"));
}

TEST(KeysOnTheHud, ArrowsSteerTheHeroWhileAStickIsOnScreen) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]},
    {"id": "stick", "name": "Stick", "parent": "#hud", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]},
    {"id": "pause", "name": "Pause", "parent": "#hud", "components": [{"type": "RectTransform"}, {"type": "Button"}]}
  ]})"));
  tw.world().system<UiSystem>();
  tw.press("UiDown");
  tw.step(2);
  EXPECT_EQ(tw.world().system<UiSystem>().focused(), nullptr);
  // Pause stays usable throughout, so the stick is the one thing that differs between the two
  // presses.
  tw.find("HUD/Stick")->set_active(false);
  tw.press("UiDown");
  tw.step(2);
  EXPECT_NE(tw.world().system<UiSystem>().focused(), nullptr) << "without the stick the keys work the screen";
}

}  // namespace
}  // namespace sky::test
