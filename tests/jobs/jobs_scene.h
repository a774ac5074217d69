#pragma once
// Helpers for the showroom and garage job tests: object switches seen by
// path, and a behaviour that records the order in which objects are switched.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {

inline constexpr float kFrame = 1.0f / 60;

/// Active in hierarchy, by path (false when the object is missing).
inline bool active(TestWorld& tw, const std::string& path) {
  GameObject* g = tw.find(path);
  return g && g->active_in_hierarchy();
}

inline std::string text_of(TestWorld& tw, const std::string& path) {
  auto* t = tw.component<Text>(path);
  return t ? t->text : "<no text>";
}

inline void set_active(TestWorld& tw, const std::string& path, bool on) {
  if (GameObject* g = tw.find(path)) g->set_active(on);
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
