#pragma once
#include "platform/physics/joint.h"

namespace sky {

/// Ties this object's Rigidbody to `connectedBody` (or pins it to the world)
/// at `anchor`, free to turn every way about it (the links of a rope), or,
/// with limits, bending at most `swingLimit` away from `axis` and twisting at
/// most `twistLimit` about it (the limbs of a ragdoll). `anchor` and `axis`
/// are in this object's local space, read when the joint is made.
class CharacterJoint : public Joint {
public:
  Vec3 anchor{0, 0, 0};  ///< metres, local
  Vec3 axis{0, 1, 0};    ///< local direction the limits are measured from
  float swingLimit = 0;  ///< degrees; 0 = no limits at all
  float twistLimit = 0;  ///< degrees; 0 with a swing limit = the same as the swing

  JointId create(PhysicsWorld& physics, BodyId a, BodyId b) const override;
};

/// Registers CharacterJoint (part of register_physics_types()).
void register_character_joint_type();

}  // namespace sky
