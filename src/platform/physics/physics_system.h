#pragma once
// The engine side of physics: one PhysicsWorld kept in step with the scene's
// colliders, rigid bodies and joints, the queries game code calls, and the
// trigger notices delivered to behaviours after each step.
//
// Bodies are made lazily: components only register themselves; before each
// step (and before any query or Rigidbody call) the system regroups what
// changed, applies settings, and teleports bodies whose transforms game code
// moved. After the step dynamic poses are written back to the transforms.
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/world.h"
#include "platform/physics/physics_world.h"

namespace sky {

class Collider;
class Rigidbody;
class Joint;

/// Whether trigger colliders count in a query (they do unless told otherwise).
enum class QueryTriggers : uint8_t { Collide, Ignore };

/// Every layer but "Ignore Raycast" (2): the default of the queries.
inline constexpr LayerMask kDefaultRaycastLayers{~(1u << 2)};
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Closest hit of a ray or sphere cast. Handles read empty once the things die.
struct RaycastHit {
  Vec3 point{0, 0, 0};   ///< world contact point (m)
  Vec3 normal{0, 0, 0};  ///< unit surface normal facing the caster
  float distance = 0;    ///< along the cast (m); for a sphere, how far its centre travelled
  Ref<Collider> collider;       ///< for a compound body, its first collider
  Ref<Rigidbody> rigidbody;     ///< empty for static colliders
  Ref<GameObject> gameObject;   ///< the collider's object
};

class PhysicsSystem : public System {
public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;
  static PhysicsSystem& of(World& w) { return w.system<PhysicsSystem>(); }

  /// One fixed step: sync, step, write dynamic poses back, deliver triggers.
  void physics_step(float dt) override;
  /// Takes the build list's layer collision matrix (it may have been read again).
  void scene_loaded() override;

  /// World gravity, m/s^2; (0, -9.81, 0) by default.
  Vec3 gravity() const { return physics_.gravity(); }
  void set_gravity(const Vec3& g) { physics_.set_gravity(g); }

  // --- queries (the scene is synced first) ------------------------------
  /// `ignore`: a body the cast starts inside (a character casting from itself).
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance = kInfinity,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide,
                                    const Rigidbody* ignore = nullptr);
  std::optional<RaycastHit> spherecast(const Vec3& origin, float radius, const Vec3& direction,
                                       float max_distance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide,
                                       const Rigidbody* ignore = nullptr);
  /// Colliders touching the sphere, one per body (a compound body's first),
  /// in a stable order. Valid for this frame only.
  std::vector<Collider*> overlap_sphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                                        QueryTriggers triggers = QueryTriggers::Collide);

  /// The underlying world, for tests and benchmarks.
  PhysicsWorld& physics() { return physics_; }
  /// Body of a collider (its rigid body's when attached) or of a rigid body,
  /// after a sync; invalid when it has none.
  BodyId body_of(const Collider& c);
  BodyId body_of(const Rigidbody& r);

  /// Brings every body up to date with its components and transforms.
  void sync();

  // Registration by the components themselves (OnEnable / OnDisable).
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& r);
  void remove(Rigidbody& r);
  void add(Joint& j);
  void remove(Joint& j);
  /// Syncs what one Rigidbody call needs and returns its body.
  BodyId prepare(const Rigidbody& r);

private:
  struct Settings {
    BodyKind kind = BodyKind::Static;
    float mass = 1, drag = 0, angular_drag = 0.05f;
    bool gravity = true;
    glm::bvec3 freeze_rotation{false}, freeze_position{false};
    bool operator==(const Settings&) const = default;
  };
  struct Part {
    Ref<Collider> collider;
    Shape local;           // the collider's own unscaled shape, to notice edits
    Shape placed;          // as given to the body
    uint64_t version = 0;  // transform chain version when placed
    bool trigger = false;
  };
  struct Entry {
    BodyId body;
    Ref<Rigidbody> rigidbody;  // set when the body is a rigid body's
    Ref<GameObject> object;    // whose pose the body has
    std::vector<Part> parts;   // shapes in body order
    Settings applied;
    int layer = 0;
    uint64_t pose_version = 0;
    // A collider of its own (no rigid body) that sits under one: a trigger
    // riding on a body. Found by a walk up the hierarchy with a type test per
    // component, so kept: only a regroup (a body came or went) or a move in
    // the hierarchy (which changes the pose version) can change it.
    bool rides = false;
  };
  struct JointEntry {
    JointId joint;
    BodyId a, b;
  };

  static uint64_t key(const Object& o) { return (uint64_t(o.handle_index()) << 32) | o.handle_generation(); }
  void regroup();
  void create_body(uint64_t k, Entry& e);
  void sync_entry(Entry& e);
  void sync_joints();
  bool triggers_changed() const;
  Settings settings_of(const Entry& e) const;
  static bool rides_on_body(const Entry& e);
  Shape placed_shape(const Entry& e, const Collider& c) const;
  Entry* entry_of_user(uint64_t user);
  Collider* first_collider(uint64_t user);
  std::optional<RaycastHit> to_hit(const std::optional<RayHit>& h);
  BodyId ignore_id(const Rigidbody* r);
  void deliver(TriggerEventKind kind, Collider& self, Collider& other);
  void apply_layer_collisions();

  World& world_;
  PhysicsWorld physics_;
  std::vector<Ref<Collider>> colliders_;   // registration order
  std::vector<Ref<Rigidbody>> rigidbodies_;
  std::vector<Ref<Joint>> joint_components_;
  std::map<uint64_t, Entry> entries_;      // by the owner's handle (rigid body or collider)
  // The same entries for lookups: every Rigidbody call and every query hit
  // finds its entry, and the ordered map keeps the body order for stepping.
  std::unordered_map<uint64_t, Entry*> index_;
  // The same entries in the map's order, as a list: the syncs and the
  // write-back after a step walk every entry, twice or more a frame.
  std::vector<Entry*> in_order_;
  Entry* find_entry(uint64_t k) const;
  std::map<uint64_t, JointEntry> joints_;  // by the joint component's handle
  bool dirty_ = false;                     // registrations changed since the last regroup
  // When the last full sync ran (frame, step): queries sync at most once per
  // frame and per physics step, so N characters casting each frame cost O(N), not O(N^2).
  int64_t synced_frame_ = -1;
  uint64_t synced_step_ = 0;
  uint64_t steps_ = 0;
  void sync_for_query();
};

}  // namespace sky
