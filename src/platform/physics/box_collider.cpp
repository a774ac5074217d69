/*
 * Builds a box shape from the collider's fields and the object's scale, and registers the editable
 * size.
 */
#include "platform/physics/box_collider.h"

#include "platform/engine/reflection.h"

namespace sky {

// A mirrored scale keeps sizes positive but moves the centre across: size 2, centre 1 and scale -3
// give 6 and -3.
Shape BoxCollider::shape(const Vec3& scale) const { return Shape::box(glm::abs(size * scale), center * scale); }

// A scale of one copies the numbers through unchanged.
bool BoxCollider::gives_unscaled(const Shape& s) const {
  return s.kind == ShapeKind::Box && s.size == glm::abs(size) && s.center == center;
}

void register_box_collider_type() {
  register_component<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size, "edge lengths [x, y, z] in metres, before the object's scale");
}

}  // namespace sky
