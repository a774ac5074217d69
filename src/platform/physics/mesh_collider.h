#pragma once
#include <memory>
#include <vector>

#include "platform/physics/collider.h"

namespace sky {

/// Static level geometry: triangles (`vertices` in the object's frame,
/// `triangles` three indices each, counter-clockwise seen from the front).
/// Without triangles it is a unit cube mesh scaled by the object. Read when
/// the body is built (at enable); on a Rigidbody it can only be kinematic.
class MeshCollider : public Collider {
public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  Shape shape(const Vec3& scale) const override;

  /// The triangles with `scale` applied (cached; the unit cube without triangles).
  std::shared_ptr<const TriangleMesh> mesh(const Vec3& scale) const;

private:
  mutable std::shared_ptr<const TriangleMesh> cache_;
  mutable Vec3 cache_scale_{0, 0, 0};
};

/// Registers MeshCollider (part of register_physics_types()).
void register_mesh_collider_type();

}  // namespace sky
