#pragma once
// A small controller whose numbers make the expected times easy to check by hand.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/anim/animator_controller_asset.h"
#include "platform/anim/animator_runtime.h"

namespace sky::test {

// Layer 0: Idle (loop, 1 s, walks 2 m/s x "Speed") <-> Move; Once (one-shot 2 s) leaves by exit time;
// Move -> Once at the middle of a cycle when "Armed"; any state -> Hurt on the "Hit" trigger. Layer 1: Empty / Wave.
inline constexpr const char* kTestController = R"({
  "parameters": [
    { "name": "Speed",  "kind": "float", "default": 0 },
    { "name": "Rate",   "kind": "float", "default": 1 },
    { "name": "Armed",  "kind": "bool" },
    { "name": "Combo",  "kind": "int",   "default": -1 },
    { "name": "Hit",    "kind": "trigger" },
    { "name": "Unused", "kind": "trigger" }
  ],
  "layers": [
    { "name": "Base", "default_state": "Idle",
      "states": [
        { "name": "Idle", "length": 1.0, "loop": true,
          "root_motion": { "velocity": [0, 0, 2], "scale_by": "Speed", "turn_rate": 90 } },
        { "name": "Move", "length": 0.5, "loop": true, "speed_parameter": "Rate",
          "root_motion": { "velocity": [0, 0, 6] } },
        { "name": "Once", "length": 2.0 ,
          "root_motion": { "velocity": [1, 0, 0] } },
        { "name": "Hurt", "length": 0.5 },
        { "name": "Combo2", "length": 1.0 }
      ],
      "transitions": [
        { "from": "Idle", "to": "Move", "duration": 0.2,
          "conditions": [ { "parameter": "Speed", "op": "greater", "value": 0.5 } ] },
        { "from": "Move", "to": "Idle", "duration": 0,
          "conditions": [ { "parameter": "Speed", "op": "less", "value": 0.1 } ] },
        { "from": "Idle", "to": "Combo2",
          "conditions": [ { "parameter": "Combo", "op": "equals", "value": 2 },
                          { "parameter": "Armed", "op": "if" } ] },
        { "from": "Combo2", "to": "Idle",
          "conditions": [ { "parameter": "Combo", "op": "not_equals", "value": 2 } ] },
        { "from": "Move", "to": "Once", "exit_time": 0.5,
          "conditions": [ { "parameter": "Armed", "op": "if" } ] },
        { "from": "Once", "to": "Idle", "exit_time": 0.9, "duration": 0.1 },
        { "from": "Any State", "to": "Hurt", "duration": 0.1,
          "conditions": [ { "parameter": "Hit", "op": "if" } ] },
        { "from": "Hurt", "to": "Idle", "exit_time": 1.0,
          "conditions": [ { "parameter": "Armed", "op": "if_not" } ] }
      ] },
    { "name": "Upper", "weight": 0.5, "default_state": "Empty",
      "states": [
        { "name": "Empty", "length": 1.0, "loop": true },
        { "name": "Wave", "length": 0.8, "loop": true, "root_motion": { "velocity": [0, 1, 0] } }
      ] }
  ]
})";

inline std::shared_ptr<const AnimatorControllerAsset> test_controller() {
  AnimatorControllerLoad load = parse_animator_controller(kTestController, "test.json", "test");
  EXPECT_TRUE(load) << load.error;
  return load.asset;
}

/// Steps `runtime` for `seconds` in frames of `dt`, summing the root motion.
inline AnimatorRootMotion run(AnimatorRuntime& runtime, float seconds, float dt = 0.01f) {
  AnimatorRootMotion total;
  for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i) {
    AnimatorRootMotion m = runtime.update(dt);
    total.delta_position += m.delta_position;
    total.delta_yaw += m.delta_yaw;
  }
  return total;
}

}  // namespace sky::test
