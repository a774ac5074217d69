#pragma once
#include "platform/physics/collider.h"

namespace sky {

/// A box of full extents `size` (m) around `center`.
class BoxCollider : public Collider {
public:
  Vec3 size{1, 1, 1};
  Shape shape(const Vec3& scale) const override;
  bool gives_unscaled(const Shape& unscaled) const override;
};

/// Registers BoxCollider (part of register_physics_types()).
void register_box_collider_type();

}  // namespace sky
