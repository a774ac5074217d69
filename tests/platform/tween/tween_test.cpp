/*
 * Checks the easing curves as plain functions, then runs tweens on a small scene one frame at a
 * time and compares positions, angles and callback counts with worked-out values. Each fixture
 * test starts a tween through the system, steps the world for a chosen number of frames and reads
 * the panel's transform. Completion travels by name: a tween carries the string of an operation,
 * and the listener component counts the call. Registration has to come before the scene is loaded,
 * since the scene text names that component type.
 */
#include "platform/tween/tween_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/fixture.h"

namespace sky::test {
namespace {

// Step counts below are seconds times 60: 30 steps are half a second, 60 a whole one.
constexpr float kFrame = 1.0f / 60;

/// Counts the completion callbacks it receives, and where its object stood then.
class Arrival : public Behaviour {
public:
  int arrivals = 0;
  // Local position at the latest Arrived call; NextLeg leaves it alone.
  Vec3 seen_at{0};
  void Arrived() {
    ++arrivals;
    seen_at = transform().local_position();
  }
  /// A callback that starts the next leg: tweens started from a callback must run.
  void NextLeg() {
    // Counted here as well as in Arrived, so a full trip out and back adds two.
    ++arrivals;
    TweenSettings s;
    s.time = 0.5f;
    s.local = true;
    s.ease = EaseType::linear;
    s.oncomplete = "Arrived";
    world().system<TweenSystem>().move_to(transform(), Vec3(0, 0, 0), s);
  }
};

// The operation names are the strings that tests put in oncomplete, and the type name is the one
// the scene text uses, so a rename has to be made in all of these places. SetUp calls this before
// every fixture test, so registering the same type again has to be harmless.
void register_arrival() {
  register_component<Arrival>("TweenArrival").op("Arrived", &Arrival::Arrived).op("NextLeg", &Arrival::NextLeg);
}

// A parent shifted by (100, 0, 0) with a panel child at its origin, and an unrelated listener.
const char* kScene = R"({"objects": [
  {"id": "base", "name": "Root", "position": [100, 0, 0]},
  {"id": "panel", "name": "Panel", "parent": "#base", "components": [{"type": "TweenArrival"}]},
  {"id": "other", "name": "Listener", "components": [{"type": "TweenArrival"}]}
]})";

// Gives each test a freshly loaded scene. The raw pointers are borrowed from the world in tw;
// panel and arrival must not be used once a test has destroyed the panel.
class Tweens : public ::testing::Test {
protected:
  void SetUp() override {
    register_arrival();
    tw.load_scene_text(kScene, "Tweens");
    tweens = &tw.world().system<TweenSystem>();
    panel = tw.find("Root/Panel");
    arrival = panel->get_component<Arrival>();
  }
  // The target is read as local and Arrived is called at the end unless a test overrides these
  // fields.
  TweenSettings settings(float time, EaseType ease = EaseType::linear) {
    TweenSettings s;
    s.time = time;
    s.ease = ease;
    s.local = true;
    s.oncomplete = "Arrived";
    return s;
  }
  Vec3 local() { return panel->transform().local_position(); }
  TestWorld tw;
  TweenSystem* tweens = nullptr;
  GameObject* panel = nullptr;
  Arrival* arrival = nullptr;
};

TEST(Ease, EveryNamedCurveStartsAtTheStartAndEndsAtTheTarget) {
  // The cast needs the enum values to run from 0 to kEaseCount - 1 without gaps.
  for (int i = 0; i < kEaseCount; ++i) {
    const auto ease = static_cast<EaseType>(i);
    const std::string name(ease_name(ease));
    EaseType back;
    ASSERT_TRUE(ease_from_name(name, back)) << name;
    EXPECT_EQ(back, ease) << name << " reads back as itself";
    EXPECT_NEAR(ease_value(ease, 0), 0, 1e-6) << name;
    // Punch is the exception because it swings around the start and comes to rest there, so a
    // tween using it ends where it began.
    EXPECT_FLOAT_EQ(ease_value(ease, 1), ease == EaseType::punch ? 0.0f : 1.0f) << name;
    EXPECT_EQ(ease_value(ease, 2), ease_value(ease, 1)) << name << ": progress past the end is the end";
    EXPECT_EQ(ease_value(ease, -1), ease_value(ease, 0)) << name;
  }
  EaseType unused;
  EXPECT_FALSE(ease_from_name("easeInOutBackwards", unused));
  // Adding or removing a curve means changing this number too.
  EXPECT_EQ(kEaseCount, 33) << "the Penner set of 30, linear, spring and punch";
}

TEST(Ease, CurvesHaveTheirShapes) {
  struct Case {
    EaseType ease;
    float at;
    float low, high;  // the value lies in [low, high]
    const char* why;
  };
  // Equal bounds demand an exact result, which works for values such as 0.25 and 0.75 that a float
  // holds exactly. The others get a range: easeOutExpo at 0.5 is 1 - 2^-5 = 0.96875, inside [0.96,
  // 0.97].
  const Case cases[] = {
      {EaseType::linear, 0.5f, 0.5f, 0.5f, "straight"},
      {EaseType::easeInQuad, 0.5f, 0.25f, 0.25f, "t squared"},
      {EaseType::easeOutQuad, 0.5f, 0.75f, 0.75f, "mirror of in"},
      {EaseType::easeInOutCubic, 0.5f, 0.5f, 0.5f, "half way at half time"},
      {EaseType::easeInOutBack, 0.1f, -0.2f, -0.01f, "backs off before leaving"},
      {EaseType::easeInOutBack, 0.9f, 1.01f, 1.2f, "overshoots before settling"},
      {EaseType::easeOutBack, 0.7f, 1.0f, 1.2f, "overshoots"},
      {EaseType::easeOutBounce, 0.5f, 0.7f, 0.8f, "after the first bounce"},
      {EaseType::spring, 0.3f, 1.0f, 1.3f, "swings past the target"},
      {EaseType::punch, 0.08f, 0.5f, 1.0f, "kicks towards the target"},
      {EaseType::punch, 0.25f, -0.5f, -0.05f, "and back past the start"},
      {EaseType::easeOutExpo, 0.5f, 0.96f, 0.97f, "almost there at half time"},
  };
  for (const Case& c : cases) {
    const float v = ease_value(c.ease, c.at);
    EXPECT_GE(v, c.low) << ease_name(c.ease) << " at " << c.at << ": " << c.why;
    EXPECT_LE(v, c.high) << ease_name(c.ease) << " at " << c.at << ": " << c.why;
  }
}

TEST(Ease, SceneFilesNameTheCurves) {
  TestWorld tw;
  struct Holder {
    EaseType ease = EaseType::linear;
  };
  Holder h;
  PathWriteContext write;
  PathContext read(tw.world());
  Codec<EaseType>::read(h.ease, Json("easeInOutBack"), read);
  EXPECT_EQ(h.ease, EaseType::easeInOutBack);
  EXPECT_EQ(Codec<EaseType>::write(h.ease, write), Json("easeInOutBack"));
  // An unknown name has to be an error and not a silent fallback to some default curve.
  EXPECT_THROW(Codec<EaseType>::read(h.ease, Json("bouncy"), read), ValueError);
}

TEST_F(Tweens, RealTimeMoveRunsWhileTheClockIsStoppedAndArrivesOnTime) {
  tw.world().clock().set_time_scale(0);
  panel->transform().set_local_position(Vec3(-1000, 0, 0));
  TweenSettings s = settings(1);
  s.real_time = true;
  tweens->move_to(panel->transform(), Vec3(0, 0, 0), s);
  // One frame covers 1000 / 60, about 16.7 units, so the tolerance of 1 around -500 would expose a
  // tween that is a single frame early or late.
  tw.step(30, kFrame);
  EXPECT_NEAR(local().x, -500, 1) << "half way after half the time";
  tw.step(29, kFrame);
  EXPECT_LT(local().x, 0);
  EXPECT_EQ(arrival->arrivals, 0) << "not there one frame early";
  tw.step(1, kFrame);
  EXPECT_EQ(local(), Vec3(0, 0, 0)) << "exactly at the target";
  EXPECT_EQ(arrival->arrivals, 1);
  EXPECT_EQ(arrival->seen_at, Vec3(0, 0, 0)) << "the callback comes after the last step";
  tw.step(60, kFrame);
  EXPECT_EQ(arrival->arrivals, 1) << "once";
  EXPECT_EQ(tweens->count(*panel), 0);
}

TEST_F(Tweens, GameTimeMoveWaitsForTheClock) {
  tweens->move_to(panel->transform(), Vec3(0, 50, 0), settings(1));
  tw.step(30, kFrame);
  tw.world().clock().set_time_scale(0);
  const Vec3 held = local();
  // Two seconds of frames, far more than the half second left, so a tween that ignored the stopped
  // clock would have arrived.
  tw.step(120, kFrame);
  EXPECT_EQ(local(), held) << "a game-time tween stands still while the clock is 0";
  tw.world().clock().set_time_scale(1);
  tw.step(30, kFrame);
  EXPECT_EQ(local(), Vec3(0, 50, 0));
  EXPECT_EQ(arrival->arrivals, 1);
}

TEST_F(Tweens, DelayWaitsAndTheMoveStartsFromWhereTheObjectIsThen) {
  TweenSettings s = settings(1);
  s.delay = 0.5f;
  tweens->move_to(panel->transform(), Vec3(10, 0, 0), s);
  tw.step(15, kFrame);
  EXPECT_EQ(local(), Vec3(0, 0, 0)) << "nothing moves during the delay";
  panel->transform().set_local_position(Vec3(-10, 0, 0));  // moved by someone else meanwhile
  // The first 15 frames use up the delay and the next 30 are half of the move: -10 + 20 * 0.5 = 0.
  // A start captured when move_to was called would give 5 instead.
  tw.step(15 + 30, kFrame);
  EXPECT_NEAR(local().x, 0, 0.5) << "half way from -10 to 10";
  tw.step(30, kFrame);
  EXPECT_EQ(local(), Vec3(10, 0, 0));
  EXPECT_EQ(arrival->arrivals, 1) << "after delay + time";
}

TEST_F(Tweens, WorldAndLocalTargetsAndAZeroTime) {
  TweenSettings s = settings(0);
  // The target is now a world position: 100 less the parent's 100 is local 0. Read as local, it
  // would put the panel at world x 200.
  s.local = false;
  tweens->move_to(panel->transform(), Vec3(100, 0, 0), s);
  tw.step(1, kFrame);
  EXPECT_EQ(panel->transform().position(), Vec3(100, 0, 0));
  EXPECT_EQ(local(), Vec3(0, 0, 0)) << "a world target under a parent at (100, 0, 0)";
  EXPECT_EQ(arrival->arrivals, 1) << "a zero-length move lands and calls back in the next tween pass";
}

TEST_F(Tweens, RotationTakesTheShortWayRound) {
  struct Case {
    float from_yaw, to_yaw, mid_yaw;
  };
  // From 350 to 10 the short way is 20 degrees through 0, while the long way would pass 180. The
  // third case ends at 269, a turn of 179 degrees, just under the half turn at which both ways are
  // equally long.
  const Case cases[] = {{350, 10, 0}, {10, 350, 0}, {90, -90 + 360 - 1, 179.5f}, {0, 90, 45}};
  for (const Case& c : cases) {
    panel->transform().set_local_euler_angles(Vec3(0, c.from_yaw, 0));
    TweenSettings s = settings(1);
    s.oncomplete.clear();
    tweens->rotate_to_euler(panel->transform(), Vec3(0, c.to_yaw, 0), s);
    tw.step(30, kFrame);
    float yaw = panel->transform().local_euler_angles().y;
    // Angles are compared modulo a full turn: a yaw of 359.8 against 0 gives off = 359.8, and the
    // smaller of that and 360 - off is 0.2.
    float off = std::fmod(std::fabs(yaw - c.mid_yaw) + 360.0f, 360.0f);
    EXPECT_LT(std::min(off, 360 - off), 1.0f) << c.from_yaw << " -> " << c.to_yaw << " passes " << c.mid_yaw
                                              << ", not the long way (at " << yaw << ")";
    tw.step(30, kFrame);
    yaw = panel->transform().local_euler_angles().y;
    off = std::fmod(std::fabs(yaw - c.to_yaw) + 720.0f, 360.0f);
    EXPECT_LT(std::min(off, 360 - off), 0.01f) << "ends at " << c.to_yaw;
  }
}

TEST_F(Tweens, LongMovesKeepTheirLength) {
  // Durations past 65.5 s must not wrap around to short ones.
  tweens->move_to(panel->transform(), Vec3(100, 0, 0), settings(100));
  // Half of the 100 seconds puts x near 50. A duration cut to less than 50 seconds would already
  // have it at 100.
  tw.step_seconds(50, 0.1f);
  EXPECT_NEAR(local().x, 50, 0.2);
  // Brings the total to slightly more than the duration, leaving room for rounding in the summed
  // 0.1 steps.
  tw.step_seconds(50.05, 0.1f);
  EXPECT_EQ(arrival->arrivals, 1);
}

TEST_F(Tweens, AnObjectSwitchedOffOrDestroyedEndsItsTweensWithoutCallback) {
  tweens->move_to(panel->transform(), Vec3(10, 0, 0), settings(1));
  tw.step(30, kFrame);
  panel->set_active(false);
  // The system gets a frame to see the inactive object before it is switched on again; 60 more
  // frames would then be enough to finish a move that had survived.
  tw.step(1, kFrame);
  const Vec3 left = local();
  panel->set_active(true);
  tw.step(60, kFrame);
  EXPECT_EQ(local(), left) << "switching off ends the move; switching on does not resume it";
  EXPECT_EQ(arrival->arrivals, 0);

  const uint64_t id = tweens->move_to(panel->transform(), Vec3(0, 0, 0), settings(1));
  tw.step(10, kFrame);
  // From here panel and arrival may dangle, so the checks below go through the tween id and a
  // fresh lookup by path.
  tw.world().destroy(*panel);
  tw.step(70, kFrame);  // must not touch the freed transform
  EXPECT_FALSE(tweens->is_running(id));
  EXPECT_EQ(tw.find("Root/Panel"), nullptr);
}

TEST_F(Tweens, ANewerMoveReplacesTheOlderAndStopHaltsInPlace) {
  tweens->move_to(panel->transform(), Vec3(10, 0, 0), settings(1));
  tw.step(30, kFrame);
  TweenSettings back = settings(1);
  back.oncomplete = "";
  tweens->move_to(panel->transform(), Vec3(0, 0, 0), back);
  TweenSettings turn = settings(1);
  turn.oncomplete = "";
  const uint64_t turning = tweens->rotate_to_euler(panel->transform(), Vec3(0, 90, 0), turn);
  EXPECT_EQ(tweens->count(*panel), 2) << "a move and a turn run side by side";
  tw.step(61, kFrame);
  EXPECT_EQ(local(), Vec3(0, 0, 0));
  EXPECT_EQ(arrival->arrivals, 0) << "the replaced move never calls back";
  EXPECT_FALSE(tweens->is_running(turning));

  const uint64_t id = tweens->move_to(panel->transform(), Vec3(10, 0, 0), settings(1));
  // Halfway, near x = 5. The 60 frames after the stop would have carried a running move to 10.
  tw.step(30, kFrame);
  tweens->stop(id);
  const Vec3 stopped = local();
  tw.step(60, kFrame);
  EXPECT_EQ(local(), stopped);
  EXPECT_EQ(arrival->arrivals, 0);
}

TEST_F(Tweens, CallbacksGoToTheChosenObjectAndMayStartTheNextTween) {
  TweenSettings s = settings(0.5f);
  // Arrived goes to the listener's component while the panel is still the object that moves.
  s.oncomplete_target = tw.find("Listener");
  tweens->move_to(panel->transform(), Vec3(5, 0, 0), s);
  s.oncomplete_target.reset();
  s.oncomplete = "NextLeg";
  TweenSettings up = settings(0.5f);
  up.oncomplete = "NextLeg";
  tw.step(31, kFrame);
  EXPECT_EQ(tw.component<Arrival>("Listener")->arrivals, 1);
  EXPECT_EQ(arrival->arrivals, 0) << "the moved object is not told when another is";

  tweens->move_to(panel->transform(), Vec3(0, 5, 0), up);
  // Thirty frames finish the first leg and one is spare. NextLeg then starts a half-second move
  // back to the local origin, which the next 31 frames complete with a call to Arrived.
  tw.step(31, kFrame);
  EXPECT_EQ(arrival->arrivals, 1) << "NextLeg ran and started the way back";
  tw.step(31, kFrame);
  EXPECT_EQ(arrival->arrivals, 2);
  EXPECT_EQ(local(), Vec3(0, 0, 0));
  // A callback name that matches no registered operation would show up in the log, so this catches
  // a misspelt one.
  EXPECT_EQ(tw.log().text().find("has no operation"), std::string::npos) << tw.log().text();
}

}  // namespace
}  // namespace sky::test
