// The clock and delayed calls: the time scale, pausing, real time going on,
// calls by name that wait a frame, die with their component and ignore
// whether their object is active.
#include <gtest/gtest.h>

#include <algorithm>

#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

using Trace = std::vector<std::string>;

class Timing : public ::testing::Test {
protected:
  void SetUp() override {
    register_probe_types();
    tw.load_scene_text(R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "Probe"}, {"type": "Counter"}]},
      {"id": "b", "name": "B", "components": [{"type": "Probe"}]}
    ]})");
    a = tw.component<Probe>("A");
    Probe::trace().clear();
  }
  /// Only the notes of `what` (the frame callbacks are noise here).
  static int count(const std::string& what) {
    return static_cast<int>(std::count(Probe::trace().begin(), Probe::trace().end(), what));
  }
  TestWorld tw;
  Probe* a = nullptr;
};

TEST_F(Timing, TimeScaleShapesGameDeltaAndPhysicsSteps) {
  struct Case {
    float scale;
    float dt;
    int frames;
    double game_time;  // after the frames
    int fixed_steps;
  };
  // 0.02 s per physics step; the game delta of one frame is capped at 1/3 s.
  const Case cases[] = {
      {1.0f, 0.02f, 10, 0.2, 10},
      {0.5f, 0.02f, 10, 0.1, 5},
      {0.0f, 0.02f, 10, 0.0, 0},
      {2.0f, 0.01f, 10, 0.2, 10},
      {1.0f, 1.0f, 3, 1.0, 50},  // capped: 3 frames of 1/3 s
  };
  for (const Case& c : cases) {
    TestWorld w;
    GameObject& g = w.world().create_object("P");
    g.add_component<Probe>();
    w.step(1, 0.001f);  // Start, so FixedUpdate counts from here
    Probe::trace().clear();
    const double t0 = w.world().clock().time();
    const double r0 = w.world().clock().real_time();
    w.world().clock().set_time_scale(c.scale);
    w.step(c.frames, c.dt);
    const Clock& clock = w.world().clock();
    EXPECT_NEAR(clock.time() - t0, c.game_time, 1e-4) << "scale " << c.scale << " dt " << c.dt;
    EXPECT_NEAR(clock.real_time() - r0, c.frames * c.dt, 1e-4) << "real time ignores the scale";
    EXPECT_NEAR(clock.unscaled_delta_time(), c.dt, 1e-6);
    EXPECT_NEAR(clock.delta_time(), std::min(c.dt * c.scale, Clock::kMaxDelta), 1e-6);
    EXPECT_EQ(count("P.FixedUpdate"), c.fixed_steps) << "scale " << c.scale << " dt " << c.dt;
  }
}

TEST_F(Timing, PauseFreezesGameTimeWaitsButRealTimeGoesOn) {
  a->invoke("Bump", 0.5f);
  a->invoke("Mark", 0.5f, /*real_time=*/true);
  a->start_sequence(a->GameWait(0.5f));
  a->start_sequence(a->RealWait(0.5f));
  tw.world().clock().set_time_scale(0);
  tw.step(40, 0.025f);  // one real second, paused
  EXPECT_EQ(count("A.Mark"), 1) << "real-time delayed calls go on while paused";
  EXPECT_EQ(count("A.RealWaitDone"), 1) << "real-time waits go on while paused";
  EXPECT_EQ(count("A.Bump"), 0) << "game-time delayed calls wait";
  EXPECT_EQ(count("A.GameWaitDone"), 0) << "game-time waits wait";
  EXPECT_TRUE(a->is_invoking("Bump"));
  EXPECT_FALSE(a->is_invoking("Mark"));

  tw.world().clock().set_time_scale(1);
  tw.step(16, 0.025f);  // 0.4 s of game time: not yet
  EXPECT_EQ(count("A.Bump"), 0);
  tw.step(8, 0.025f);   // past 0.5 s of game time
  EXPECT_EQ(count("A.Bump"), 1);
  EXPECT_EQ(count("A.GameWaitDone"), 1);
  EXPECT_FALSE(a->is_invoking());
}

TEST_F(Timing, ZeroDelayRunsOnAFollowingFrame) {
  // Scheduled inside a frame (where the script and game code run): not in that frame.
  int64_t scheduled_in = -1;
  tw.world().add_frame_hook(FramePhase::AfterInput, [&] {
    if (scheduled_in < 0) {
      scheduled_in = tw.world().clock().frame_count();
      a->invoke("Bump", 0);
    }
  });
  tw.step();
  EXPECT_EQ(count("A.Bump"), 0) << "not in the frame that scheduled it";
  tw.step();
  EXPECT_EQ(count("A.Bump"), 1);

  // A call that schedules itself with no delay runs once per frame, not in a loop.
  a->invoke("Again", 0);
  tw.step(5);
  EXPECT_EQ(count("A.Again"), 5);
  a->cancel_invoke("Again");
  tw.step(2);
  EXPECT_EQ(count("A.Again"), 5);
}

TEST_F(Timing, DueOrderAcrossCallsAndClocks) {
  Probe* b = tw.component<Probe>("B");
  b->invoke("Bump", 0.3f);
  a->invoke("Mark", 0.1f, /*real_time=*/true);
  a->invoke("Bump", 0.1f);
  b->invoke("Mark", 0.2f);
  tw.step(30, 0.02f);
  Trace calls;
  for (auto& t : Probe::trace())
    if (t.find("Bump") != std::string::npos || t.find("Mark") != std::string::npos) calls.push_back(t);
  EXPECT_EQ(calls, (Trace{"A.Bump", "A.Mark", "B.Mark", "B.Bump"}));
}

TEST_F(Timing, DelayedCallLivesAndDiesWithItsComponent) {
  struct Case {
    const char* what;
    std::function<void(TestWorld&, Probe&)> act;
    int runs;
  };
  const Case cases[] = {
      {"object inactive by then", [](TestWorld&, Probe& p) { p.game_object().set_active(false); }, 1},
      {"behaviour disabled", [](TestWorld&, Probe& p) { p.set_enabled(false); }, 1},
      {"component removed", [](TestWorld& w, Probe& p) { w.world().destroy(p); }, 0},
      {"object destroyed", [](TestWorld& w, Probe& p) { w.world().destroy(p.game_object()); }, 0},
      {"object destroyed later, before the call", [](TestWorld& w, Probe& p) { w.world().destroy(p.game_object(), 0.2f); }, 0},
      {"cancelled", [](TestWorld&, Probe& p) { p.cancel_invoke("Bump"); }, 0},
      {"cancelled all", [](TestWorld&, Probe& p) { p.cancel_invoke(); }, 0},
      {"other op cancelled", [](TestWorld&, Probe& p) { p.cancel_invoke("Mark"); }, 1},
  };
  for (const Case& c : cases) {
    TestWorld w;
    GameObject& g = w.world().create_object("P");
    auto* p = g.add_component<Probe>();
    Probe::trace().clear();
    p->invoke("Bump", 0.5f);
    c.act(w, *p);
    w.step(60);
    EXPECT_EQ(count("P.Bump"), c.runs) << c.what;
  }
}

TEST_F(Timing, DelayedCallByUnknownNameLogsOnce) {
  a->invoke("Nope", 0.1f);
  tw.step(30);
  EXPECT_EQ(tw.log().count("Probe has no operation Nope"), 1);
  // An operation that needs an argument cannot be a delayed call: it says so and runs nothing.
  a->invoke("Add", 0.1f);
  tw.step(30);
  EXPECT_EQ(a->counter, 0);
  EXPECT_NE(tw.log().text().find("Probe.Add"), std::string::npos) << tw.log().text();
}

}  // namespace
}  // namespace sky::test
