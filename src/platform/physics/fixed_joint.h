#pragma once
#include "platform/physics/joint.h"

namespace sky {

/// Locks this object's Rigidbody to `connectedBody` (or to the world when
/// unset) in their relative pose at the moment the joint is made.
class FixedJoint : public Joint {
public:
  JointId create(PhysicsWorld& physics, BodyId a, BodyId b) const override;
};

/// Registers FixedJoint (part of register_physics_types()).
void register_fixed_joint_type();

}  // namespace sky
