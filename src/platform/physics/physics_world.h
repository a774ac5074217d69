#pragma once
// The physics server: a Bullet world behind opaque body and joint ids.
// The engine's collider and rigid-body components drive it; nothing here
// knows about scene objects. Units: metres, seconds, kilograms, radians.
//
// Trigger rules:
// - a pair is reported while a trigger and another body overlap in the
//   narrow phase and at least one of them moves (kinematic, dynamic, or a
//   static body flagged `moves`); static-vs-static pairs never report;
// - `step` diffs the overlaps with the previous step: Enter on the first
//   step of an overlap, Stay on each later step, Exit on the first step
//   without it;
// - when a body is destroyed or disabled its overlaps end silently (no
//   Exit): its owner is gone or switched off, and the engine re-checks
//   handles before delivering anything anyway.
//
// Layer collision matrix: two layers marked as ignoring each other never
// pair up, so their bodies pass through each other and their triggers get
// no notices. Queries are not touched by it; their own masks choose layers.
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.h"

namespace sky {

class PhysicsWorld {
public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// World gravity (m/s^2); (0, -9.81, 0) by default.
  void set_gravity(glm::vec3 g);
  glm::vec3 gravity() const;

  /// Advances exactly one fixed step of `dt` seconds (the engine uses 0.02),
  /// then computes this step's trigger events.
  void step(float dt);

  /// Hands out the trigger events buffered since the last call, in step
  /// order, and clears the buffer.
  std::vector<TriggerEvent> take_events();

  // --- bodies ---------------------------------------------------------

  /// Creates a body in the world. A desc without shapes gives an invalid id,
  /// and so does one with an infinite or NaN number (logged once); poses and
  /// shapes set later with such numbers are ignored the same way.
  /// Triangle meshes cannot be simulated: a dynamic body with one is made
  /// kinematic (logged once).
  BodyId create_body(const BodyDesc& desc);
  /// Removes the body and every joint attached to it. No trigger Exit.
  void destroy_body(BodyId id);
  bool is_valid(BodyId id) const;
  size_t body_count() const;

  /// Switchable at run time; velocities survive a switch to dynamic.
  void set_kind(BodyId id, BodyKind kind);
  BodyKind kind(BodyId id) const;
  void set_mass(BodyId id, float kg);
  float mass(BodyId id) const;
  void set_use_gravity(BodyId id, bool on);
  bool use_gravity(BodyId id) const;
  void set_trigger(BodyId id, bool on);
  bool is_trigger(BodyId id) const;
  void set_moves(BodyId id, bool on);
  void set_layer(BodyId id, uint32_t layer);  ///< 0..31; others are refused (logged)
  uint32_t layer(BodyId id) const;
  void set_user(BodyId id, uint64_t user);
  uint64_t user(BodyId id) const;             ///< 0 for an invalid id
  void set_friction(BodyId id, float friction);
  void set_damping(BodyId id, float linear, float angular);

  /// A disabled body stays alive but leaves the world: no contacts, no
  /// queries, its trigger overlaps end silently. Enabling puts it back.
  void set_enabled(BodyId id, bool on);
  bool enabled(BodyId id) const;

  /// Replaces shape `index` (a crouching capsule shrinks this way). The
  /// object's origin stays put and velocities are kept.
  void set_shape(BodyId id, size_t index, const Shape& shape);
  /// Shape `index` as last set; nullptr when out of range or invalid.
  const Shape* shape(BodyId id, size_t index) const;
  size_t shape_count(BodyId id) const;

  /// Pose of the owning object's origin.
  glm::vec3 position(BodyId id) const;
  glm::quat rotation(BodyId id) const;
  /// Both of the above at once (one transform product instead of two).
  void pose(BodyId id, glm::vec3& position, glm::quat& rotation) const;
  /// Teleport: puts the body there with no sweep and, for kinematic
  /// bodies, no push on what it lands in.
  void set_pose(BodyId id, glm::vec3 position, glm::quat rotation);
  void set_position(BodyId id, glm::vec3 position);
  void set_rotation(BodyId id, glm::quat rotation);
  /// Kinematic bodies only: the target for the next step; the body takes
  /// the velocity that reaches it and pushes dynamic bodies on its way.
  void move_kinematic(BodyId id, glm::vec3 position, glm::quat rotation);

  /// Velocity of the centre of mass (m/s) and angular velocity (rad/s).
  /// Setting them is ignored for non-dynamic bodies.
  glm::vec3 linear_velocity(BodyId id) const;
  void set_linear_velocity(BodyId id, glm::vec3 v);
  glm::vec3 angular_velocity(BodyId id) const;
  void set_angular_velocity(BodyId id, glm::vec3 w);
  /// Through the centre of mass; dynamic bodies only. See ForceMode.
  void add_force(BodyId id, glm::vec3 f, ForceMode mode = ForceMode::Force);

  /// Per world axis: true locks rotation about that axis / motion along it.
  void set_freeze_rotation(BodyId id, glm::bvec3 frozen);
  void set_freeze_position(BodyId id, glm::bvec3 frozen);

  /// World bounds of all the body's shapes.
  Aabb aabb(BodyId id) const;

  // --- layer collision matrix ----------------------------------------

  /// Whether bodies on layers `a` and `b` (0..31, either order) touch:
  /// contacts and trigger notices. All pairs do by default. A change takes
  /// effect at the next step for bodies already in the world, an overlap
  /// it ends closing with Exit. Layers outside 0..31 are refused (logged once).
  void set_layer_collision(int a, int b, bool collide);
  /// False only for a pair marked as ignoring; true for layers out of range.
  bool layers_collide(int a, int b) const;

  // --- queries --------------------------------------------------------
  // `mask` selects layers; triggers count only with `hit_triggers`;
  // `ignore` skips one body. Distances are clamped to 100 km, so
  // "unlimited" is +inf. A ray leaves the shape it starts in without a hit,
  // but a sphere cast that starts overlapping a capsule reports it at
  // distance 0: a character casting from inside itself passes itself as
  // `ignore`.

  /// Closest hit of the ray origin + dir * t, t in [0, max_dist]; `dir`
  /// need not be unit. Nothing for a zero direction.
  std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 dir, float max_dist, uint32_t mask = kAllLayers,
                                bool hit_triggers = false, BodyId ignore = {}) const;
  /// Closest hit of a sphere of `radius` swept from origin along dir.
  std::optional<RayHit> spherecast(glm::vec3 origin, float radius, glm::vec3 dir, float max_dist,
                                   uint32_t mask = kAllLayers, bool hit_triggers = false,
                                   BodyId ignore = {}) const;
  /// Every body whose shapes touch the sphere, each once, in a stable order.
  std::vector<BodyId> overlap_sphere(glm::vec3 center, float radius, uint32_t mask = kAllLayers,
                                     bool hit_triggers = false) const;

  // --- joints ---------------------------------------------------------

  /// Locks b to a in their current relative pose. An invalid `b` fixes a to
  /// the world. The two bodies stop colliding with each other.
  JointId add_fixed_joint(BodyId a, BodyId b);
  /// Ties a and b together at the world point `pivot`, free to turn every
  /// way about it (a rope link, a shoulder). An invalid `b` pins a to the world there.
  JointId add_point_joint(BodyId a, BodyId b, glm::vec3 pivot);
  /// As a point joint, but the bend away from the world direction `axis`
  /// is held within `swing` radians and the twist about it within `twist`
  /// (a neck, a shoulder). Zero or non-finite values are refused.
  JointId add_cone_joint(BodyId a, BodyId b, glm::vec3 pivot, glm::vec3 axis, float swing, float twist);
  /// As a point joint, but turning only about the world direction `axis`
  /// through `pivot` (a door, a knee). A zero or non-finite axis is refused.
  JointId add_hinge_joint(BodyId a, BodyId b, glm::vec3 pivot, glm::vec3 axis);
  void remove_joint(JointId id);
  bool is_valid(JointId id) const;

private:
  template <class Make> JointId add_joint(BodyId a, BodyId b, Make&& make);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
