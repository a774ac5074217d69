#include "platform/nav/nav_geometry.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sky {

void NavGeometry::add_box(const glm::mat4& world, glm::vec3 h) {
  const auto base = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    vertices.push_back(glm::vec3(world * glm::vec4(corner, 1.0f)));
  }
  // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2. Each face
  // lists its quad counter-clockwise seen from outside.
  static constexpr uint32_t kFaces[6][4] = {
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {2, 6, 7, 3},  // +y
      {0, 1, 5, 4},  // -y
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  for (const auto& f : kFaces) {
    for (uint32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
  }
}

void NavGeometry::add_box(glm::vec3 center, glm::vec3 half_extents) {
  add_box(glm::translate(glm::mat4(1.0f), center), half_extents);
}

void NavGeometry::add_floor(float x0, float z0, float x1, float z1, float y) {
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
}

void NavGeometry::add_mesh(const glm::mat4& world, const std::vector<glm::vec3>& local_vertices,
                           const std::vector<uint32_t>& local_indices) {
  const auto base = static_cast<uint32_t>(vertices.size());
  for (const glm::vec3& v : local_vertices) vertices.push_back(glm::vec3(world * glm::vec4(v, 1.0f)));
  for (uint32_t i : local_indices) indices.push_back(base + i);
}

}  // namespace sky
