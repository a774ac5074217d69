// Sound through SDL_mixer on SDL's dummy driver: what the mixer is asked to
// play, at which volume, and what happens without a device or a file.
#include "platform/audio/audio_source.h"

#include <set>

#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/engine/transform.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

/// A mono 16-bit WAV of `seconds` of a quiet tone: long enough to still be playing while a test looks.
void write_wav(const std::filesystem::path& p, float seconds) {
  const int rate = 22050;
  const auto samples = static_cast<uint32_t>(rate * seconds);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // The comma operator runs left to right, so the fields land in header order. The RIFF size
  // leaves out the first 8 bytes of the file: it counts the other 36 header bytes plus 2 per
  // sample. Three seconds give 66150 samples, 132300 bytes of data and a size of 132336.
  f.write("RIFF", 4), u32(36 + samples * 2), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
      u32(rate * 2), u16(2), u16(16), f.write("data", 4), u32(samples * 2);
  // The sign flips every 50 samples, which makes a square wave of 22050 / 100 = 220.5 Hz.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 800 : -800));
}

// Both sources loop, so they do not run out while frames are stepped. "Thug" is fully spatial and
// starts 2 m from the camera; "Music" sets no spatialBlend and serves as the flat one.
const char* kScene = R"({"objects": [
  {"id": "cam", "name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"id": "music", "name": "Music", "components": [{"type": "AudioSource", "clip": "clip:tone", "loop": true}]},
  {"id": "thug", "name": "Thug", "position": [0, 0, 2], "components": [
    {"type": "AudioSource", "clip": "clip:tone", "loop": true, "spatialBlend": 1, "minDistance": 1, "maxDistance": 50}]}
]})";

class Sound : public ::testing::Test {
protected:
  Sound() : tw(options()) {}
  TestWorld::Options options() {
    // Must be set before SetUp opens the device, since SDL picks its driver then. The last
    // argument replaces a value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    write_wav(content.path() / "sounds" / "tone.wav", 3);
    TestWorld::Options o;
    o.content_dir = content.path();
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(tw.load_scene_text(kScene, "Sound"));
    ASSERT_TRUE(audio().open_device()) << tw.log().text();
    audio().set_listener(&tw.find("Camera")->transform());
  }
  AudioSystem& audio() { return tw.world().system<AudioSystem>(); }
  AudioSource& source(const char* path) { return *tw.component<AudioSource>(path); }
  // Must stay declared before tw: options() writes the clip into this folder while tw is being
  // built, and members are destroyed in reverse order, so the folder object outlives the world.
  TempDir content;
  TestWorld tw;
};

constexpr float kStep = 1.0f / 128;  // the mixer's volume steps

TEST_F(Sound, AClipReachesTheMixerAtTheSourceVolumeTimesTheMasterVolume) {
  struct Case {
    float volume, master, one_shot_scale;
    bool mute, one_shot;
    float heard;
  } cases[] = {
      {1, 1, 1, false, false, 1},    {0.5f, 0.5f, 1, false, false, 0.25f}, {0.8f, 1, 0.5f, false, true, 0.4f},
      {1, 0, 1, false, false, 0},    {1, 1, 1, true, false, 0},
  };
  for (const Case& c : cases) {
    AudioSource& music = source("Music");
    music.volume = c.volume;
    music.mute = c.mute;
    audio().set_master_volume(c.master);
    if (c.one_shot) music.PlayOneShot(AudioClipRef{{"tone"}}, c.one_shot_scale);
    else music.Play();
    // The expected value is volume x master x one-shot scale, or 0 when muted. The third row gives
    // 0.8 x 1 x 0.5 = 0.4, which is 51.2 of 128 steps, so the check has to allow one step of
    // rounding.
    EXPECT_NEAR(audio().mixer_volume(music), c.heard, kStep) << "volume " << c.volume << ", master " << c.master;
    music.Stop();
  }
  EXPECT_EQ(audio().count("tone"), 5) << "every start is also recorded";
}

TEST_F(Sound, VolumeAndDistanceChangesReachAPlayingSoundOnTheNextFrame) {
  AudioSource& music = source("Music");
  music.Play();
  music.volume = 0.25f;  // the settings slider moving
  tw.step();
  EXPECT_NEAR(audio().mixer_volume(music), 0.25f, kStep);
  EXPECT_TRUE(music.isPlaying());

  AudioSource& thug = source("Thug");
  thug.Play();
  // The expected volume is minDistance / distance, held at 1 inside minDistance and cut to 0
  // beyond maxDistance: 1 / 2 = 0.5, then 1, then 1 / 10 = 0.1, then 0. At 60 m the plain ratio
  // would be about 0.017, more than one volume step, so the cut-off is really tested.
  struct Case {
    float z;
    float heard;
  } cases[] = {{2, 0.5f}, {0.5f, 1}, {10, 0.1f}, {60, 0}};
  for (const Case& c : cases) {
    thug.transform().set_position({0, 0, c.z});
    tw.step();
    EXPECT_NEAR(audio().mixer_volume(thug), c.heard, kStep) << "at " << c.z << " m from the camera";
  }
  EXPECT_NEAR(audio().mixer_volume(music), 0.25f, kStep) << "a flat source ignores distance";

  // The listener is a transform: moving it is hearing from elsewhere; without one, everything is flat.
  tw.find("Camera")->transform().set_position({0, 0, 59});
  tw.step();
  EXPECT_NEAR(audio().mixer_volume(thug), 1, kStep) << "a metre from the moved listener";
  audio().set_listener(nullptr);
  // Far beyond the maxDistance of 50, so measuring from the old listener would give 0 instead of
  // 1.
  thug.transform().set_position({0, 0, 500});
  tw.step();
  EXPECT_NEAR(audio().mixer_volume(thug), 1, kStep) << "no listener: heard flat";

  tw.find("Thug")->set_active(false);
  tw.step();
  // -1 means that the mixer plays nothing for this source, unlike the 0 above, which came from a
  // sound still playing but out of range.
  EXPECT_EQ(audio().mixer_volume(thug), -1) << "a switched-off source stops sounding";
  music.Stop();
  EXPECT_FALSE(music.isPlaying());
}

TEST_F(Sound, AClipWithoutAFileIsReportedOnceAndPlaysNothing) {
  AudioSource& music = source("Music");
  music.PlayOneShot(AudioClipRef{{"nothing_here"}});
  music.PlayOneShot(AudioClipRef{{"nothing_here"}});
  // This path leads back to a file that exists, so the refusal must come from the name and not
  // from a missing file.
  music.PlayOneShot(AudioClipRef{{"../sounds/tone"}});
  EXPECT_EQ(tw.log().text().find("nothing_here"), tw.log().text().rfind("nothing_here")) << "logged once:\n"
                                                                                      << tw.log().text();
  EXPECT_NE(tw.log().text().find("audio: clip \"nothing_here\" cannot play"), std::string::npos) << tw.log().text();
  EXPECT_NE(tw.log().text().find("audio: clip \"../sounds/tone\" cannot play"), std::string::npos)
      << "a clip name may not leave the sounds folder";
  EXPECT_EQ(audio().mixer_volume(music), -1);
  tw.step();
}

// Which file a clip name plays from: only regular files inside the sounds
// folder, whatever the name or a symlink there says.
TEST(SoundDevice, AClipPlaysOnlyFromAFileInsideTheSoundsFolder) {
  namespace fs = std::filesystem;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir root;
  const fs::path sounds = root.path() / "sounds";
  write_wav(sounds / "tone.wav", 0.1f);
  // A playable file like the one inside, so a refusal below is due to where it lies and not to its
  // content.
  write_wav(root.path() / "outside.wav", 0.1f);
  fs::create_symlink(sounds / "tone.wav", sounds / "alias.wav");
  fs::create_symlink(root.path() / "outside.wav", sounds / "escape.wav");
  fs::create_directory(sounds / "folder.wav");
  std::string error;
  auto device = AudioDevice::open(sounds, &error);
  ASSERT_NE(device, nullptr) << error;
  const struct {
    std::string clip;
    fs::path file;  // empty: none
  } cases[] = {
      {"tone", sounds / "tone.wav"},
      {"tone.wav", sounds / "tone.wav"},
      {"alias", sounds / "alias.wav"},
      {"escape", {}},
      {"escape.wav", {}},
      {"../outside", {}},
      {"../outside.wav", {}},
      {(root.path() / "outside").string(), {}},
      {(root.path() / "outside.wav").string(), {}},
      {"folder", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // An accepted link is reported under its own path, not its target's. The absolute names matter
    // because joining a path with an absolute one drops the left side, so a plain join would leave
    // the sounds folder.
    EXPECT_EQ(device->file_of(c.clip), c.file) << c.clip;
    EXPECT_EQ(device->load(c.clip, &error), !c.file.empty()) << c.clip;
  }
}

TEST(SoundDevice, WithoutADeviceOneLineIsLoggedAndTheGameRunsOnSilent) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(kScene, "Sound"));
  AudioSystem& audio = tw.world().system<AudioSystem>();
  EXPECT_FALSE(audio.open_device());
  // A failed attempt does not stop the next one from being made and logged, hence the two lines
  // expected below.
  EXPECT_FALSE(audio.open_device());
  int lines = 0;
  for (size_t at = tw.log().text().find("audio: no sound device"); at != std::string::npos;
       at = tw.log().text().find("audio: no sound device", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2) << "one line per attempt to open it:\n" << tw.log().text();
  tw.component<AudioSource>("Music")->Play();
  tw.step(10);
  EXPECT_EQ(audio.count("tone"), 1) << "sounds are still recorded";
  EXPECT_FALSE(audio.has_device());
  // The environment belongs to the whole process, so the unusable driver name must not stay behind
  // for later tests.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

void collect_clips(const Json& j, std::set<std::string>& out) {
  // The prefix has 5 characters, so "clip:tone" is stored as "tone", and the set drops repeats.
  // Looping over a JSON object visits its values, so a key that starts with "clip:" is not
  // collected; other scalars end the recursion.
  if (j.is_string() && j.get<std::string>().rfind("clip:", 0) == 0) out.insert(j.get<std::string>().substr(5));
  if (j.is_array() || j.is_object())
    for (const Json& e : j) collect_clips(e, out);
}

TEST(ShippedSounds, EveryClipTheScenesAndTemplatesNameHasAFileThatDecodes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::set<std::string> clips;
  for (const char* folder : {"scenes", "templates"})
    for (auto& e : std::filesystem::directory_iterator(source_content_dir() / folder))
      if (e.path().extension() == ".json") {
        std::ifstream f(e.path());
        collect_clips(Json::parse(f), clips);
      }
  // With no names collected the loop at the end would pass without checking a single file.
  ASSERT_FALSE(clips.empty());
  std::string error;
  auto device = AudioDevice::open(source_content_dir() / "sounds", &error);
  ASSERT_NE(device, nullptr) << error;
  // EXPECT lets the loop go on after a failure, so one run lists every clip that does not load.
  for (const std::string& clip : clips) EXPECT_TRUE(device->load(clip, &error)) << clip << ": " << error;
}

}  // namespace
}  // namespace sky::test
