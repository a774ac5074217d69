#include "platform/physics/hinge_joint.h"

#include "platform/engine/transform.h"
#include "platform/physics/physics_world.h"

namespace sky {

JointId HingeJoint::create(PhysicsWorld& physics, BodyId a, BodyId b) const {
  const Transform& t = transform();
  return physics.add_hinge_joint(a, b, t.transform_point(anchor), t.transform_direction(axis));
}

}  // namespace sky
