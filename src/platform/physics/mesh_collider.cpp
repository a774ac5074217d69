/*
 * Builds the triangle mesh a body collides with, from the component's own vertices and indices or
 * from a unit cube when there are too few of them. The shape asks for the mesh at a given scale;
 * the last one built is kept and shared for as long as that scale is asked for.
 */
#include "platform/physics/mesh_collider.h"

#include "platform/engine/reflection.h"

namespace sky {

namespace {
// The unit cube of a mesh collider without triangles, wound outward.
const Vec3 kCube[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                       {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Two triangles to a face: 0, 2, 1 has its normal along -z, out of the back face.
const uint32_t kCubeTriangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
}  // namespace

std::shared_ptr<const TriangleMesh> MeshCollider::mesh(const Vec3& scale) const {
  // Only the scale is compared, so new vertices, triangles or centre show up once a different
  // scale is asked for.
  if (cache_ && cache_scale_ == scale) return cache_;
  auto m = std::make_shared<TriangleMesh>();
  if (triangles.size() >= 3 && !vertices.empty()) {
    // The centre is added before scaling, so it grows with the object: an offset of 1 at scale 2
    // moves the mesh by 2.
    for (const Vec3& v : vertices) m->vertices.push_back((v + center) * scale);
    // One or two indices left over at the end are ignored: 7 indices make 2 triangles.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      const int n = static_cast<int>(vertices.size());
      if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a bad index drops its triangle
      m->indices.insert(m->indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
    }
  } else {
    for (const Vec3& v : kCube) m->vertices.push_back((v + center) * scale);
    m->indices.assign(std::begin(kCubeTriangles), std::end(kCubeTriangles));
  }
  // If every triangle was dropped the mesh has no indices, and make_shape puts a tiny sphere in
  // its place.
  cache_ = std::move(m);
  cache_scale_ = scale;
  return cache_;
}

Shape MeshCollider::shape(const Vec3& scale) const { return Shape::triangle_mesh(mesh(scale)); }

void register_mesh_collider_type() {
  register_component<MeshCollider>("MeshCollider")
      .base<Collider>()
      .field("vertices", &MeshCollider::vertices)
      .field("triangles", &MeshCollider::triangles);
}

}  // namespace sky
