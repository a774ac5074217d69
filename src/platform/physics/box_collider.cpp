#include "platform/physics/box_collider.h"

namespace sky {

Shape BoxCollider::shape(const Vec3& scale) const { return Shape::box(glm::abs(size * scale), center * scale); }

}  // namespace sky
