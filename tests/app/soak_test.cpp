// Thirty minutes of the Arena under seeded random play: a real fight all the
// way (the hero stays in the yard, is revived when beaten, enemies fall and
// fresh ones come, hits are heard), and the counts of live objects, delayed
// calls, sequences and recorded sounds level off instead of growing with the
// length of the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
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
  // The yard's floor is 30 x 30 m round the origin with its top at 0.
  constexpr float kHalfYard = 15, kBelowFloor = -0.5f;
  float widest = 0, lowest = 0;
  int revives = 0, respawns = 0;
  for (int minute = 0; minute < 30; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      player.before_frame(f, tw.world(), [&](const std::string& b) { tw.press(b); });
      tw.step(1, kDt);
      if (player.revive_if_dead(tw.world())) ++revives;
      respawns += player.respawn_fallen_enemies(tw.world());
      const GameObject* hero = tw.find("Player");
      ASSERT_NE(hero, nullptr) << "the hero is gone at minute " << minute;
      const Vec3 p = hero->transform().position();
      widest = std::max({widest, std::abs(p.x), std::abs(p.z)});
      lowest = std::min(lowest, p.y);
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
  EXPECT_LT(widest, kHalfYard) << "the hero left the yard";
  EXPECT_GT(lowest, kBelowFloor) << "the hero fell through the floor";
  EXPECT_GT(revives, 0) << "the enemies never beat the hero";
  EXPECT_GT(respawns, 0) << "the hero never beat an enemy";
  EXPECT_GT(end.sounds, 0u) << "no hit was heard";
  EXPECT_LE(peak.sounds, AudioSystem::kRecordedSounds);
  EXPECT_LE(peak.objects, 400u);
  EXPECT_LE(peak.delayed, 500u);
  EXPECT_LE(peak.sequences, 500u);
}

}  // namespace
}  // namespace sky::test
