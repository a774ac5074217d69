#pragma once
// Navigation over Recast/Detour: one navmesh built from a triangle soup and a
// crowd of agents addressed by generation-checked handles. Engine-independent:
// the engine's agent component drives it through AgentId only.
#include <cfenv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/slot_pool.h"

namespace sky {

class WorkerThread;

/// How the navmesh is voxelised. Lengths in metres, angles in degrees. The
/// defaults suit human-size agents; the walkable area keeps `agent_radius`
/// away from walls, so agents of that radius never clip geometry.
struct NavBuildSettings {
  float agent_radius = 0.4f;
  float agent_height = 1.8f;
  float agent_max_climb = 0.4f;        ///< highest step an agent walks up
  float agent_max_slope = 45.0f;       ///< degrees; steeper triangles are not walkable
  float cell_size = 0.2f;              ///< horizontal voxel size
  float cell_height = 0.1f;            ///< vertical voxel size
  float edge_max_length = 12.0f;       ///< longest polygon border edge
  float edge_max_error = 1.3f;         ///< border simplification, in cells
  float region_min_size = 8.0f;        ///< side in cells; smaller isolated patches are dropped
  float region_merge_size = 20.0f;     ///< side in cells; smaller regions merge into neighbours
  float detail_sample_distance = 6.0f; ///< in cells; height detail sampling
  float detail_sample_max_error = 1.0f;///< in cell heights
  int max_agents = 1024;               ///< crowd capacity (about 1.7 kB each)
  float max_agent_radius = 1.0f;       ///< largest radius of a crowd agent
  /// Box (half sizes) searched around a point to find the mesh under or near it.
  glm::vec3 query_half_extents{2.0f, 8.0f, 2.0f};
};

/// Per-agent movement settings. Speeds in m/s, acceleration in m/s^2.
struct NavAgentParams {
  float speed = 3.5f;
  float acceleration = 8.0f;
  float radius = 0.4f;
  float height = 1.8f;
  /// The agent brakes so that it comes to rest this far (along the path)
  /// before its destination; within it the desired velocity is zero.
  float stopping_distance = 0.0f;
};

/// Handle of a crowd agent. A handle of a removed agent never matches again;
/// a default handle is null.
using AgentId = Id<struct AgentTag>;

/// Where `NavWorld::start_update` runs the crowd step.
enum class NavStepping {
  Automatic,  ///< on the worker once the crowd has `NavWorld::kWorkerMinAgents` agents, else inline
  Inline,     ///< always on the calling thread
  Worker,     ///< always on the worker, however small the crowd
};

/// An agent whose object is moved by something else (its rigid body): right
/// after the crowd step it is dragged to where the object is, as
/// `NavWorld::set_position` does.
struct NavDrag {
  AgentId id;
  glm::vec3 position{0.0f};
};

/// A hit of `NavWorld::raycast` along the mesh surface.
struct NavRayHit {
  bool hit = false;      ///< a mesh border was met before the end point
  glm::vec3 point{0.0f}; ///< where the ray stopped (the end point when not hit)
};

/// The navmesh and its crowd. Owns every Detour object; not copyable.
///
/// A big crowd's step can run on one worker thread owned by the world, so it
/// overlaps whatever the caller does next (the next frame's physics). Every
/// other call first waits for that step to end, so callers see exactly what
/// the inline step would have left; the step reads and writes only this
/// world. All calls come from one thread.
///
/// Destinations that move every frame (pursuit) are cheap: a small move of
/// the destination slides the end of the agent's current corridor along the
/// mesh; only a jump, or a blocked slide after `kReplanInterval`, asks Detour
/// for a new path. An unreachable destination gives a partial path to the
/// nearest reachable point, where the agent stops.
class NavWorld {
public:
  NavWorld();
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  /// Builds the navmesh from a triangle soup (world metres; triangles wound
  /// counter-clockwise seen from their front, so floors face up). Replaces any
  /// previous mesh; live agents are placed on the new one. On failure one log
  /// line is written and the world has no mesh (agents then stand still).
  bool build(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
             const NavBuildSettings& settings = {});
  bool has_mesh() const;
  /// Puts back a mesh from the bytes `tile_data` gave (a baked navmesh), as
  /// `build` would have made it from the same geometry and settings. False,
  /// with no mesh and no log line, when they are not a sound tile (every
  /// index Detour follows is checked first); `why` then says what is wrong.
  bool load(const std::vector<uint8_t>& tile, const NavBuildSettings& settings = {}, std::string* why = nullptr);
  /// The mesh as one packed Detour tile, for baking; empty without a mesh.
  std::vector<uint8_t> tile_data() const;
  /// Drops the mesh; agents keep their handles and positions and stand still.
  void clear_mesh();
  int polygon_count() const;
  /// The mesh's polygon outlines as pairs of end points (world metres), for the developer overlay.
  std::vector<glm::vec3> polygon_edges() const;

  /// Adds an agent at `position` (snapped to the mesh when one is near).
  /// Always returns a live handle; without a mesh, or when the crowd is full,
  /// the agent does nothing.
  AgentId add_agent(glm::vec3 position, const NavAgentParams& params = {});
  void remove_agent(AgentId id);
  bool is_valid(AgentId id) const;

  /// Asks the agent to walk to `point` (projected onto the mesh). False when
  /// there is no mesh, no mesh near the point or the agent is off the mesh.
  bool set_destination(AgentId id, glm::vec3 point);
  /// Forgets the destination; the agent slows down and stands.
  void reset_path(AgentId id);
  /// A destination was accepted (a path exists, possibly partial or still being searched).
  bool has_path(AgentId id) const;
  /// The full path is still being searched (the agent already walks toward it).
  bool path_pending(AgentId id) const;
  /// The path ends at the nearest reachable point, not at the destination.
  bool is_partial(AgentId id) const;
  /// The destination as projected onto the mesh (the point given when off-mesh).
  glm::vec3 destination(AgentId id) const;

  /// m/s the agent wants to move at this step (path steering and avoidance);
  /// zero within the stopping distance and without a path.
  glm::vec3 desired_velocity(AgentId id) const;
  /// m/s the crowd actually moved the agent with in the last step.
  glm::vec3 velocity(AgentId id) const;
  /// Simulated position, on the mesh.
  glm::vec3 position(AgentId id) const;
  /// The next corner of the path, the point the agent steers toward now.
  glm::vec3 next_position(AgentId id) const;
  /// Metres left along the path to the destination; infinity without a path.
  float remaining_distance(AgentId id) const;
  /// `remaining_distance(id) <= metres`, without measuring the path when the
  /// straight line to its end is already longer (pursuers far from their target).
  bool remaining_within(AgentId id, float metres) const;
  float stopping_distance(AgentId id) const;
  void set_stopping_distance(AgentId id, float metres);
  const NavAgentParams& params(AgentId id) const;
  void set_params(AgentId id, const NavAgentParams& params);

  /// Teleports the agent to the mesh point nearest `position`; the path to the
  /// destination is searched again. False when no mesh is near.
  bool warp(AgentId id, glm::vec3 position);
  /// Drags the agent after an object moved by something else (root motion):
  /// the move slides along the mesh from the current position, keeping the
  /// path; a move the slide cannot follow (a teleport) becomes a `warp`.
  void set_position(AgentId id, glm::vec3 position);

  /// Where the player is. Agents farther than `kFullAvoidanceRange` from it
  /// steer round each other with fewer velocity samples and are steered only
  /// every other step, keeping their velocity in between (nobody watches
  /// them closely); without a focus every agent gets the full treatment.
  void set_focus(std::optional<glm::vec3> point);
  /// Steps the crowd by `dt` seconds, here and now.
  void update(float dt);
  /// Steps the crowd by `dt` seconds, then drags each of `drags` in order.
  /// With the worker (see `set_stepping`) it returns at once and the step
  /// finishes there; the next call of any other kind waits for it.
  void start_update(float dt, const std::vector<NavDrag>& drags);
  /// Waits for a crowd step still running on the worker.
  void finish_step() const;
  void set_stepping(NavStepping stepping);
  NavStepping stepping() const { return stepping_; }
  /// Crowd steps handed to the worker so far.
  uint64_t steps_on_worker() const { return steps_on_worker_; }

  /// The mesh point nearest `point` within the query box, if any.
  std::optional<glm::vec3> closest_point_on_mesh(glm::vec3 point) const;
  /// Walks a straight line over the mesh surface from `from` toward `to`.
  NavRayHit raycast(glm::vec3 from, glm::vec3 to) const;
  /// Corner points of the shortest path (possibly partial); empty when none.
  std::vector<glm::vec3> find_path(glm::vec3 from, glm::vec3 to) const;

  static constexpr float kNoDistance = std::numeric_limits<float>::infinity();
  /// Seconds between full path searches for a destination that keeps moving
  /// where the corridor cannot simply be slid after it.
  static constexpr float kReplanInterval = 0.5f;
  /// Metres a destination may jump before a new path is searched at once.
  static constexpr float kReplanJump = 4.0f;
  /// Metres from the focus within which agents avoid each other at full quality.
  static constexpr float kFullAvoidanceRange = 30.0f;
  /// Agents from which the automatic stepping hands the crowd step to the
  /// worker: a smaller crowd's step is so short that waking the worker and
  /// waiting for it costs about what the overlap saves.
  static constexpr int kWorkerMinAgents = 8;

private:
  struct Detour;
  struct Slot;

  bool adopt(unsigned char* data, int data_size, const NavBuildSettings& settings, bool quiet = false);
  Slot* slot(AgentId id);
  const Slot* slot(AgentId id) const;
  // The step and what it calls use these, never the public calls, which wait for the step.
  void step(float dt, const std::vector<NavDrag>& drags);
  void crowd_step(float dt);
  bool has_path(const Slot& s) const;
  float remaining_distance(const Slot& s) const;
  bool remaining_within(const Slot& s, float metres) const;
  bool warp(Slot& s, glm::vec3 position);
  void drag(Slot& s, glm::vec3 position);
  std::optional<glm::vec3> nearest_on_mesh(glm::vec3 point) const;
  void place_in_crowd(Slot& s);
  void request_path(Slot& s);
  void follow_destination(Slot& s);
  void apply_speed_limit(Slot& s);
  void apply_avoidance_quality(Slot& s);
  void coast(Slot& s, float dt);
  float measure_remaining(const Slot& s) const;
  float remaining_floor(const Slot& s) const;
  float arrival_distance(const Slot& s) const;

  std::unique_ptr<Detour> dt_;
  NavBuildSettings settings_;
  SlotPool<AgentId, Slot> slots_;
  std::optional<glm::vec3> focus_;
  uint64_t steps_ = 0;
  NavStepping stepping_ = NavStepping::Automatic;
  std::vector<NavDrag> drags_;  // of the step on the worker
  std::fenv_t float_modes_{};   // the caller's, for the step on the worker
  mutable bool stepping_on_worker_ = false;
  uint64_t steps_on_worker_ = 0;
  // Last, so it stops before anything its step touches goes.
  std::unique_ptr<WorkerThread> worker_;
};

}  // namespace sky
