// Timed sequences: they run at once up to the first wait, resume at the
// place of their wait in the frame order, start by name, and end with their
// component or when their object leaves the active hierarchy.
#include <gtest/gtest.h>

#include <algorithm>

#include "probe.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

using Trace = std::vector<std::string>;

// Free coroutines: sequences need not be members, only owned by a component.
Sequence count_physics_steps(int& n) {
  // The loop has no end of its own, so the sequence lasts until something outside stops it. The
  // coroutine keeps a reference to n, so the caller's int must stay alive for as long as the
  // sequence can still be resumed.
  for (;;) {
    co_await next_physics_step();
    ++n;
  }
}

// The first wait moves the loop out of the start_sequence call and into a resume during a frame,
// while the running sequences are being walked. An id of 0 is not counted in spawned.
Sequence spawn_many(Probe& p, int n, int& spawned) {
  co_await next_frame();
  // Starting sequences from inside one grows the running list under it.
  for (int i = 0; i < n; ++i)
    if (p.start_sequence(p.Holds())) ++spawned;
  // This second wait shows that the outer sequence is still found and resumed after the n starts;
  // Mark is traced only if it is.
  co_await next_frame();
  p.Mark();
}

// With no co_await before the co_return, the whole body runs inside the start_sequence call.
Sequence finishes_at_once(int& ran) {
  ++ran;
  co_return;
}

class Sequences : public ::testing::Test {
protected:
  void SetUp() override {
    register_probe_types();
    tw.load_scene_text(R"({"objects": [
      {"id": "p", "name": "Parent"},
      {"id": "a", "name": "A", "parent": "#p", "components": [{"type": "Probe"}]}
    ]})");
    a = tw.component<Probe>("Parent/A");
    tw.step(1, 0.02f);  // A has started
    // The trace and the destroyed count are static and outlive a test, so entries from an earlier
    // test or from the start-up step above would otherwise be compared too.
    Probe::trace().clear();
    Probe::Sentinel::destroyed() = 0;
  }
  // Empties the trace as it reads it, so each call returns just what happened since the last one.
  // count() leaves the trace alone, so its totals keep growing through a test.
  Trace take() {
    Trace t = Probe::trace();
    Probe::trace().clear();
    return t;
  }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(Probe::trace().begin(), Probe::trace().end(), what));
  }
  TestWorld tw;
  Probe* a = nullptr;
};

TEST_F(Sequences, EachWaitResumesAtItsPlaceInTheFrame) {
  a->invoke("Bump", 0);  // delayed calls run before sequences
  const uint64_t id = a->start_sequence(a->Steps());
  EXPECT_EQ(take(), (Trace{"A.Steps"})) << "runs at once up to its first wait";
  EXPECT_NE(id, 0u);

  // 0.02 s frames: one physics step each.
  const std::vector<Trace> frames = {
      {"A.FixedUpdate", "A.Update", "A.Bump", "A.next_frame", "A.LateUpdate", "A.end_of_frame"},
      {"A.FixedUpdate", "A.physics_step", "A.Update", "A.LateUpdate"},  // wait 0.03 game s from t=0.06
      {"A.FixedUpdate", "A.Update", "A.LateUpdate"},                     // t=0.08
      {"A.FixedUpdate", "A.Update", "A.game_seconds", "A.LateUpdate"},   // t=0.10; wait 0.03 real s
      {"A.FixedUpdate", "A.Update", "A.LateUpdate"},                     // r=0.12
      {"A.FixedUpdate", "A.Update", "A.real_seconds", "A.LateUpdate"},   // r=0.14; wait until ready
      {"A.FixedUpdate", "A.Update", "A.LateUpdate"},
  };
  // The set-up step ended at t=0.02, so the first frame here is t=0.04. The game wait taken at
  // 0.06 is due at 0.09: 0.08 is too early and 0.10 resumes it. The real wait from 0.10 is due at
  // 0.13, so 0.12 passes and 0.14 resumes.
  for (size_t i = 0; i < frames.size(); ++i) {
    tw.step(1, 0.02f);
    EXPECT_EQ(take(), frames[i]) << "frame " << i + 1 << " after the start";
  }
  EXPECT_TRUE(tw.world().is_sequence_running(id));
  a->ready = true;
  tw.step(1, 0.02f);
  EXPECT_EQ(take(), (Trace{"A.FixedUpdate", "A.Update", "A.until", "A.LateUpdate"}));
  EXPECT_FALSE(tw.world().is_sequence_running(id)) << "it returned";
}

TEST_F(Sequences, PhysicsStepWaitsFollowTheSteps) {
  int steps = 0;
  a->start_sequence(count_physics_steps(steps));
  tw.step(1, 0.06f);  // three physics steps in one frame
  EXPECT_EQ(steps, 3);
  // At scale 0 the ten frames add real time but no game time, so no physics step falls due and the
  // count stays at 3.
  tw.world().clock().set_time_scale(0);
  tw.step(10, 0.06f);
  EXPECT_EQ(steps, 3) << "no physics steps while paused";
}

/// Starts a step-counting sequence from its first FixedUpdate.
class FixedStarter : public Behaviour {
public:
  int steps = 0;
  bool started = false;
  void FixedUpdate() override {
    // FixedUpdate runs again in later steps; without the flag each would start one more counter on
    // the same int and the total would run ahead of the steps.
    if (!started) start_sequence(count_physics_steps(steps));
    started = true;
  }
};

TEST_F(Sequences, PhysicsStepWaitStartedInsideAStepResumesAtTheNextOne) {
  auto* f = tw.world().create_object("F").add_component<FixedStarter>();
  tw.step(1, 0.02f);  // Start, no step yet for F
  tw.step(1, 0.02f);  // one step: F starts the sequence in it
  EXPECT_TRUE(f->started);
  EXPECT_EQ(f->steps, 0) << "not the step it was started in";
  // Three steps resume the wait three times. Had the step that started the sequence counted as
  // well, the total would be 4.
  tw.step(1, 0.06f);
  EXPECT_EQ(f->steps, 3);
}

TEST_F(Sequences, StartReturnsZeroForOneThatEndsAtOnce) {
  int ran = 0;
  // An unknown name also gives 0, so the id alone does not tell a finished run from a failed
  // start; ran settles which it was.
  EXPECT_EQ(a->start_sequence(finishes_at_once(ran)), 0u);
  EXPECT_EQ(ran, 1);
}

TEST_F(Sequences, StartedByName) {
  const uint64_t ticker = a->start_sequence("Ticker");
  EXPECT_NE(ticker, 0u);
  EXPECT_EQ(take(), (Trace{"A.Tick"}));

  const Json three = 3;
  EXPECT_NE(tw.world().start_sequence(*a, "Countdown", &three), 0u);
  EXPECT_EQ(a->counter, 1) << "ran up to its first wait";
  tw.step_seconds(3.1);
  EXPECT_EQ(a->counter, 3);
  EXPECT_EQ(count("A.Done"), 1);

  EXPECT_EQ(a->start_sequence("Nope"), 0u);
  EXPECT_EQ(tw.log().count("Probe has no sequence Nope"), 1);
  EXPECT_EQ(a->start_sequence("Countdown"), 0u) << "it needs its argument";
  EXPECT_NE(tw.log().text().find("Probe.Countdown: "), std::string::npos) << tw.log().text();
}

TEST_F(Sequences, EndWithComponentAndOnDeactivation) {
  struct Case {
    const char* what;
    std::function<void(TestWorld&, Probe&, uint64_t ticker, uint64_t holder)> act;
    bool goes_on;
    // Rows that leave this out expect the tick count to stay where it was when act ran.
    int last_frame_ticks = 0;  // a destroy takes effect at the end of the frame: one more tick
  };
  const Case cases[] = {
      {"component removed", [](TestWorld& w, Probe& p, uint64_t, uint64_t) { w.world().destroy(p); }, false, 1},
      {"object destroyed", [](TestWorld& w, Probe& p, uint64_t, uint64_t) { w.world().destroy(p.game_object()); }, false, 1},
      {"object deactivated", [](TestWorld&, Probe& p, uint64_t, uint64_t) { p.game_object().set_active(false); }, false},
      {"parent deactivated", [](TestWorld& w, Probe&, uint64_t, uint64_t) { w.find("Parent")->set_active(false); }, false},
      {"deactivated and activated again at once",
       [](TestWorld&, Probe& p, uint64_t, uint64_t) {
         // Both calls fall between two frames, so the object is active again by the next one. The
         // sequences have to end at the deactivation itself, not when a frame finds the object
         // inactive.
         p.game_object().set_active(false);
         p.game_object().set_active(true);
       },
       false},
      {"stopped by id",
       [](TestWorld&, Probe& p, uint64_t ticker, uint64_t holder) {
         p.stop_sequence(ticker);
         p.stop_sequence(holder);
       },
       false},
      {"all stopped", [](TestWorld&, Probe& p, uint64_t, uint64_t) { p.stop_all_sequences(); }, false},
      {"behaviour disabled", [](TestWorld&, Probe& p, uint64_t, uint64_t) { p.set_enabled(false); }, true},
      {"another component's sequences stopped",
       [](TestWorld& w, Probe&, uint64_t, uint64_t) { w.component<Counter>("Parent/A")->stop_all_sequences(); }, true},
  };
  for (const Case& c : cases) {
    // Each row gets its own world. The fixture's tw is not stepped in this test, so its Probe adds
    // no ticks to the shared trace.
    TestWorld w;
    w.load_scene_text(R"({"objects": [
      {"id": "p", "name": "Parent"},
      {"id": "a", "name": "A", "parent": "#p", "components": [{"type": "Probe"}, {"type": "Counter"}]}
    ]})");
    Probe* p = w.component<Probe>("Parent/A");
    Probe::trace().clear();
    Probe::Sentinel::destroyed() = 0;
    const uint64_t ticker = p->start_sequence(p->Ticker());
    const uint64_t holder = p->start_sequence(p->Holds());
    w.step(2);
    ASSERT_EQ(count("A.Tick"), 3) << c.what;
    c.act(w, *p, ticker, holder);
    w.step(3);
    // Ticker ticks once at its start and once in each of two frames, which makes 3. Three more
    // frames give 6 if it goes on, 4 after a destroy and 3 after a stop or deactivation.
    EXPECT_EQ(count("A.Tick"), c.goes_on ? 6 : 3 + c.last_frame_ticks) << c.what;
    EXPECT_EQ(w.world().is_sequence_running(ticker), c.goes_on) << c.what;
    EXPECT_EQ(Probe::Sentinel::destroyed(), c.goes_on ? 0 : 1) << c.what << ": the coroutine frame is released";
    // The lookup gives null in the row that destroyed the object, hence the test before switching
    // it on.
    if (GameObject* g = w.find("Parent/A")) g->set_active(true);
    w.find("Parent")->set_active(true);
    w.step(2);
    EXPECT_EQ(count("A.Tick"), c.goes_on ? 8 : 3 + c.last_frame_ticks) << c.what << ": a reactivated object does not resume it";
  }
}

TEST_F(Sequences, StoppingItselfFromInsideRunsOnToItsNextWait) {
  a->start_sequence(a->StopsItself());
  // Started second, so the stop cannot come before Ticker exists; its single tick is the one from
  // its start, and the stop reaches it before its first resume.
  a->start_sequence(a->Ticker());
  tw.step(3);
  EXPECT_EQ(count("A.Stopping"), 1);
  EXPECT_EQ(count("A.AfterStop"), 1);
  EXPECT_EQ(count("A.NeverHere"), 0);
  EXPECT_EQ(count("A.Tick"), 1) << "the component's other sequence stopped too, after its first run";
}

TEST_F(Sequences, StartingManyFromInsideOne) {
  int spawned = 0;
  const uint64_t id = a->start_sequence(spawn_many(*a, 200, spawned));
  tw.step(3);
  EXPECT_EQ(spawned, 200);
  EXPECT_EQ(count("A.Mark"), 1);
  EXPECT_FALSE(tw.world().is_sequence_running(id));
  // The spawned Holds sequences are still waiting here. Removing their component must release each
  // coroutine frame, so 200 sentinels are destroyed in the steps that follow.
  tw.world().destroy(*a);
  tw.step(2);
  EXPECT_EQ(Probe::Sentinel::destroyed(), 200);
}

}  // namespace
}  // namespace sky::test
