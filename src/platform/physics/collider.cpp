/*
 * Enters colliders into the world's physics system while they are enabled, and finds the Rigidbody
 * they belong to. Also holds the size helpers for scaled shapes.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace sky {

float max_abs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
// The sign is ignored, so (1, -3, 2) gives 3.
float max_abs(const Vec3& v) { return std::max(std::fabs(v.x), max_abs(v.y, v.z)); }

Rigidbody* Collider::attachedRigidbody() const { return game_object().get_component_in_parent<Rigidbody>(); }

void Collider::OnEnable() { PhysicsSystem::of(world()).add(*this); }

void Collider::OnDisable() {
  // Only looks the system up, so disabling a collider in a world without one does nothing.
  if (auto* s = world().find_system<PhysicsSystem>()) s->remove(*this);
}

void register_collider_type() {
  register_component<Collider>("Collider").field("isTrigger", &Collider::isTrigger, "reports enter, stay and exit instead of colliding").field("center", &Collider::center, "local to the object, before its scale (m)");
}

}  // namespace sky
