/*
 * Chooses between a free point joint and a limited cone joint from the component's limits, and
 * registers its fields. The anchor and axis go through the object's transform at creation, so
 * later field edits don't reach a joint already made.
 */
#include "platform/physics/character_joint.h"

#include <glm/trigonometric.hpp>

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"
#include "platform/physics/physics_world.h"

namespace sky {

JointId CharacterJoint::create(PhysicsWorld& physics, BodyId a, BodyId b) const {
  const Vec3 pivot = transform().transform_point(anchor);
  if (swingLimit <= 0) return physics.add_point_joint(a, b, pivot);
  // An unset twist takes the swing's limit: swing 30 and twist 0 give 30 degrees for both, passed
  // on in radians.
  const float twist = twistLimit > 0 ? twistLimit : swingLimit;
  return physics.add_cone_joint(a, b, pivot, transform().transform_direction(axis), glm::radians(swingLimit),
                                glm::radians(twist));
}

void register_character_joint_type() {
  register_component<CharacterJoint>("CharacterJoint")
      .base<Joint>()
      .field("anchor", &CharacterJoint::anchor, "metres, local")
      .field("axis", &CharacterJoint::axis, "local direction the limits are measured from")
      .field("swingLimit", &CharacterJoint::swingLimit, "degrees; 0 = no limits at all")
      .field("twistLimit", &CharacterJoint::twistLimit, "degrees; 0 with a swing limit = the same as the swing");
}

}  // namespace sky
