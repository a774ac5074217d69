#pragma once
// A triangle soup to build a navmesh from: the static colliders of a scene
// collected as world-space triangles.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace sky {

/// World-space triangles (metres), wound counter-clockwise seen from the
/// outside, as `NavWorld::build` expects. Plain data; owns its arrays.
struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;

  /// A box of half sizes `half_extents` placed by `world` (12 triangles).
  void add_box(const glm::mat4& world, glm::vec3 half_extents);
  /// A box without rotation: centre and half sizes.
  void add_box(glm::vec3 center, glm::vec3 half_extents);
  /// A horizontal rectangle facing up at height `y`, from (x0, z0) to (x1, z1).
  void add_floor(float x0, float z0, float x1, float z1, float y = 0.0f);
  /// Mesh triangles given in local space, placed by `world`.
  void add_mesh(const glm::mat4& world, const std::vector<glm::vec3>& local_vertices,
                const std::vector<uint32_t>& local_indices);
};

}  // namespace sky
