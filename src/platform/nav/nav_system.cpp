#include "platform/nav/nav_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace sky {

namespace {

glm::mat4 world_matrix(const Transform& t) {
  return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

// Solid shapes other than meshes enter the mesh as their bounding boxes:
// agents walk on and around them, which is all the navmesh needs.
void add_shape(NavGeometry& g, const glm::mat4& world, const Shape& s) {
  const glm::mat4 m = world * glm::translate(glm::mat4(1.0f), s.center) * glm::mat4_cast(s.rotation);
  switch (s.kind) {
    case ShapeKind::Box: g.add_box(m, s.size * 0.5f); break;
    case ShapeKind::Sphere: g.add_box(m, Vec3(s.radius)); break;
    case ShapeKind::Capsule: g.add_box(m, Vec3(s.radius, s.height * 0.5f, s.radius)); break;
    case ShapeKind::Mesh:
      if (s.mesh) g.add_mesh(m, s.mesh->vertices, s.mesh->indices);
      break;
  }
}

// A positive number up to `max`: past that, voxelising the scene would take
// forever (a huge radius or height in cells) rather than fail.
float setting(const Json& nav, const char* key, float fallback, float max) {
  if (!nav.contains(key)) return fallback;
  const Json& v = nav[key];
  if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > max) {
    char range[32];
    std::snprintf(range, sizeof range, "%g", max);
    debug_log(std::string("navigation: \"") + key + "\" must be a number above 0 and at most " + range + "; using " +
              std::to_string(fallback));
    return fallback;
  }
  return v.get<float>();
}

}  // namespace

NavSystem::NavSystem(World& world) : world_(world) {}

void NavSystem::add(NavMeshAgent& a) {
  a.applied_ = a.params();
  a.id_ = nav_.add_agent(a.transform().position(), a.applied_);
  a.written_ = Vec3(std::numeric_limits<float>::quiet_NaN());
  agents_.emplace_back(&a);
}

void NavSystem::remove(NavMeshAgent& a) {
  nav_.remove_agent(a.id_);
  a.id_ = {};
  std::erase_if(agents_, [&](auto& r) { return !r || r.get() == &a; });
}

NavBuildSettings NavSystem::scene_settings() const {
  NavBuildSettings s;
  const Json& all = world_.scenes().active_settings();
  if (!all.is_object() || !all.contains("navigation")) return s;
  const Json& nav = all["navigation"];
  if (!nav.is_object()) {
    debug_log("navigation: the scene's \"navigation\" must be an object; using the defaults");
    return s;
  }
  s.agent_radius = setting(nav, "agentRadius", s.agent_radius, 10);
  s.agent_height = setting(nav, "agentHeight", s.agent_height, 20);
  s.agent_max_climb = setting(nav, "agentClimb", s.agent_max_climb, 10);
  s.agent_max_slope = setting(nav, "agentSlope", s.agent_max_slope, 89);
  s.cell_size = setting(nav, "cellSize", s.cell_size, 10);
  s.cell_height = setting(nav, "cellHeight", s.cell_height, 10);
  s.max_agent_radius = std::max(s.max_agent_radius, s.agent_radius);
  return s;
}

NavGeometry NavSystem::collect_geometry() const {
  NavGeometry g;
  for (Collider* c : world_.find_objects_of_type<Collider>()) {
    if (!c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
    const Transform& t = c->transform();
    // A collider sized or placed past float range (1e39 in a scene file)
    // stays out, so the rest of the level still gets its navmesh.
    NavGeometry one;
    add_shape(one, world_matrix(t), c->shape(t.lossy_scale()));
    const bool finite = std::all_of(one.vertices.begin(), one.vertices.end(), [](const Vec3& v) {
      return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    });
    if (!finite) {
      debug_log("navigation: \"" + c->game_object().name() + "\" has an infinite or NaN size or position; left out");
      continue;
    }
    const uint32_t base = uint32_t(g.vertices.size());
    g.vertices.insert(g.vertices.end(), one.vertices.begin(), one.vertices.end());
    for (uint32_t i : one.indices) g.indices.push_back(base + i);
  }
  return g;
}

bool NavSystem::rebuild() {
  stale_ = false;
  from_bake_ = false;
  const NavBuildSettings settings = scene_settings();
  const NavGeometry g = collect_geometry();
  if (g.indices.empty()) {
    nav_.clear_mesh();
    return false;
  }
  if (bake_dir_.empty()) return nav_.build(g.vertices, g.indices, settings);
  return build_or_load(g, settings);
}

// A bake is used only when it was made from exactly this geometry and these
// settings and reads back whole; anything else is built again and rebaked.
bool NavSystem::build_or_load(const NavGeometry& g, const NavBuildSettings& settings) {
  const std::string& scene = world_.scenes().active_name();
  const std::filesystem::path file = bake_dir_ / nav_bake_file_name(scene);
  const uint64_t key = nav_bake_key(g, settings);
  std::vector<uint8_t> tile;
  std::string why;
  switch (read_nav_bake(file, key, tile)) {
    case NavBakeRead::Loaded: {
      std::string problem;
      if (nav_.load(tile, settings, &problem)) {
        from_bake_ = true;
        return true;
      }
      why = "is damaged (" + problem + ")";
      break;
    }
    case NavBakeRead::Damaged: why = "is damaged"; break;
    case NavBakeRead::NotAFile: why = "is not a regular file"; break;
    case NavBakeRead::Stale: why = "is out of date"; break;
    case NavBakeRead::Missing: break;
  }
  if (!why.empty()) debug_log("navigation: the baked navmesh of \"" + scene + "\" " + why + "; building it again");
  if (!nav_.build(g.vertices, g.indices, settings)) return false;
  if (!write_nav_bake(file, key, nav_.tile_data()))
    debug_log("navigation: could not write the baked navmesh of \"" + scene + "\"; it is built at every load");
  return true;
}

void NavSystem::ensure_mesh() {
  if (stale_) rebuild();
}

void NavSystem::scene_loaded() { rebuild(); }

// Settings edited since the last step reach the crowd agent.
void NavSystem::sync_agent(NavMeshAgent& a) {
  const NavAgentParams p = a.params();
  const NavAgentParams& was = a.applied_;
  if (p.speed != was.speed || p.acceleration != was.acceleration || p.radius != was.radius ||
      p.height != was.height || p.stopping_distance != was.stopping_distance) {
    nav_.set_params(a.id_, p);
    a.applied_ = p;
  }
}

// A dynamic rigid body owns its object's position (root motion sets its
// velocity): the agent only follows it, or a character standing still would
// be carried along its path by the crowd. The body is looked up again only
// once the one found last is gone.
bool NavSystem::body_leads(NavMeshAgent& a) {
  const Rigidbody* body = a.body_.get();
  if (!body) {
    body = a.game_object().get_component<Rigidbody>();
    a.body_ = body;
  }
  return body && body->is_active_and_enabled() && !body->isKinematic;
}

void NavSystem::before_update() { nav_.finish_step(); }

void NavSystem::after_update() {
  ensure_mesh();
  std::erase_if(agents_, [](auto& r) { return !r; });
  const float dt = world_.clock().delta_time();
  if (dt <= 0) return;
  for (auto& r : agents_) sync_agent(*r);
  GameObject* player = focus_.get();
  if (!player || !player->active_in_hierarchy() || player->tag() != "Player") {
    player = world_.find_with_tag("Player");
    focus_ = player;
  }
  nav_.set_focus(player ? std::optional<Vec3>(player->transform().position()) : std::nullopt);

  // When every moving agent only follows its body, what comes after the
  // crowd step touches the crowd alone (the positions are taken now, as the
  // step does not move objects), so the nav world may finish it on its
  // worker while the frame goes on. Anything that writes the step's result
  // into an object needs it here and now.
  drags_.clear();
  bool writes_objects = false;
  for (auto& r : agents_) {
    NavMeshAgent& a = *r;
    if (a.updateRotation || (a.updatePosition && !body_leads(a))) {
      writes_objects = true;
      break;
    }
    if (a.updatePosition) {
      a.written_ = a.transform().position();
      drags_.push_back({a.id_, a.written_});
    }
  }
  if (!writes_objects) {
    nav_.start_update(dt, drags_);
    return;
  }

  nav_.update(dt);
  for (auto& r : agents_) {
    NavMeshAgent& a = *r;
    Transform& t = a.transform();
    if (a.updatePosition) {
      const Vec3 here = t.position();
      if (body_leads(a)) {
        nav_.set_position(a.id_, here);
        a.written_ = here;
      } else {
        const bool moved_by_others = !glm::all(glm::lessThan(glm::abs(here - a.written_), Vec3(1e-5f)));
        if (moved_by_others) {
          // Root motion moves this object: it leads, the agent slides after it
          // along the mesh, and the object keeps its height but not a step off the mesh.
          nav_.set_position(a.id_, here);
          const Vec3 on_mesh = nav_.position(a.id_);
          a.written_ = Vec3(on_mesh.x, here.y, on_mesh.z);
        } else {
          a.written_ = nav_.position(a.id_);
        }
        if (!glm::all(glm::equal(a.written_, here))) t.set_position(a.written_);
      }
    }
    if (a.updateRotation) {
      Vec3 v = nav_.velocity(a.id_);
      v.y = 0;
      if (glm::dot(v, v) > 1e-6f) {
        const Quat want = look_rotation(glm::normalize(v));
        const Quat now = t.rotation();
        const float angle = glm::degrees(glm::angle(glm::inverse(now) * want));
        const float step = a.angularSpeed * dt;
        t.set_rotation(angle <= step || angle <= 0 ? want : glm::slerp(now, want, step / angle));
      }
    }
  }
}

}  // namespace sky
