#pragma once
// The engine side of navigation: one NavWorld whose mesh is built from the
// scene's static colliders when a scene loads, and the crowd stepped after
// Update with the frame's game delta.
#include <filesystem>
#include <vector>

#include "platform/engine/world.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_world.h"

namespace sky {

class NavMeshAgent;

class NavSystem : public System {
public:
  explicit NavSystem(World& world);
  static NavSystem& of(World& w) { return w.system<NavSystem>(); }

  /// Builds the mesh of the scene just loaded.
  void scene_loaded() override;
  /// The crowd step handed to the worker last frame ends before Update.
  void before_update() override;
  /// Steps the crowd and keeps agents and objects together.
  void after_update() override;

  /// Rebuilds the navmesh from the static colliders now (for scenes made by
  /// code); with a bake folder, a bake of the same geometry is loaded instead.
  bool rebuild();
  /// Where navmeshes are baked, one file per scene; empty (the default)
  /// builds at every load and writes nothing.
  void set_bake_dir(std::filesystem::path dir) { bake_dir_ = std::move(dir); }
  /// The current mesh came from a bake rather than a build.
  bool loaded_from_bake() const { return from_bake_; }
  /// Builds once if the mesh is out of date (a system made mid-scene).
  void ensure_mesh();
  /// The triangles the mesh is built from: enabled, solid colliders with no
  /// rigid body on them or above them.
  NavGeometry collect_geometry() const;
  /// The build settings of the active scene's "navigation" object, with defaults.
  NavBuildSettings scene_settings() const;

  NavWorld& nav() { return nav_; }

  void add(NavMeshAgent& a);
  void remove(NavMeshAgent& a);

private:
  void sync_agent(NavMeshAgent& a);
  static bool body_leads(NavMeshAgent& a);
  bool build_or_load(const NavGeometry& g, const NavBuildSettings& settings);
  World& world_;
  NavWorld nav_;
  std::vector<NavDrag> drags_;  // this frame's, kept so that a frame allocates nothing
  std::vector<Ref<NavMeshAgent>> agents_;
  Ref<GameObject> focus_;  // the player, whose distance sets each agent's avoidance quality
  bool stale_ = true;
  std::filesystem::path bake_dir_;
  bool from_bake_ = false;
};


}  // namespace sky
