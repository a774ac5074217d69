#include "platform/physics/capsule_collider.h"

#include "platform/engine/reflection.h"

#include <cmath>

namespace sky {

namespace {

int axis_of(int direction) { return direction < 0 || direction > 2 ? 1 : direction; }

// Physics capsules stand along y: the turns that lay one along x or z.
const Quat kOntoX = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1));
const Quat kOntoZ = glm::angleAxis(glm::half_pi<float>(), Vec3(1, 0, 0));

inline Quat turn_onto(int axis) { return axis == 0 ? kOntoX : axis == 2 ? kOntoZ : Quat(1, 0, 0, 0); }

}  // namespace

Shape CapsuleCollider::shape(const Vec3& scale) const {
  // Scale the length by the capsule's axis and the radius by the widest other one.
  const int axis = axis_of(direction);
  const float along = std::fabs(scale[axis]);
  const float across = max_abs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  Shape s = Shape::capsule(radius * across, height * along, center * scale);
  s.rotation = turn_onto(axis);
  return s;
}

// A scale of one copies radius, height and centre through unchanged.
bool CapsuleCollider::gives_unscaled(const Shape& s) const {
  return s.kind == ShapeKind::Capsule && s.radius == radius && s.height == height && s.center == center &&
         s.rotation == turn_onto(axis_of(direction));
}

void register_capsule_collider_type() {
  register_component<CapsuleCollider>("CapsuleCollider")
      .base<Collider>()
      .field("radius", &CapsuleCollider::radius, "metres, before the object's scale")
      .field("height", &CapsuleCollider::height, "metres end to end, caps included, before the object's scale")
      .field("direction", &CapsuleCollider::direction, "the axis it stands along: 0 x, 1 y, 2 z");
}

}  // namespace sky
