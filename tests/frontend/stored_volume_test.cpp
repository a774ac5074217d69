// The volume the settings stored is on the game's sounds from the start of
// every scene, and a level has a volume control of its own (on its pause panel).
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

TEST(StoredVolume, EveryScenesSoundsStartAtTheStoredVolume) {
  struct Case {
    const char* scene;
    const char* source;
  };
  for (const Case& c : {Case{"Main Menu", "Audio/Music"}, Case{"Main Menu", "Audio/Effects"},
                        Case{"GamePlay 2", "GameManager"}, Case{"Showroom", "FPS Player"},
                        Case{"Garage", "FPS Player"}}) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.source);
    TestWorld tw;
    tw.store().set_float("Volume", 0.3f);
    ASSERT_TRUE(tw.load_scene(c.scene));
    tw.step(2);
    ASSERT_NE(tw.component<AudioSource>(c.source), nullptr);
    EXPECT_FLOAT_EQ(tw.component<AudioSource>(c.source)->volume, 0.3f) << "no settings panel was opened";
  }
}

TEST(StoredVolume, ThePausePanelOfALevelShowsAndSetsTheVolume) {
  TestWorld tw;
  tw.store().set_float("Volume", 0.4f);
  ASSERT_TRUE(tw.load_scene("GamePlay 2"));
  tw.step(2);
  Slider* slider = tw.component<Slider>("Panels/PausePanel/VolumeSlider");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  slider->set_value(0.7f);
  tw.step();
  EXPECT_FLOAT_EQ(tw.store().get_float("Volume", 0), 0.7f);
  EXPECT_FLOAT_EQ(tw.component<AudioSource>("GameManager")->volume, 0.7f);
}

}  // namespace
}  // namespace sky::test
