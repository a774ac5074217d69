/*
 * Asks the physics world to lock two bodies together, passing no anchor, axis or limits, and
 * registers the type.
 */
#include "platform/physics/fixed_joint.h"

#include "platform/engine/reflection.h"
#include "platform/physics/physics_world.h"

namespace sky {

JointId FixedJoint::create(PhysicsWorld& physics, BodyId a, BodyId b) const { return physics.add_fixed_joint(a, b); }

void register_fixed_joint_type() {
  register_component<FixedJoint>("FixedJoint").base<Joint>();
}

}  // namespace sky
