/*
 * Builds the sphere for a given object scale and tells whether a shape still equals the unscaled
 * fields.
 */
#include "platform/physics/sphere_collider.h"

#include "platform/engine/reflection.h"

namespace sky {

// A sphere has one radius, so it takes a single factor, while the centre scales per axis.
Shape SphereCollider::shape(const Vec3& scale) const { return Shape::sphere(radius * max_abs(scale), center * scale); }

bool SphereCollider::gives_unscaled(const Shape& s) const {
  return s.kind == ShapeKind::Sphere && s.radius == radius && s.center == center;
}

void register_sphere_collider_type() {
  register_component<SphereCollider>("SphereCollider").base<Collider>().field("radius", &SphereCollider::radius, "metres, before the object's scale");
}

}  // namespace sky
