#pragma once
#include "platform/physics/joint.h"

namespace sky {

/// Ties this object's Rigidbody to `connectedBody` (or pins it to the world)
/// at `anchor`, free to turn every way about it: the links of a ragdoll and
/// of a rope that swings in any direction. `anchor` is in this object's
/// local space, read when the joint is made.
class CharacterJoint : public Joint {
public:
  Vec3 anchor{0, 0, 0};  ///< metres, local

  JointId create(PhysicsWorld& physics, BodyId a, BodyId b) const override;
};

}  // namespace sky
