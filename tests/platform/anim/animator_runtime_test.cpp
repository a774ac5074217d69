#include "platform/anim/animator_runtime.h"

#include <cmath>

#include <gtest/gtest.h>

#include "animator_test_support.h"
#include "platform/base/log.h"

namespace sky {
namespace {

using test::run;
using test::test_controller;

TEST(AnimatorParameters, DefaultsSettersAndGettersPerKind) {
  AnimatorRuntime a(test_controller());
  EXPECT_FLOAT_EQ(a.get_float("Rate"), 1.0f);
  EXPECT_EQ(a.get_int("Combo"), -1);
  EXPECT_FALSE(a.get_bool("Armed"));
  EXPECT_FALSE(a.get_trigger("Hit"));

  a.set_float("Speed", 0.3f);
  a.set_int("Combo", 4);
  a.set_bool("Armed", true);
  a.set_trigger("Unused");
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.3f);
  EXPECT_EQ(a.get_int("Combo"), 4);
  EXPECT_TRUE(a.get_bool("Armed"));
  EXPECT_TRUE(a.get_trigger("Unused"));
  a.reset_trigger("Unused");
  EXPECT_FALSE(a.get_trigger("Unused"));

  a.reset();
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.0f);
  EXPECT_EQ(a.get_int("Combo"), -1);
}

TEST(AnimatorParameters, UnknownNamesAndWrongKindsAreIgnoredWithOneLineEach) {
  LogCapture log;
  AnimatorRuntime a(test_controller());
  a.set_float("Nope", 1.0f);
  a.set_float("Nope", 2.0f);
  a.set_bool("Speed", true);  // a float, not a bool
  a.set_int("Armed", 3);
  a.play("NoSuchState", 0);
  a.cross_fade("NoSuchState", 0.2f, 0);
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.0f);
  EXPECT_FALSE(a.get_bool("Armed"));
  EXPECT_TRUE(a.current_state(0).is_name("Idle"));
  EXPECT_EQ(log.count("animator \"test\" has no float parameter \"Nope\""), 1);
  EXPECT_EQ(log.count("animator \"test\" has no bool parameter \"Speed\""), 1);
  EXPECT_EQ(log.count("animator \"test\" has no int parameter \"Armed\""), 1);
  EXPECT_EQ(log.count("animator \"test\" has no state on layer 0 \"NoSuchState\""), 1);
}

TEST(AnimatorParameters, IdsReachTheSameParameterAsNamesInEveryController) {
  // The same names in another order: an id is one number for a name, its
  // parameter's place differs from controller to controller.
  auto reordered = parse_animator_controller(R"({
    "parameters": [
      { "name": "Unused", "kind": "trigger" },
      { "name": "Armed",  "kind": "bool" },
      { "name": "Rate",   "kind": "float", "default": 1 },
      { "name": "Speed",  "kind": "float", "default": 0 }
    ],
    "layers": [ { "name": "Base", "default_state": "Idle", "states": [ { "name": "Idle", "length": 1.0 } ] } ]
  })", "reordered", "reordered");
  ASSERT_TRUE(reordered) << reordered.error;
  const int speed = animator_name_id("Speed");
  const int rate = animator_name_id("Rate");
  const int armed = animator_name_id("Armed");
  EXPECT_EQ(animator_name_id("Speed"), speed) << "one id per name";
  EXPECT_EQ(animator_name(rate), "Rate");

  struct Case {
    const char* what;
    void (*by_name)(AnimatorRuntime&);
    void (*by_id)(AnimatorRuntime&, int speed, int rate, int armed);
  };
  const Case cases[] = {
      {"plain float", [](AnimatorRuntime& a) { a.set_float("Rate", 0.25f); },
       [](AnimatorRuntime& a, int, int r, int) { a.set_float(r, 0.25f); }},
      {"damped float over three frames",
       [](AnimatorRuntime& a) {
         for (int i = 0; i < 3; ++i) a.set_float("Speed", 1.0f, 0.1f, 1.0f / 60);
       },
       [](AnimatorRuntime& a, int s, int, int) {
         for (int i = 0; i < 3; ++i) a.set_float(s, 1.0f, 0.1f, 1.0f / 60);
       }},
      {"bool", [](AnimatorRuntime& a) { a.set_bool("Armed", true); },
       [](AnimatorRuntime& a, int, int, int b) { a.set_bool(b, true); }},
  };
  for (const auto& asset : {test_controller(), reordered.asset}) {
    for (const Case& c : cases) {
      AnimatorRuntime named(asset), numbered(asset);
      c.by_name(named);
      c.by_id(numbered, speed, rate, armed);
      for (const char* p : {"Speed", "Rate"})
        EXPECT_EQ(numbered.get_float(p), named.get_float(p)) << c.what << ", " << p << " in " << asset->name;
      EXPECT_EQ(numbered.get_bool("Armed"), named.get_bool("Armed")) << c.what << " in " << asset->name;
    }
  }
}

TEST(AnimatorParameters, UnknownIdsAndWrongKindsByIdAreIgnoredWithTheNameOnce) {
  LogCapture log;
  AnimatorRuntime a(test_controller());
  const int nope = animator_name_id("NopeById");
  a.set_float(nope, 1.0f);
  a.set_float(nope, 2.0f, 0.1f, 0.02f);
  a.set_bool(animator_name_id("Speed"), true);  // a float, not a bool
  a.set_bool(animator_name_id("Hit"), true);    // a trigger is set with set_trigger
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.0f);
  EXPECT_FALSE(a.get_trigger("Hit"));
  EXPECT_EQ(log.count("animator \"test\" has no float parameter \"NopeById\""), 1);
  EXPECT_EQ(log.count("animator \"test\" has no bool parameter \"Speed\""), 1);
  EXPECT_EQ(log.count("animator \"test\" has no bool parameter \"Hit\""), 1);
}

TEST(AnimatorParameters, DampedFloatApproachesWithoutOvershootAtAnyFrameRate) {
  auto value_after = [](float seconds, float dt) {
    AnimatorRuntime a(test_controller());
    float last = 0.0f;
    for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i) {
      a.set_float("Speed", 1.0f, 0.1f, dt);
      float v = a.get_float("Speed");
      EXPECT_GE(v, last);     // moves one way only
      EXPECT_LE(v, 1.0f);     // never past the target
      last = v;
    }
    return last;
  };
  const float at_60 = value_after(0.1f, 1.0f / 60.0f);
  EXPECT_GT(at_60, 0.4f);  // a damp time of 0.1 s covers well over a third in 0.1 s...
  EXPECT_LT(at_60, 0.8f);  // ...but does not jump there
  EXPECT_NEAR(value_after(0.1f, 1.0f / 240.0f), at_60, 0.03f);
  EXPECT_NEAR(value_after(0.1f, 1.0f / 30.0f), at_60, 0.03f);
  EXPECT_GT(value_after(0.6f, 1.0f / 60.0f), 0.99f);

  AnimatorRuntime a(test_controller());
  a.set_float("Speed", 1.0f, 0.1f, 0.0f);  // a zero step changes nothing
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.0f);
  a.set_float("Speed", 1.0f, 0.0f, 0.02f);  // no damping: straight there
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 1.0f);
}

TEST(AnimatorStates, NormalizedTimeKeepsGrowingPastOne) {
  AnimatorRuntime a(test_controller());
  run(a, 2.55f);
  EXPECT_NEAR(a.current_state(0).normalized_time, 2.55f, 1e-3f);  // looping Idle, 1 s
  EXPECT_FLOAT_EQ(a.current_state(0).length, 1.0f);

  a.play("Hurt", 0);
  a.set_bool("Armed", true);  // holds Hurt past its end
  run(a, 1.0f);
  EXPECT_TRUE(a.current_state(0).is_name("Hurt"));
  EXPECT_NEAR(a.current_state(0).normalized_time, 2.0f, 1e-3f);  // one-shot, 0.5 s
}

TEST(AnimatorStates, PlayStartsAtTheNormalizedTimeAndDropsAFade) {
  AnimatorRuntime a(test_controller());
  a.cross_fade("Once", 0.5f, 0);
  a.update(0.1f);
  ASSERT_TRUE(a.in_transition(0));
  a.play("Wave", -1, 0.25f);  // -1: the layer that has it
  EXPECT_TRUE(a.current_state(1).is_name("Wave"));
  EXPECT_FLOAT_EQ(a.current_state(1).normalized_time, 0.25f);
  a.update(0.08f);
  EXPECT_NEAR(a.current_state(1).normalized_time, 0.35f, 1e-5f);

  a.play("Once", 0, 0.5f);
  EXPECT_FALSE(a.in_transition(0));
  EXPECT_TRUE(a.current_state(0).is_name("Once"));
  EXPECT_FLOAT_EQ(a.current_state(0).normalized_time, 0.5f);
}

TEST(AnimatorStates, CrossFadeKeepsTheSourceCurrentUntilItArrives) {
  AnimatorRuntime a(test_controller());
  run(a, 0.3f);
  a.cross_fade("Once", 0.2f, 0);
  EXPECT_TRUE(a.in_transition(0));
  run(a, 0.15f);
  EXPECT_TRUE(a.current_state(0).is_name("Idle"));
  EXPECT_NEAR(a.current_state(0).normalized_time, 0.45f, 1e-3f);  // the source keeps playing
  EXPECT_TRUE(a.next_state(0).is_name("Once"));
  EXPECT_NEAR(a.next_state(0).normalized_time, 0.075f, 1e-3f);

  a.cross_fade("Once", 0.2f, 0);  // asked again mid-fade: the fade is not restarted
  run(a, 0.1f);
  EXPECT_FALSE(a.in_transition(0));
  EXPECT_TRUE(a.current_state(0).is_name("Once"));
  EXPECT_NEAR(a.current_state(0).normalized_time, 0.125f, 1e-3f);
  EXPECT_EQ(a.next_state(0).name, "");

  a.cross_fade("Hurt", 0.0f, 0);  // zero duration switches at once
  EXPECT_TRUE(a.current_state(0).is_name("Hurt"));
  EXPECT_FALSE(a.in_transition(0));
}

TEST(AnimatorStates, BadLayersReportEmptyInfo) {
  AnimatorRuntime a(test_controller());
  EXPECT_EQ(a.current_state(7).name, "");
  EXPECT_FALSE(a.current_state(-1).is_name(""));
  EXPECT_FALSE(a.in_transition(7));
  EXPECT_EQ(a.layer_index("Upper"), 1);
  AnimatorRuntime none(nullptr);  // no controller: every call is a no-op
  none.set_float("Speed", 1.0f);
  none.play("Idle");
  EXPECT_EQ(none.update(0.1f).delta_position, glm::vec3(0.0f));
  EXPECT_EQ(none.current_state(0).name, "");
}

struct ConditionCase {
  const char* label;
  void (*set)(AnimatorRuntime&);
  const char* expected_state;
};

TEST(AnimatorTransitions, ConditionsOfEveryKind) {
  const ConditionCase cases[] = {
      {"float greater fires", [](AnimatorRuntime& a) { a.set_float("Speed", 0.6f); }, "Move"},
      {"float at threshold holds", [](AnimatorRuntime& a) { a.set_float("Speed", 0.5f); }, "Idle"},
      {"int equals and bool if", [](AnimatorRuntime& a) { a.set_int("Combo", 2); a.set_bool("Armed", true); }, "Combo2"},
      {"int equals without the bool", [](AnimatorRuntime& a) { a.set_int("Combo", 2); }, "Idle"},
      {"bool without the int", [](AnimatorRuntime& a) { a.set_bool("Armed", true); }, "Idle"},
  };
  for (const auto& c : cases) {
    AnimatorRuntime a(test_controller());
    c.set(a);
    run(a, 0.5f);
    EXPECT_TRUE(a.current_state(0).is_name(c.expected_state)) << c.label << ": " << a.current_state(0).name;
  }

  // Back the other way: less, not_equals.
  AnimatorRuntime a(test_controller());
  a.set_float("Speed", 1.0f);
  run(a, 0.5f);
  ASSERT_TRUE(a.current_state(0).is_name("Move"));
  a.set_float("Speed", 0.05f);
  a.update(0.01f);
  EXPECT_TRUE(a.current_state(0).is_name("Idle"));
  a.set_int("Combo", 2);
  a.set_bool("Armed", true);
  a.update(0.01f);
  ASSERT_TRUE(a.current_state(0).is_name("Combo2"));
  a.set_int("Combo", 3);
  a.update(0.01f);
  EXPECT_TRUE(a.current_state(0).is_name("Idle"));
}

TEST(AnimatorTransitions, AnyStateTriggerFiresOnceAndIsConsumed) {
  AnimatorRuntime a(test_controller());
  a.set_float("Speed", 1.0f);
  run(a, 0.5f);
  ASSERT_TRUE(a.current_state(0).is_name("Move"));

  a.set_trigger("Hit");
  a.update(0.01f);
  EXPECT_FALSE(a.get_trigger("Hit"));  // consumed by the transition it fired
  EXPECT_TRUE(a.next_state(0).is_name("Hurt"));
  EXPECT_TRUE(a.current_state(0).is_name("Move"));
  a.set_bool("Armed", true);  // keep Hurt from leaving
  run(a, 0.2f);
  EXPECT_TRUE(a.current_state(0).is_name("Hurt"));
  const float t = a.current_state(0).normalized_time;
  run(a, 0.2f);
  EXPECT_TRUE(a.current_state(0).is_name("Hurt"));
  EXPECT_GT(a.current_state(0).normalized_time, t);  // not restarted: the trigger fired only once

  // A trigger that no transition reads stays set.
  a.set_trigger("Unused");
  run(a, 0.5f);
  EXPECT_TRUE(a.get_trigger("Unused"));
}

TEST(AnimatorTransitions, ExitTimeWaitsForTheSourceNormalizedTime) {
  AnimatorRuntime a(test_controller());
  a.play("Once", 0);  // 2 s, leaves at 0.9 = 1.8 s
  run(a, 1.75f);
  EXPECT_FALSE(a.in_transition(0));
  run(a, 0.1f);
  EXPECT_TRUE(a.in_transition(0));
  EXPECT_TRUE(a.next_state(0).is_name("Idle"));
  EXPECT_TRUE(a.current_state(0).is_name("Once"));

  // A looping state offers its exit time once per cycle: a condition that comes true
  // after the middle of the cycle waits for the next middle.
  a.play("Move", 0);  // 0.5 s loop, exit time 0.5 when "Armed"
  a.set_float("Speed", 1.0f);
  run(a, 0.35f);
  a.set_bool("Armed", true);
  run(a, 0.15f);
  EXPECT_TRUE(a.current_state(0).is_name("Move"));
  run(a, 0.3f);  // passes 1.5
  EXPECT_TRUE(a.current_state(0).is_name("Once"));

  // Exit time plus a condition: Hurt leaves at its end only once "Armed" is false.
  a.play("Hurt", 0);
  a.set_bool("Armed", true);
  run(a, 0.7f);
  EXPECT_TRUE(a.current_state(0).is_name("Hurt"));
  a.set_bool("Armed", false);
  a.update(0.01f);
  EXPECT_TRUE(a.current_state(0).is_name("Idle"));
}

TEST(AnimatorRootMotion, ScalesWithTheParameterAndStopsWhenOff) {
  struct Case {
    float speed_param;
    float expected_z;
  } cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}};  // Idle: 2 m/s x "Speed", 1 s
  for (const auto& c : cases) {
    AnimatorRuntime a(test_controller());
    a.set_float("Speed", c.speed_param);
    AnimatorRootMotion m = run(a, 1.0f);
    EXPECT_NEAR(m.delta_position.z, c.expected_z, 1e-3f) << c.speed_param;
    EXPECT_NEAR(m.delta_position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.delta_yaw, 90.0f, 0.1f);  // constant turn rate
  }

  AnimatorRuntime a(test_controller());
  a.set_float("Speed", 0.5f);
  a.set_apply_root_motion(false);
  AnimatorRootMotion off = run(a, 0.5f);
  EXPECT_EQ(off.delta_position, glm::vec3(0.0f));
  EXPECT_EQ(off.delta_yaw, 0.0f);
  EXPECT_NEAR(a.current_state(0).normalized_time, 0.5f, 1e-3f);  // the clip still plays

  a.set_apply_root_motion(true);
  a.set_speed(2.0f);  // playback speed drives the clip and its motion
  AnimatorRootMotion fast = run(a, 0.5f);
  EXPECT_NEAR(fast.delta_position.z, 1.0f, 1e-3f);
  EXPECT_NEAR(a.current_state(0).normalized_time, 1.5f, 1e-3f);
  const AnimatorRootMotion step = a.update(0.01f);
  EXPECT_GT(step.delta_position.z, 0.0f);
  EXPECT_EQ(a.root_motion().delta_position, step.delta_position);
}

TEST(AnimatorRootMotion, BlendsAcrossAFadeAndEndsWithAOneShotClip) {
  AnimatorRuntime a(test_controller());
  a.set_float("Speed", 0.5f);  // Idle: 1 m/s
  a.cross_fade("Once", 0.2f, 0);  // Once: 1 m/s sideways
  AnimatorRootMotion m = a.update(0.1f);  // halfway: half of each
  EXPECT_NEAR(m.delta_position.z, 0.05f, 1e-4f);
  EXPECT_NEAR(m.delta_position.x, 0.05f, 1e-4f);

  a.play("Once", 0, 0.95f);  // 0.1 s of clip left, then the last pose holds still
  m = a.update(0.5f);
  EXPECT_NEAR(m.delta_position.x, 0.1f, 1e-4f);

  // Upper layers add their motion by their weight (0.5 here).
  AnimatorRuntime b(test_controller());
  b.play("Wave", 1);
  EXPECT_NEAR(run(b, 1.0f).delta_position.y, 0.5f, 1e-3f);
  b.set_layer_weight(1, 0.0f);
  EXPECT_NEAR(run(b, 1.0f).delta_position.y, 0.0f, 1e-6f);
}

TEST(AnimatorStates, SpeedParameterScalesOneState) {
  AnimatorRuntime a(test_controller());
  a.play("Move", 0);
  a.set_float("Speed", 1.0f);  // stays in Move
  a.set_float("Rate", 2.0f);
  AnimatorRootMotion m = run(a, 0.25f);
  EXPECT_NEAR(a.current_state(0).normalized_time, 1.0f, 1e-3f);  // 0.5 s clip at double rate
  EXPECT_NEAR(m.delta_position.z, 3.0f, 1e-3f);
}

}  // namespace
}  // namespace sky
