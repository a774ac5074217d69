#pragma once
// Helpers for tests that play the gameplay scene "GamePlay 2".
#include <string>

#include "mission/game_manager.h"
#include "platform/physics/rigidbody.h"
#include "mission/objectives_handler.h"
#include "platform/engine/world.h"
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

/// Starts the level stored in "CurrentLevel" and presses play after the intro.
inline void start_level(TestWorld& tw, int level) {
  tw.store().set_int("CurrentLevel", level);
  tw.load_scene("GamePlay 2");
  tw.step_seconds(3.5, kFrame);
  ASSERT_TRUE(tw.component<Button>("Panels/MissionPanel/Play")->click());
}

/// Puts the player beside a bomb or hostage (as walking there would), lets the
/// target's zone notice it, and presses the button that shows there
/// ("Defuse" or "Free", a canvas holding the button "Press"). False when the button did not show or did not take the click.
inline bool use_target(TestWorld& tw, const std::string& target, const std::string& button) {
  GameObject* t = tw.find(target);
  auto* body = tw.component<Rigidbody>("GameController/Player");
  if (!t || !body) return false;
  body->MovePosition(t->transform().position() + Vec3(0.8f, 0, 0));
  tw.step(3, kFrame);
  auto* b = tw.component<Button>(target + "/" + button + "/Press");
  return b && b->click();
}

/// Finishes every objective of the current mission the way the scene's
/// bindings would (kills, destroyed targets, a rescue button).
inline void finish_mission() {
  auto* handler = ObjectivesHandler::instance.get();
  ASSERT_NE(handler, nullptr);
  for (int guard = 0; guard < 20 && !handler->success_reported(); ++guard) handler->Progressed();
  ASSERT_TRUE(handler->success_reported());
}

}  // namespace sky::test
