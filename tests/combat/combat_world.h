#pragma once
// A small arena for the fighting tests: a floor, the mission controller with
// its fail panel, the objectives with one kill mission, and characters copied
// from the game's player and enemy templates.
#include <string>

#include "combat/ai_character_control_type_two.h"
#include "combat/health_manager.h"
#include "combat/player_fighting_mech.h"
#include "combat/reaction_controller.h"
#include "mission/game_manager.h"
#include "mission/objectives_handler.h"
#include "platform/anim/animator.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "support/fixture.h"

namespace sky::test {

inline constexpr float kFrame = 1.0f / 60;

/// A 40 x 40 m floor (top at y = 0), `extra` objects, the mission controller
/// and a kill objective over the two placeholders "Target1" and "Target2".
inline std::string arena(const std::string& extra = "") {
  return R"({"navigation": {"agentRadius": 0.35}, "objects": [
    {"id": "floor", "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager", "Failedpanel": "#fail"}]},
    {"id": "fail", "name": "FailPanel", "active": false},
    {"id": "oh", "name": "Objectives", "components": [{"type": "ObjectivesHandler", "AllMissions": [
      {"Name": "Arena", "Statment": "Stop them.", "Objectives": [
        {"ObjectiveType": "kill", "AssociatedObjects": [{"AssociatedObject": "#t1"}, {"AssociatedObject": "#t2"}]},
        {"ObjectiveType": "rescue", "AssociatedObjects": []}]}]}]},
    {"id": "t1", "name": "Target1", "active": false},
    {"id": "t2", "name": "Target2", "active": false})" +
         extra + "]}";
}

/// Loads the arena and starts play (the kill objective becomes current).
inline void start_arena(TestWorld& tw, const std::string& extra = "") {
  ASSERT_TRUE(tw.load_scene_text(arena(extra), "Arena"));
  tw.step(1, kFrame);
  ASSERT_NE(GameManager::instance.get(), nullptr);
  GameManager::instance->StartGamePlay();
}

inline GameObject& spawn(TestWorld& tw, const char* tmpl, Vec3 at, float yaw_degrees = 0) {
  GameObject* g = tw.world().instantiate(TemplateRef{{tmpl}}, at, quat_from_euler_degrees(Vec3(0, yaw_degrees, 0)));
  EXPECT_NE(g, nullptr) << tmpl;
  return *g;
}

/// An enemy from the template pursuing `target` (null: none).
inline GameObject& spawn_enemy(TestWorld& tw, Vec3 at, Transform* target, float yaw_degrees = 0) {
  GameObject& e = spawn(tw, "enemy", at, yaw_degrees);
  e.get_component<AICharacterControlTypeTwo>()->SetTarget(target);
  return e;
}

inline float flat_distance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace sky::test
