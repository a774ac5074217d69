#include "platform/physics/sphere_collider.h"

namespace sky {

Shape SphereCollider::shape(const Vec3& scale) const { return Shape::sphere(radius * max_abs(scale), center * scale); }

}  // namespace sky
