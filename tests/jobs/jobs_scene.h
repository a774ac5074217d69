#pragma once
// Helpers for the showroom and garage job tests: the scene-test helpers of
// the mission tests, switching by path, and a behaviour that records the
// order in which objects are switched.
#include <string>
#include <vector>

#include "mission/gameplay_scene.h"  // kFrame, active(), text_of()
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {

inline void set_active(TestWorld& tw, const std::string& path, bool on) {
  if (GameObject* g = tw.find(path)) g->set_active(on);
}

/// Clicks the button at `path`, as a tap would; false when there is none or it did not click.
inline bool click(TestWorld& tw, const std::string& path) {
  auto* b = tw.component<Button>(path);
  return b && b->click();
}

/// Records "Name on" / "Name off" whenever its object is switched, from `arm()` on.
struct SwitchLog : Behaviour {
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  static bool& armed() {
    static bool a = false;
    return a;
  }
  static void install() {
    register_component<SwitchLog>("SwitchLog");
    lines().clear();
    armed() = false;
  }
  static void arm() {
    lines().clear();
    armed() = true;
  }
  void OnEnable() override {
    if (armed()) lines().push_back(game_object().name() + " on");
  }
  void OnDisable() override {
    if (armed()) lines().push_back(game_object().name() + " off");
  }
};

}  // namespace sky::test
