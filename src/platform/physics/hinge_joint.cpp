/*
 * Turns the component's local anchor and axis into world space through the object's transform and
 * passes them to the physics world, which returns an invalid id for a zero or non-finite axis.
 */
#include "platform/physics/hinge_joint.h"

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/physics/physics_world.h"

namespace sky {

JointId HingeJoint::create(PhysicsWorld& physics, BodyId a, BodyId b) const {
  const Transform& t = transform();
  return physics.add_hinge_joint(a, b, t.transform_point(anchor), t.transform_direction(axis));
}

void register_hinge_joint_type() {
  register_component<HingeJoint>("HingeJoint")
      .base<Joint>()
      .field("anchor", &HingeJoint::anchor, "metres, local")
      .field("axis", &HingeJoint::axis, "local direction; a zero axis makes no joint");
}

}  // namespace sky
