// Actions: punch and kick.
#include "player/actions.h"

#include <algorithm>
#include <cmath>

#include "combat/health_manager.h"
#include "combat/hit_feedback.h"
#include "combat/reaction_controller.h"
#include "platform/base/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "player/actions_detail.h"

namespace sky {

using namespace actions_detail;

// ------------------------------------------------------------ punch and kick

Sequence Actions::Punch() { return strike(false); }
Sequence Actions::kick() { return strike(true); }

// Hits at most one target: the first living one in the order the overlap returns, not necessarily
// the nearest. Colliders without health, or already dead, are passed over without using up the
// strike.
Sequence Actions::strike(bool heavy) {
  const Vec3 here = transform().position();
  for (Collider* c : PhysicsSystem::of(world()).overlap_sphere(here, kStrikeRadius, EnemyLayer)) {
    GameObject& struck = c->game_object();
    auto* health = struck.get_component<HealthManager>();
    if (!health || health->Dead) continue;
    debug_log("name: " + struck.name());
    face_yaw(c->transform().position() - here);
    health->OnHit();
    // Dead is read again because OnHit may just have set it; heavy matters only to a target that
    // survives.
    if (health->Dead) {
      hit_feedback::knock_out(world(), struck);
    } else {
      hit_feedback::hit(world(), struck, heavy);
    }
    if (auto* reactions = struck.get_component<ReactionController>()) reactions->React();
    break;
  }
  co_await next_frame();
}

// Turns only the yaw, keeping pitch and roll. A direction of (1, 5, 1) flattens to (1, 0, 1) and
// gives 45 degrees.
void Actions::face_yaw(const Vec3& direction) {
  const Vec3 flat{direction.x, 0, direction.z};
  if (glm::dot(flat, flat) < 1e-10f) return;  // straight above or below: no heading to take
  Vec3 euler = transform().euler_angles();
  euler.y = yaw_of(flat);
  transform().set_euler_angles(euler);
}

}  // namespace sky
