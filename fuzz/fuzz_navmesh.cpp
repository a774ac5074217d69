// Feeds any bytes to the baked navmesh reader as a tile (the part of a bake
// after its checksum, so a forged but whole bake is what is tried), and when
// one loads, walks agents on it and asks it the questions enemies ask.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/nav/nav_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sky::NavWorld nav;
  nav.set_stepping(sky::NavStepping::Inline);
  if (!nav.load(std::vector<uint8_t>(data, data + size))) return 0;
  (void)nav.polygon_count();
  (void)nav.polygon_edges();
  const glm::vec3 points[] = {{0, 0, 0}, {5, 0, 5}, {-8, 1, 3}, {1e6f, 0, 0}};
  std::vector<sky::AgentId> agents;
  for (const glm::vec3& p : points) {
    (void)nav.closest_point_on_mesh(p);
    (void)nav.raycast(points[0], p);
    agents.push_back(nav.add_agent(p));
  }
  for (size_t i = 0; i < agents.size(); ++i) nav.set_destination(agents[i], points[(i + 1) % agents.size()]);
  for (int frame = 0; frame < 5; ++frame) nav.update(0.1f);
  for (sky::AgentId a : agents) (void)nav.remaining_distance(a);
  return 0;
}
