#pragma once
#include "platform/physics/collider.h"

namespace sky {

/// A sphere of `radius` (m) around `center`.
class SphereCollider : public Collider {
public:
  float radius = 0.5f;
  Shape shape(const Vec3& scale) const override;
  bool gives_unscaled(const Shape& unscaled) const override;
};

/// Registers SphereCollider (part of register_physics_types()).
void register_sphere_collider_type();

}  // namespace sky
