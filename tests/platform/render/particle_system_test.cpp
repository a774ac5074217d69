// The scene-free particle system: bursts live, fall, fade and go; the world's
// one draws in the frame's list and ages with game time.
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "platform/render/render_system.h"
#include "support/fixture.h"

namespace sky {
namespace {

// Origin, direction, spread and gravity stay at the struct's defaults, so a test sets just the
// ones it measures. With speed, jitter and drag at zero, gravity is what is left to move a
// particle.
ParticleBurst still_burst(int count) {
  ParticleBurst b;
  b.count = count;
  b.speed = 0;
  b.speed_jitter = 0;
  b.drag = 0;
  b.life = 1;
  b.size_start = 0.2f;
  b.size_end = 0.0f;
  b.color_start = {1, 1, 1, 1};
  b.color_end = {1, 0, 0, 0};
  return b;
}

TEST(ParticleSystem, ABurstFallsShrinksFadesAndGoesWithinItsLife) {
  ParticleSystem ps;
  ParticleBurst b = still_burst(10);
  b.origin = {0, 5, 0};
  ps.emit(b);
  EXPECT_EQ(ps.alive(), 10u);
  for (int i = 0; i < 30; ++i) ps.step(1.0f / 60);  // half a second
  std::vector<ParticleDraw> drawn;
  ps.fill(drawn);
  ASSERT_EQ(drawn.size(), 10u);
  for (const ParticleDraw& p : drawn) {
    // Half a second of free fall covers 0.5 * 9.81 * 0.25 = 1.23 m, so the limit is about 3.87.
    // The extra 0.1 absorbs the error of stepping: a plain Euler step of 1/60 s falls short by
    // about 0.04 m here.
    EXPECT_LT(p.position.y, 5 - 0.5f * 9.81f * 0.25f + 0.1f) << "falls under gravity";
    EXPECT_LT(p.size, 0.2f);
    EXPECT_LT(p.color.a, 1);
    EXPECT_GT(p.color.a, 0);
    EXPECT_LT(p.color.g, 1) << "colour moves toward the end colour";
  }
  ps.step(0);  // no time, no change
  ps.step(-1);
  EXPECT_EQ(ps.alive(), 10u);
  // The half second already run plus this one makes an age of 1.5 s.
  ps.step(1.0f);  // past the longest life (1.3 s)
  EXPECT_EQ(ps.alive(), 0u);
}

TEST(ParticleSystem, ThrownWithinTheConeAndNeverPastCapacity) {
  struct Case {
    float spread;
    float min_dot;  // smallest cosine between a particle's path and the burst's direction
  };
  // The limits sit at or just under 1 - 2 * spread, which gives 1, 0.5 and -1 for these three
  // cases.
  for (Case c : {Case{0, 0.999f}, Case{0.25f, 0.49f}, Case{1, -1.0f}}) {
    SCOPED_TRACE(c.spread);
    ParticleSystem ps;
    ParticleBurst b = still_burst(200);
    b.speed = 2;
    // Without gravity or drag a particle flies straight, so its position after one step, 0.2 m out
    // from a burst at the origin, points along the direction it was thrown.
    b.gravity = 0;
    b.direction = {1, 0, 0};
    b.spread = c.spread;
    ps.emit(b);
    ps.step(0.1f);
    std::vector<ParticleDraw> drawn;
    ps.fill(drawn);
    float lowest = 1;
    for (const ParticleDraw& p : drawn) lowest = std::min(lowest, glm::dot(glm::normalize(p.position), Vec3(1, 0, 0)));
    EXPECT_GE(lowest, c.min_dot);
    // No cosine is below -1, so the limit above proves nothing for a full spread. This asks that
    // some of the 200 particles really fly backwards.
    if (c.spread == 1) {
      EXPECT_LT(lowest, -0.5f) << "every way";
    }
  }
  // Two bursts of 10 make 20 for 16 places, so 4 of the first burst have to go.
  ParticleSystem small(16);
  small.emit(still_burst(10));
  small.emit(still_burst(10));
  EXPECT_EQ(small.alive(), 16u) << "the oldest make room";
  small.emit(still_burst(0));
  ParticleBurst dead = still_burst(5);
  dead.life = 0;
  small.emit(dead);
  EXPECT_EQ(small.alive(), 16u) << "empty and lifeless bursts add nothing";
}

TEST(ParticleSystem, TheWorldsParticlesAreInTheFrameAndHoldStillWhilePaused) {
  test::TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [{"id": "c", "name": "Cam", "tag": "MainCamera",
    "components": [{"type": "Camera"}]}]})"));
  RenderSystem& rs = RenderSystem::of(tw.world());
  ParticleBurst b = still_burst(3);
  b.origin = {0, 2, 5};
  rs.particles().emit(b);
  tw.step(1);
  EXPECT_EQ(rs.collect(640, 360).particles.size(), 3u);
  tw.world().clock().set_time_scale(0);
  // The height is copied out as a number, because the next collect builds the list anew.
  const float y = rs.collect(640, 360).particles[0].position.y;
  tw.step(30);
  EXPECT_EQ(rs.collect(640, 360).particles[0].position.y, y) << "a paused game holds them";
  tw.world().clock().set_time_scale(1);
  tw.step(90);
  EXPECT_TRUE(rs.collect(640, 360).particles.empty());
}

}  // namespace
}  // namespace sky
