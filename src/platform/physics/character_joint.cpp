#include "platform/physics/character_joint.h"

#include "platform/engine/transform.h"
#include "platform/physics/physics_world.h"

namespace sky {

JointId CharacterJoint::create(PhysicsWorld& physics, BodyId a, BodyId b) const {
  return physics.add_point_joint(a, b, transform().transform_point(anchor));
}

}  // namespace sky
