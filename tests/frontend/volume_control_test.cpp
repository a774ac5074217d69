// The two volume sliders: first run, a move, and the restore at the next start.
#include "frontend/volume_control.h"

#include <gtest/gtest.h>

#include "front_world.h"
#include "app/script.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

// Music at 0.6 (the source the sliders set), effects at 0.3.
std::string settings_scene(const std::string& type) {
  // Both sliders start at 1, a value neither source has, so any other reading must have been put
  // there by the component. The two source volumes differ so that a crosswise assignment can be
  // told from a straight one.
  return R"({"objects": [
    {"id": "panel", "name": "Settings", "components": [{"type": ")" + type + R"(", "volumeSlider": "#s1/Slider",
      "volumeSlide2r": "#s2/Slider", "audioSource": "#music/AudioSource", "audioSource1": "#fx/AudioSource"}]},
    {"id": "s1", "name": "Slider1", "parent": "#panel", "components": [{"type": "Slider", "value": 1}]},
    {"id": "s2", "name": "Slider2", "parent": "#panel", "components": [{"type": "Slider", "value": 1}]},
    {"id": "music", "name": "Music", "components": [{"type": "AudioSource", "volume": 0.6}]},
    {"id": "fx", "name": "Effects", "components": [{"type": "AudioSource", "volume": 0.3}]}]})";
}

// The parameter is the component's type name in the scene text, so both names are held to the same
// behaviour.
class Volume : public ::testing::TestWithParam<const char*> {
protected:
  // Dereferenced without a check: `n` has to be 1 or 2, the sliders the scene holds.
  Slider& slider(FrontWorld& fw, int n) { return *fw.tw().component<Slider>("Settings/Slider" + std::to_string(n)); }
  float volume(FrontWorld& fw, const char* source) { return fw.tw().component<AudioSource>(source)->volume; }
};

TEST_P(Volume, FirstRunShowsTheSourcesCrosswiseAndWritesNothing) {
  FrontWorld fw(Scenes{{"Main Menu", settings_scene(GetParam())}});
  ASSERT_TRUE(fw.load("Main Menu"));
  fw.frames(2);
  EXPECT_FLOAT_EQ(slider(fw, 1).value(), 0.3f) << "first slider from audioSource1";
  EXPECT_FLOAT_EQ(slider(fw, 2).value(), 0.6f) << "second slider from audioSource";
  // Filling in the sliders at the start must not count as a move. If it did, the key would exist
  // and the music would have taken a slider's value.
  EXPECT_FALSE(fw.store().has_key("Volume"));
  EXPECT_FLOAT_EQ(volume(fw, "Music"), 0.6f);
  EXPECT_FLOAT_EQ(volume(fw, "Effects"), 0.3f);
}

TEST_P(Volume, AMoveSetsTheMusicAndIsRestoredToBothAtTheNextStart) {
  {
    // One world serves both starts, so the stored value is still there when the menu loads again.
    FrontWorld fw(Scenes{{"Main Menu", settings_scene(GetParam())}});
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    slider(fw, 2).set_value(0.25f);
    EXPECT_FLOAT_EQ(volume(fw, "Music"), 0.25f);
    EXPECT_FLOAT_EQ(volume(fw, "Effects"), 0.3f) << "the second source keeps its volume until the next start";
    EXPECT_FLOAT_EQ(slider(fw, 1).value(), 0.3f) << "the other slider does not move";
    // The fallback of -1 is no possible volume, so a missing key cannot pass for a stored one.
    EXPECT_FLOAT_EQ(fw.store().get_float("Volume", -1), 0.25f);

    // The next start of the panel (the menu loaded again).
    ASSERT_TRUE(fw.load("Level"));
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    // With a stored value the crosswise reading of the first run no longer applies: both sliders
    // show the one number.
    for (int n : {1, 2}) EXPECT_FLOAT_EQ(slider(fw, n).value(), 0.25f) << "slider " << n;
    EXPECT_FLOAT_EQ(volume(fw, "Music"), 0.25f);
    EXPECT_FLOAT_EQ(volume(fw, "Effects"), 0.25f);

    // This slider showed the effects' volume on the first run, yet moving it changes the music and
    // the stored value.
    slider(fw, 1).set_value(0.9f);
    EXPECT_FLOAT_EQ(volume(fw, "Music"), 0.9f) << "either slider sets the music";
    EXPECT_FLOAT_EQ(slider(fw, 2).value(), 0.25f);
    EXPECT_FLOAT_EQ(fw.store().get_float("Volume", -1), 0.9f);
  }
}

TEST_P(Volume, AStoredValueOutOfRangeOrOfAnotherKindIsKeptSafe) {
  struct Case {
    // Kept as JSON so that a row can hold a fraction, a whole number or text; 0 and 0.0 are
    // different kinds here.
    nlohmann::json stored;
    // Slider values follow the sources crosswise only in the text row: slider1 takes the effects'
    // 0.3 and slider2 the music's 0.6.
    float music, effects, slider1, slider2;  // after the start
  };
  const Case cases[] = {
      {5.0, 1, 1, 1, 1},            // past full: full, never louder
      {-0.5, 0, 0, 0, 0},           // below silence: silence
      {0, 0, 0, 0, 0},              // a whole number is a volume too
      {"loud", 0.6f, 0.3f, 0.3f, 0.6f},  // no number: as on a first run
  };
  for (const Case& c : cases) {
    // A new world for each row, so no volume or key carries over from the row before.
    FrontWorld fw(Scenes{{"Main Menu", settings_scene(GetParam())}});
    std::string error;
    // Written before the load, because the stored value is applied when the panel starts.
    ASSERT_TRUE(write_store_values(fw.store(), {{"Volume", c.stored}}, &error)) << error;
    ASSERT_TRUE(fw.load("Main Menu"));
    fw.frames();
    EXPECT_FLOAT_EQ(volume(fw, "Music"), c.music) << c.stored;
    EXPECT_FLOAT_EQ(volume(fw, "Effects"), c.effects) << c.stored;
    EXPECT_FLOAT_EQ(slider(fw, 1).value(), c.slider1) << c.stored;
    EXPECT_FLOAT_EQ(slider(fw, 2).value(), c.slider2) << c.stored;
  }
}

// Runs each of the three tests above once per name, six runs in all.
INSTANTIATE_TEST_SUITE_P(BothNames, Volume, ::testing::Values("VolumeControl", "VolumeControl1"));

}  // namespace
}  // namespace sky::test
