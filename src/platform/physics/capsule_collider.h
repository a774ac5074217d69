#pragma once
#include "platform/physics/collider.h"

namespace sky {

/// A capsule of `radius` and total `height` (m, caps included) around
/// `center`, along the object's x (0), y (1, the default) or z (2) axis.
/// Changing height or centre at run time (crouching) resizes the body before
/// the next step; its velocity is kept.
class CapsuleCollider : public Collider {
public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  Shape shape(const Vec3& scale) const override;
  bool gives_unscaled(const Shape& unscaled) const override;
};

/// Registers CapsuleCollider (part of register_physics_types()).
void register_capsule_collider_type();

}  // namespace sky
