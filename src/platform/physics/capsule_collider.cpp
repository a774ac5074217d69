#include "platform/physics/capsule_collider.h"

#include <cmath>

namespace sky {

Shape CapsuleCollider::shape(const Vec3& scale) const {
  // Physics capsules stand along y: turn them onto the chosen axis, and
  // scale the length by that axis and the radius by the widest other one.
  const int axis = direction < 0 || direction > 2 ? 1 : direction;
  const float along = std::fabs(scale[axis]);
  const float across = max_abs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  Shape s = Shape::capsule(radius * across, height * along, center * scale);
  if (axis == 0) s.rotation = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1));
  if (axis == 2) s.rotation = glm::angleAxis(glm::half_pi<float>(), Vec3(1, 0, 0));
  return s;
}

}  // namespace sky
