#pragma once
#include "platform/engine/component.h"
#include "platform/physics/physics_types.h"

namespace sky {

class PhysicsWorld;
class Rigidbody;

/// What every joint kind shares: this object's Rigidbody tied to
/// `connectedBody` (or to the world when unset). The joint is made before
/// the next step after it is enabled or its connected body changes, from
/// the poses the bodies have then; removing the component, disabling its
/// object or destroying either body releases it, and nothing is left behind.
class Joint : public Component {
public:
  Ref<Rigidbody> connectedBody;

  void on_enable() override;
  void on_disable() override;

  /// Makes this kind's constraint between body `a` (this object's) and `b`
  /// (invalid: the world). Called by the physics system.
  virtual JointId create(PhysicsWorld& physics, BodyId a, BodyId b) const = 0;
};

/// Registers Joint, the base of every joint (registered before them) (part of register_physics_types()).
void register_joint_type();

}  // namespace sky
