#pragma once
#include "platform/physics/joint.h"

namespace sky {

/// Ties this object's Rigidbody to `connectedBody` (or pins it to the world)
/// at `anchor`, turning only about `axis`: a rope link that swings in one
/// plane, a door. Both are in this object's local space, read when the joint is made.
class HingeJoint : public Joint {
public:
  Vec3 anchor{0, 0, 0};  ///< metres, local
  Vec3 axis{1, 0, 0};    ///< local direction; a zero axis makes no joint

  JointId create(PhysicsWorld& physics, BodyId a, BodyId b) const override;
};

/// Registers HingeJoint (part of register_physics_types()).
void register_hinge_joint_type();

}  // namespace sky
