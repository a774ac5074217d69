#include "platform/physics/fixed_joint.h"

#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"

namespace sky {

void FixedJoint::on_enable() { PhysicsSystem::of(world()).add(*this); }

void FixedJoint::on_disable() {
  if (auto* s = world().find_system<PhysicsSystem>()) s->remove(*this);
}

}  // namespace sky
