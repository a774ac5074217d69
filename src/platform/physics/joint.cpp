#include "platform/physics/joint.h"

#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"

namespace sky {

void Joint::on_enable() { PhysicsSystem::of(world()).add(*this); }

void Joint::on_disable() {
  if (auto* s = world().find_system<PhysicsSystem>()) s->remove(*this);
}

}  // namespace sky
