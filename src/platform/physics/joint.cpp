/*
 * Puts a joint in the hands of its world's physics system when it is enabled and takes it back
 * when it is disabled.
 */
#include "platform/physics/joint.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace sky {

void Joint::on_enable() { PhysicsSystem::of(world()).add(*this); }

void Joint::on_disable() {
  // Without a physics system there is nothing to take the joint from.
  if (auto* s = world().find_system<PhysicsSystem>()) s->remove(*this);
}

void register_joint_type() {
  register_component<Joint>("Joint").field("connectedBody", &Joint::connectedBody, "the rigid body held; none: the joint holds to the world");
}

}  // namespace sky
