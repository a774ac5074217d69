#include "platform/physics/fixed_joint.h"

#include "platform/physics/physics_world.h"

namespace sky {

JointId FixedJoint::create(PhysicsWorld& physics, BodyId a, BodyId b) const { return physics.add_fixed_joint(a, b); }

}  // namespace sky
