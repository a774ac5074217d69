// The boot hops: timed loads of the next scene, the panel swap, the
// progress bar frame by frame, and the menu control's load by name.
#include <gtest/gtest.h>

#include "front_world.h"
#include "platform/ui/widgets.h"

namespace sky::test {
namespace {

// The component text is spliced in unescaped, so it has to be one complete JSON object. The object
// around it is named "Boot", the name the menu control test looks up.
std::string one_component(const std::string& component) {
  return R"({"objects": [{"id": "boot", "name": "Boot", "components": [)" + component + "]}]}";
}

TEST(BootTimers, EachHopLoadsItsSceneAfterItsDelayInGameTime) {
  struct Case {
    const char* component;
    const char* in_scene;
    const char* expected;
  };
  // Level is number 2 of the build list and Main Menu number 3, so the second row is the next
  // scene as well. The last row goes from number 4 back to 3, which following the build order
  // would not do.
  const Case cases[] = {
      {R"({"type": "Splash"})", "Splash", "Loading"},    // the next one in build order
      {R"({"type": "Splash"})", "Level", "Main Menu"},  // from wherever it is
      {R"({"type": "loadscene"})", "Splash", "Main Menu"},
      {R"({"type": "nextscene"})", "levelscene", "Main Menu"},
  };
  for (const Case& c : cases) {
    FrontWorld fw(Scenes{{c.in_scene, one_component(c.component)}});
    ASSERT_TRUE(fw.load(c.in_scene));
    fw.seconds(4.95);
    EXPECT_EQ(fw.scene(), c.in_scene) << c.component << ": not before 5 s";
    // With the scale at 0 the 3 s add nothing: game time stays at 4.95 s, and the last 0.1 s
    // brings it to 5.05 s. A wait in real time would have ended during the pause.
    fw.world().clock().set_time_scale(0);
    fw.seconds(3);
    EXPECT_EQ(fw.scene(), c.in_scene) << c.component << ": the wait is in game time";
    fw.world().clock().set_time_scale(1);
    fw.seconds(0.1);
    EXPECT_EQ(fw.scene(), c.expected) << c.component << " in " << c.in_scene;
  }
}

TEST(BootTimers, LoadingToStartSwapsItsPanelsOnceAt12SecondsAndLoadsNothing) {
  FrontWorld fw(Scenes{{"Loading", R"({"objects": [
    {"id": "boot", "name": "Boot", "components": [{"type": "loadingtostart", "loadingpanel": "#lp", "startpanel": "#sp"}]},
    {"id": "lp", "name": "LoadingPanel"},
    {"id": "sp", "name": "StartPanel", "active": false}]})"}});
  ASSERT_TRUE(fw.load("Loading"));
  fw.seconds(11.95);
  EXPECT_TRUE(fw.active("LoadingPanel"));
  EXPECT_FALSE(fw.active("StartPanel"));
  fw.seconds(0.1);
  EXPECT_FALSE(fw.active("LoadingPanel"));
  EXPECT_TRUE(fw.active("StartPanel"));
  // The loading panel is put back by hand. The 30 s that follow hold two more spans of 12 s, so a
  // swap that repeated would hide it again.
  fw.tw().find("LoadingPanel")->set_active(true);
  fw.seconds(30);
  EXPECT_TRUE(fw.active("LoadingPanel")) << "one swap only";
  EXPECT_EQ(fw.scene(), "Loading");
}

TEST(BootTimers, MenuControlLoadsTheGameplaySceneByName) {
  FrontWorld fw(Scenes{{"levelscene", one_component(R"({"type": "MenuCONTROL"})")}});
  ASSERT_TRUE(fw.load("levelscene"));
  fw.world().call(*fw.tw().find("Boot")->get_component("MenuCONTROL"), "LoadScene");
  fw.frames();
  EXPECT_EQ(fw.scene(), "GamePlay 2");
}

TEST(LoadingBar, CountsUpPerFrameShows98PercentWhenFullAndNever100) {
  FrontWorld fw(Scenes{{"Loading", R"({"objects": [
    {"id": "boot", "name": "Bar", "components": [{"type": "LoadingWait1", "full": "#fill/Image", "percentage": "#pc/Text"}]},
    {"id": "fill", "name": "Fill", "parent": "#boot", "components": [{"type": "Image", "fillAmount": 0}]},
    {"id": "pc", "name": "Percentage", "parent": "#boot", "components": [{"type": "Text", "text": ""}]}]})"}});
  ASSERT_TRUE(fw.load("Loading"));
  std::vector<std::string> shown;
  int full_frame = 0;
  // The limit makes a bar that stands still end the loop with full_frame at 0, instead of hanging
  // the test.
  for (int frame = 1; frame <= 600 && fw.scene() == "Loading"; ++frame) {
    Image* fill = fw.tw().component<Image>("Bar/Fill");
    Text* label = fw.tw().component<Text>("Bar/Percentage");
    fw.frames();
    // The scene is checked before label and fill are read, because both pointers belong to the
    // Loading scene and must not be used once it is gone.
    if (fw.scene() != "Loading") {
      full_frame = frame;
      break;
    }
    shown.push_back(label->text);
    ASSERT_NE(label->text, "100") << "frame " << frame;
    ASSERT_LT(fill->fillAmount(), 1.0f);
  }
  ASSERT_GT(full_frame, 0) << "the bar never filled";
  // Steps of 0.002 need 500 frames to reach 1. Adding them up in floating point can end just below
  // 1, which costs one frame more.
  EXPECT_GE(full_frame, 500);
  EXPECT_LE(full_frame, 501) << "0.002 a frame";
  EXPECT_EQ(fw.scene(), "Main Menu") << "loaded in the frame the bar is full";
  // Frame 4 stands at 0.008, that is 0.8 percent, and still reads "0", so the number is cut off
  // and not rounded.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], "0") << "frame " << i + 1;
  EXPECT_EQ(shown.back(), "99") << "the frame before full";
}

TEST(LoadingBar, TheFullFrameShows98Percent) {
  // The bar starts one step short of full, so the frame that fills it can be looked at before the switch.
  FrontWorld fw(Scenes{{"Loading", R"({"objects": [
    {"id": "boot", "name": "Bar", "components": [{"type": "LoadingWait1", "full": "#fill/Image", "percentage": "#pc/Text"}]},
    {"id": "fill", "name": "Fill", "parent": "#boot", "components": [{"type": "Image", "fillAmount": 0.999}]},
    {"id": "pc", "name": "Percentage", "parent": "#boot", "components": [{"type": "Text", "text": ""}]}]})"}});
  ASSERT_TRUE(fw.load("Loading"));
  std::string at_full;
  // Once frames() returns, the Main Menu is active and the label is gone, so its text is copied
  // inside the frame. The null check keeps the last copy if the hook runs without a label.
  fw.world().add_frame_hook(FramePhase::EndOfFrame, [&] {
    if (Text* label = fw.tw().component<Text>("Bar/Percentage")) at_full = label->text;
  });
  fw.frames();
  EXPECT_EQ(at_full, "98 %");
  EXPECT_EQ(fw.scene(), "Main Menu");
}

}  // namespace
}  // namespace sky::test
