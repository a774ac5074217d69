// Thirty minutes of the Arena under seeded random play: the counts of live
// objects, delayed calls, sequences and recorded sounds level off instead of
// growing with the length of the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

struct Counts {
  size_t objects = 0, delayed = 0, sequences = 0, sounds = 0;
};

Counts counts(World& w) {
  return {w.all_objects().size(), w.delayed_call_count(), w.sequence_count(), w.system<AudioSystem>().played().size()};
}

TEST(Soak, ThirtyMinutesOfArenaPlayStayBounded) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Arena"));
  std::mt19937 rng(20261230);
  const std::vector<std::string> buttons{"Punch", "kick", "Energyball", "ElectricShock", "Jump", "Crouch"};
  constexpr float kDt = 1.0f / 30;
  constexpr int kFramesPerMinute = 60 * 30;
  std::vector<Counts> per_minute;
  Counts peak;
  for (int minute = 0; minute < 30; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      // A new stick position and maybe a button every half second, as a restless player would.
      if (f % 15 == 0) {
        std::uniform_real_distribution<float> axis(-1, 1);
        tw.set_axis("HorizontalJoystick", axis(rng));
        tw.set_axis("VerticalJoystick", axis(rng));
        if (rng() % 2) tw.press(buttons[rng() % buttons.size()]);
      }
      tw.step(1, kDt);
      const Counts c = counts(tw.world());
      peak = {std::max(peak.objects, c.objects), std::max(peak.delayed, c.delayed),
              std::max(peak.sequences, c.sequences), std::max(peak.sounds, c.sounds)};
    }
    per_minute.push_back(counts(tw.world()));
  }
  const Counts& start = per_minute[1];  // after the first minute's spawns (health bars, balls in flight)
  const Counts& end = per_minute.back();
  EXPECT_LE(end.objects, start.objects + 20) << "objects keep piling up";
  EXPECT_LE(end.delayed, start.delayed + 20) << "delayed calls keep piling up";
  EXPECT_LE(end.sequences, start.sequences + 20) << "sequences keep piling up";
  EXPECT_LE(peak.sounds, AudioSystem::kRecordedSounds);
  EXPECT_LE(peak.objects, 400u);
  EXPECT_LE(peak.delayed, 500u);
  EXPECT_LE(peak.sequences, 500u);
}

}  // namespace
}  // namespace sky::test
