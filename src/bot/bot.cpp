#include "bot/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/health_manager.h"
#include "mission/objectives_handler.h"
#include "platform/phone/services_system.h"
#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/input/virtual_inputs.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "platform/store/kv_store.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {

// How a person plays: a moment to read a panel before pressing it, blows at
// a thumb's pace, and a glance at the map now and then rather than every frame.
constexpr double kReadPanel = 0.6;      // s before a panel's button is pressed
constexpr double kReachButton = 0.3;    // s before a button that just showed is pressed
constexpr double kBlowInterval = 0.14;  // s between two presses of the attack buttons
constexpr double kReplan = 0.5;         // s between two path searches
constexpr float kSight = 25;            // m: enemies closer than this are seen
constexpr float kThreat = 5;            // m: an enemy this close is fought first
constexpr float kStrike = 1.5f;         // m: close enough for a punch or a kick
constexpr float kCorner = 0.6f;         // m: a path corner this close is passed

const char* const kMoveX = virtual_input::kHorizontalJoystick;
const char* const kMoveY = virtual_input::kVerticalJoystick;

float flat_distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Nothing of the city (walls, cars, lamp posts) stands between the eyes at `from` and `to`.
bool in_view(World& w, const Vec3& from, const Vec3& to) {
  const Vec3 eye = from + Vec3(0, 1.6f, 0);
  const Vec3 at = to + Vec3(0, 1.2f, 0);
  const float d = glm::length(at - eye);
  if (d < 0.5f) return true;
  LayerMask solid;
  for (const char* layer : {"Default", "Wall"})
    if (int i = w.scenes().layer_by_name(layer); i >= 0) solid.value |= 1u << i;
  return !PhysicsSystem::of(w).raycast(eye, (at - eye) / d, d, solid, QueryTriggers::Ignore).has_value();
}

bool visible(World& w, const std::string& path) {
  GameObject* g = w.find_path(path);
  if (!g || !g->active_in_hierarchy()) return false;
  // A button under a switched-off canvas is not on screen.
  for (Transform* t = &g->transform(); t; t = t->parent())
    if (auto* canvas = t->game_object().get_component<Canvas>(); canvas && !canvas->enabled()) return false;
  if (auto* b = g->get_component<Button>()) return b->enabled() && b->interactable;
  return true;
}

const char* objective_name(ObjectiveTypes t) {
  switch (t) {
    case ObjectiveTypes::kill: return "kill";
    case ObjectiveTypes::rescue: return "rescue";
    case ObjectiveTypes::secure: return "secure";
    case ObjectiveTypes::Destroy: return "destroy";
  }
  return "?";
}

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}

}  // namespace

void Bot::step(World& w) {
  if (finished_) return;
  // A full-screen ad covers everything: a player waits for it to close.
  if (auto* services = w.find_system<ServicesSystem>(); services && services->services().ads().showing_full_screen_ad()) {
    stand(w);
    return;
  }
  if (w.scenes().active_name() == "GamePlay 2") {
    in_level(w);
  } else {
    level_ = -1;
    in_menu(w);
  }
}

bool Bot::click_when_visible(World& w, const std::string& path, double after) {
  if (!visible(w, path)) return false;
  const double now = w.clock().real_time();
  if (seen_what_ != path) {
    seen_what_ = path;
    seen_since_ = now;
  }
  if (now - seen_since_ < after) return true;
  seen_what_.clear();
  if (auto* b = w.find_path(path)->get_component<Button>()) b->click();
  return true;
}

void Bot::in_menu(World& w) {
  stand(w);
  if (w.scenes().active_name() != "Main Menu") return;  // the boot and loading screens move on by themselves
  // The main menu's way into the first level not won yet: play, take the suit on show, pick the level.
  const int next = w.store().get_int("Unlocked", 0);
  const std::string level = "LevelCanvas/LevelSelection/Grid/Level" + std::to_string(next + 1);
  for (const std::string& path : {level, std::string("ShopCanvas/Select"), std::string("Menu/MainPanel/Play")})
    if (click_when_visible(w, path, kReadPanel)) return;
}

void Bot::in_level(World& w) {
  if (visible(w, "Panels/SuccessPanel/Next")) {
    stand(w);
    if (level_ >= 0) level_over(w, true);
    if (!finished_) click_when_visible(w, "Panels/SuccessPanel/Next", kReadPanel);
    return;
  }
  for (const char* restart : {"Panels/PlayerFailPanel/Restart", "Panels/FailPanel/Restart"}) {
    if (!visible(w, restart)) continue;
    stand(w);
    if (level_ >= 0) level_over(w, false);
    if (!finished_) click_when_visible(w, restart, kReadPanel);
    return;
  }
  if (visible(w, "Panels/MissionPanel/Play")) {
    stand(w);
    auto* statement = w.find_path("Panels/MissionPanel/Statement");
    auto* text = statement ? statement->get_component<Text>() : nullptr;
    if (!text || text->text.empty()) return;  // the intro is still on
    const int level = w.store().get_int("CurrentLevel", 0);
    const double now = w.clock().real_time();
    if (seen_what_ == "Panels/MissionPanel/Play" && now - seen_since_ >= kReadPanel) {
      level_ = level;
      objective_ = -1;
      level_started_ = now;
      path_.clear();
      debug_log("@bot level " + std::to_string(level) + " play");
    }
    click_when_visible(w, "Panels/MissionPanel/Play", kReadPanel);
    return;
  }
  // Day or night is asked as play begins; the bot plays by day.
  if (click_when_visible(w, "Sky/Day", kReadPanel)) {
    stand(w);
    return;
  }
  GameObject* player = w.find_path("GameController/Player");
  if (level_ < 0 || !player || !visible(w, "HUD/InGameUI")) {
    stand(w);
    return;
  }
  report_objectives();
  play(w, *player);
}

void Bot::report_objectives() {
  auto* handler = ObjectivesHandler::instance.get();
  if (!handler || level_ < 0 || level_ >= static_cast<int>(handler->AllMissions.size())) return;
  const auto& objectives = handler->AllMissions[static_cast<size_t>(level_)].Objectives;
  const int total = static_cast<int>(objectives.size());
  const int current = handler->success_reported() ? total : handler->current_objective();
  if (objective_ < 0) objective_ = 0;
  for (; objective_ < current && objective_ < total; ++objective_) {
    debug_log("@bot level " + std::to_string(level_) + " objective " + std::to_string(objective_ + 1) + "/" +
              std::to_string(total) + " " + objective_name(objectives[static_cast<size_t>(objective_)].ObjectiveType) +
              " done");
  }
}

void Bot::level_over(World& w, bool won) {
  const double took = w.clock().real_time() - level_started_;
  debug_log("@bot level " + std::to_string(level_) + (won ? " won" : " lost") + " after " + seconds_text(took) + " s");
  level_ = -1;
  if (won) {
    losses_ = 0;
    ++levels_done_;
    if (options_.levels > 0 && levels_done_ >= options_.levels) finished_ = true;
  } else if (++losses_ > options_.retries) {
    debug_log("@bot gives up");
    finished_ = true;
  }
}

void Bot::play(World& w, GameObject& player) {
  const Vec3 me = player.transform().position();
  const double now = w.clock().real_time();

  // Enemies in sight, nearest first.
  GameObject* enemy = nullptr;
  float enemy_distance = kSight;
  for (GameObject* g : w.find_objects_with_tag("Enemy")) {
    if (!g->active_in_hierarchy()) continue;
    auto* health = g->get_component<HealthManager>();
    if (!health || health->Dead) continue;
    const float d = flat_distance(me, g->transform().position());
    if (d >= kSight || (d > kThreat && !in_view(w, me, g->transform().position()))) continue;
    // Among those already in reach, finish the weakest first: one fewer fist sooner.
    const bool both_in_reach = enemy && d <= kStrike && enemy_distance <= kStrike;
    const bool better = both_in_reach ? health->health < enemy->get_component<HealthManager>()->health : d < enemy_distance;
    if (better) {
      enemy = g;
      enemy_distance = d;
    }
  }

  // The targets the mission marks now.
  auto* handler = ObjectivesHandler::instance.get();
  if (!handler || handler->success_reported()) {
    stand(w);
    return;
  }
  const Objective& objective =
      handler->AllMissions[static_cast<size_t>(level_)].Objectives[static_cast<size_t>(handler->current_objective())];
  GameObject* target = nullptr;
  float target_distance = 1e9f;
  for (const AssociateObject& a : objective.AssociatedObjects) {
    GameObject* g = a.AssociatedObject.get();
    if (!g || !g->active_in_hierarchy()) continue;
    if (auto* health = g->get_component<HealthManager>(); health && health->Dead) continue;
    const float d = flat_distance(me, g->transform().position());
    if (d < target_distance) {
      target = g;
      target_distance = d;
    }
  }

  const bool kill = objective.ObjectiveType == ObjectiveTypes::kill;
  if (enemy && (enemy_distance < kThreat || kill)) {
    if (enemy_distance > kStrike) {
      walk_to(w, me, enemy->transform().position(), kStrike * 0.8f);
      return;
    }
    stand(w);
    if (now - last_punch_ >= kBlowInterval) {
      w.input().press(punch_kick_ ? virtual_input::kKick : virtual_input::kPunch);
      punch_kick_ = !punch_kick_;
      last_punch_ = now;
    }
    return;
  }
  if (!target) {
    stand(w);
    return;
  }
  if (objective.ObjectiveType == ObjectiveTypes::Destroy || objective.ObjectiveType == ObjectiveTypes::rescue) {
    const char* button = objective.ObjectiveType == ObjectiveTypes::Destroy ? "Defuse" : "Free";
    // The button shows on screen while the player stands at the target.
    const std::string seen = target->name() + "/" + button;
    for (Transform* t : target->transform().children()) {
      GameObject* child = &t->game_object();
      if (child->name() != button || !child->active_in_hierarchy()) continue;
      stand(w);
      if (seen_what_ != seen) {
        seen_what_ = seen;
        seen_since_ = now;
      } else if (now - seen_since_ >= kReachButton) {
        seen_what_.clear();
        for (Transform* press : child->transform().children())
          if (auto* b = press->game_object().get_component<Button>()) b->click();
      }
      return;
    }
    walk_to(w, me, target->transform().position(), 0.5f);
    return;
  }
  // A zone to secure, or a kill target not yet in sight: go there.
  walk_to(w, me, target->transform().position(), 0.2f);
}

void Bot::stand(World& w) {
  w.input().set_axis(kMoveX, 0);
  w.input().set_axis(kMoveY, 0);
}

void Bot::walk_to(World& w, const Vec3& from, const Vec3& to, float arrive) {
  const double now = w.clock().real_time();
  if (flat_distance(from, to) <= arrive) {
    stand(w);
    return;
  }
  if (path_.empty() || flat_distance(path_goal_, to) > 1 || now - path_time_ >= kReplan) {
    path_ = NavSystem::of(w).nav().find_path(from, to);
    if (!path_.empty()) path_.erase(path_.begin());  // where we stand
    path_goal_ = to;
    path_time_ = now;
  }
  while (!path_.empty() && flat_distance(from, path_.front()) < kCorner) path_.erase(path_.begin());
  const Vec3 next = path_.empty() ? to : path_.front();
  Vec3 dir{next.x - from.x, 0, next.z - from.z};
  const float len = std::hypot(dir.x, dir.z);
  if (len < 1e-4f) {
    stand(w);
    return;
  }
  dir /= len;

  // Caught on a car or a corner: a short step to the side, as a player would.
  if (now - stuck_since_ > 1.5) {
    if (flat_distance(from, stuck_at_) < 0.4f) {
      sidestep_until_ = now + 0.6;
      sidestep_sign_ = -sidestep_sign_;
      path_.clear();
    }
    stuck_at_ = from;
    stuck_since_ = now;
  }
  if (now < sidestep_until_) dir = Vec3(dir.z * sidestep_sign_, 0, -dir.x * sidestep_sign_);

  // The stick is read relative to the camera's heading.
  Vec3 forward{0, 0, 1};
  if (Camera* cam = Camera::main(w)) {
    const Vec3 f = cam->game_object().transform().forward();
    if (f.x * f.x + f.z * f.z > 1e-8f) forward = glm::normalize(Vec3(f.x, 0, f.z));
  }
  const Vec3 right = glm::cross(Vec3(0, 1, 0), forward);
  w.input().set_axis(kMoveX, glm::dot(dir, right));
  w.input().set_axis(kMoveY, glm::dot(dir, forward));
}

}  // namespace sky
