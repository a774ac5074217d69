// Thirty minutes of the Arena under seeded random play: the counts of live
// objects, delayed calls, sequences and recorded sounds level off instead of
// growing with the length of the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/soak_play.h"

namespace sky::test {
namespace {

using Counts = SoakCounts;

TEST(Soak, ThirtyMinutesOfArenaPlayStayBounded) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Arena"));
  SoakPlayer player(20261230);
  constexpr float kDt = SoakPlayer::kDt;
  constexpr int kFramesPerMinute = SoakPlayer::kFramesPerMinute;
  std::vector<Counts> per_minute;
  Counts peak;
  for (int minute = 0; minute < 30; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      player.before_frame(f, tw.world(), [&](const std::string& b) { tw.press(b); });
      tw.step(1, kDt);
      const Counts c = soak_counts(tw.world());
      peak = {std::max(peak.objects, c.objects), std::max(peak.delayed, c.delayed),
              std::max(peak.sequences, c.sequences), std::max(peak.sounds, c.sounds)};
    }
    per_minute.push_back(soak_counts(tw.world()));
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
