#include "platform/physics/box_collider.h"

namespace sky {

Shape BoxCollider::shape(const Vec3& scale) const { return Shape::box(glm::abs(size * scale), center * scale); }

// A scale of one copies the numbers through unchanged.
bool BoxCollider::gives_unscaled(const Shape& s) const {
  return s.kind == ShapeKind::Box && s.size == glm::abs(size) && s.center == center;
}

}  // namespace sky
