#pragma once
// The physics world's private half, shared by the files that implement it
// (physics_world.cpp: the world, its step and the layer matrix;
// physics_bodies.cpp: bodies, shapes, world membership and deferred bounds;
// physics_queries.cpp: rays, sweeps and overlap tests; physics_triggers.cpp:
// trigger events; physics_joints.cpp: joints). Only these include it: it is
// where Bullet's types meet ours.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/base/log.h"
#include "platform/engine/slot_pool.h"
#include "platform/physics/capsule_box_contact.h"
#include "platform/physics/physics_world.h"

namespace sky {

// Broadphase groups. Bullet filters pairs both ways (group of one against
// mask of the other), so every body is added with an explicit pair.
// Triggers have a group of their own so queries can drop them early.
constexpr int kGroupStatic = 1 << 0;
constexpr int kGroupKinematic = 1 << 1;
constexpr int kGroupDynamic = 1 << 2;
constexpr int kGroupTrigger = 1 << 3;
constexpr int kGroupAll = kGroupStatic | kGroupKinematic | kGroupDynamic | kGroupTrigger;

constexpr float kMaxQueryDistance = 100000.0f;
constexpr float kMinExtent = 0.001f;
constexpr const char* kNonFinite = "physics: a body with an infinite or NaN size or pose is refused";

inline btVector3 bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion bt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::vec3 to_glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform bt_pose(glm::vec3 p, glm::quat q) { return btTransform(bt(glm::normalize(q)), bt(p)); }

// One infinite or NaN number (a size of 1e39 read from a file) poisons the
// broadphase tree: other bodies then stop finding their pairs and fall
// through the floor. Such input never reaches Bullet.
inline bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(glm::quat q) { return finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w) && glm::length(q) > 0.0f; }
inline bool finite_pose(glm::vec3 p, glm::quat q) { return finite(p) && finite(q); }
inline bool finite(const Shape& sh) {
  if (!finite(sh.center) || !finite(sh.rotation) || !std::isfinite(sh.radius) || !std::isfinite(sh.height) ||
      !finite(sh.size))
    return false;
  if (sh.kind == ShapeKind::Mesh && sh.mesh)
    return std::all_of(sh.mesh->vertices.begin(), sh.mesh->vertices.end(), [](glm::vec3 v) { return finite(v); });
  return true;
}

// Rotation locked about the chosen world axes. A body that cannot turn at
// all (every character) keeps an angular velocity of exactly zero, so the
// solver's gyroscopic term for it is exactly zero as well: it is not worked
// out (a small 3x3 solve per body and step), and comes back when any axis is freed.
inline void set_angular_factor(btRigidBody& b, glm::bvec3 frozen) {
  b.setAngularFactor(btVector3(!frozen.x, !frozen.y, !frozen.z));
  const int flags = b.getFlags();
  b.setFlags(glm::all(frozen) ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                              : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
}

struct BodySlot {
  BodyDesc desc;
  BodyKind effective = BodyKind::Static;  // what Bullet simulates (see effective_kind)
  bool enabled = true;
  bool in_world = false;
  glm::bvec3 freeze_rotation{false};
  glm::bvec3 freeze_position{false};
  std::unique_ptr<btRigidBody> body;
  // Owned Bullet shapes: the children first, the compound (when there is
  // one) last, so the compound dies before its children.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> mesh_arrays;
  std::vector<std::shared_ptr<const TriangleMesh>> meshes;  // keeps vertex data alive for Bullet
  // From the object's origin to the Bullet body frame. A single shape puts
  // the body frame at the shape's centre, so a character rotates about its
  // capsule's middle and its centre of mass sits there.
  btTransform to_body = btTransform::getIdentity();
  btTransform from_body = btTransform::getIdentity();  // to_body.inverse(), kept for the pose reads
  std::vector<uint32_t> joints;
  btDbvtNode* static_leaf = nullptr;  // in Impl::static_tree while a static body is in the world
  bool bounds_pending = false;        // moved since its broadphase bounds were last set
};

struct JointSlot {
  bool in_world = false;
  BodyId a, b;  // b empty: fixed to the world
  std::unique_ptr<btTypedConstraint> constraint;
};

struct OverlapPair {
  BodyId trigger, other;
  friend auto operator<=>(const OverlapPair&, const OverlapPair&) = default;
  friend bool operator==(const OverlapPair&, const OverlapPair&) = default;
};

struct PhysicsWorld::Impl {
  // Bullet's own group and mask test, then the layer matrix. Only pairs of
  // bodies come through here: casts and overlap tests walk the tree with
  // their own filters, so the matrix never hides anything from a query.
  struct PairFilter : btOverlapFilterCallback {
    const Impl* w = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return w->pair_allowed(*p0, *p1);
    }
  };

  std::array<uint32_t, kLayerCount> ignores{};  // bit b of row a: layers a and b never pair
  PairFilter pair_filter;  // before the broadphase, which points at it
  btDefaultCollisionConfiguration config;
  CapsuleBoxContacts capsule_box{config};  // before the dispatcher, which points at it
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  SlotPool<BodyId, BodySlot> bodies;
  SlotPool<JointId, JointSlot> joints;

  // Bodies in the world per layer, so that a query whose mask meets none of
  // them (a headroom cast against an empty "Head" layer, every character,
  // every frame) returns without walking the broadphase.
  std::array<uint32_t, kLayerCount> in_world_by_layer{};
  uint32_t occupied_layers = 0;
  // The same for bodies that move (kinematic or dynamic), and a tree of the
  // static ones alone: a ray whose layers hold only level geometry (a
  // character's ground ray) walks that small tree instead of the broadphase
  // with every character in it.
  std::array<uint32_t, kLayerCount> moving_by_layer{};
  uint32_t moving_layers = 0;
  // Moving bodies that are not triggers: a ray that ignores triggers (the
  // ground rays) is not sent through the broadphase for a flying projectile.
  std::array<uint32_t, kLayerCount> moving_solid_by_layer{};
  uint32_t moving_solid_layers = 0;
  btDbvt static_tree;
  mutable btAlignedObjectArray<const btDbvtNode*> ray_stack;
  // Moving bodies whose pose changed since their broadphase bounds were set,
  // in the order they moved (see defer_bounds).
  std::vector<uint32_t> pending_bounds;

  std::vector<OverlapPair> overlaps;  // sorted; the previous step's trigger pairs
  std::vector<TriggerEvent> events;
  uint32_t warned = 0;  // bit per kind of edge error, each reported once

  Impl();
  ~Impl();

  void warn_once(uint32_t bit, const std::string& line);

  BodySlot* get(BodyId id) { return bodies.get(id); }
  const BodySlot* get(BodyId id) const { return bodies.get(id); }
  BodyId id_of(uint32_t index) const { return bodies.id_of(index); }

  static bool has_mesh(const BodySlot& s);

  // A static body that code moves is a kinematic one to Bullet, so that it
  // stays awake and meets static triggers; a mesh cannot be simulated.
  BodyKind effective_kind(const BodySlot& s);

  // --- shapes --------------------------------------------------------

  btCollisionShape* make_shape(BodySlot& s, const Shape& sh);

  // Rebuilds the Bullet shapes from desc.shapes and returns the root.
  btCollisionShape* build_shapes(BodySlot& s);

  // --- world membership ----------------------------------------------

  void groups(const BodySlot& s, int& group, int& mask) const;

  // Sets mass, flags, gravity and activation for the body's kind. Bullet
  // wants this done while the body is out of the world.
  void apply_kind(BodySlot& s);

  void add_to_world(BodySlot& s);
  void remove_from_world(BodySlot& s);

  static void count(std::array<uint32_t, kLayerCount>& counts, uint32_t& layers, uint32_t layer, int change);
  void count_in_layer(const BodySlot& s, uint32_t layer, int change);

  // The bounds the broadphase holds for the body (its shape's, widened by the contact margin).
  static btDbvtVolume world_bounds(const BodySlot& s);

  // Bullet's own world ray test (the same closest-hit rule; boxes answered
  // analytically, see ray_test_body), walking only the static tree.
  void ray_test_static(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;

  // After Bullet recomputed a body's bounds (a teleport).
  void refresh_bounds(BodySlot& s);

  // A pose pushed into Bullet moves the body at once; its broadphase bounds
  // follow once, right before anything reads the broadphase (the step, a
  // cast or overlap test through it, pair work, a body coming or going).
  // Setting bounds also collides the moved leaf against both broadphase
  // trees, and a character's pose is pushed again and again between two steps
  // (every turn followed by a read of its position). Static bodies are set at
  // once: the ground rays walk their tree without asking the broadphase.
  void defer_bounds(BodySlot& s, uint32_t index);

  // In the order the bodies moved. Before a step (`for_step`) only sleeping
  // bodies are left to do: Bullet's step sets the bounds of every awake body
  // itself (at the pose it starts from and the one it predicts), and a body
  // pushed to a new pose is woken or kinematic, so in a crowd of walking
  // characters nothing is left.
  void flush_bounds(bool for_step = false);
  // The queries are const to their callers; bringing bounds up to date changes
  // nothing they can see except the answer being right.
  void flush_bounds() const { const_cast<Impl*>(this)->flush_bounds(); }

  // No body in the world sits on any layer of `mask`: a query cannot hit.
  bool nothing_on(uint32_t mask) const { return (mask & occupied_layers) == 0; }

  // Out of the world, change, back in: the only safe way to change kind,
  // shape or trigger flag of a Bullet body.
  template <class F>
  void rebuild(BodySlot& s, F&& change) {
    remove_from_world(s);
    change();
    apply_kind(s);
    add_to_world(s);
  }

  // A body setting that Bullet only takes on a rebuilt body; joints follow.
  template <class V>
  void rebuild_with(BodyId id, V BodyDesc::*setting, V value) {
    BodySlot* s = get(id);
    if (!s || s->desc.*setting == value) return;
    rebuild(*s, [&] { s->desc.*setting = value; });
    sync_joints(*s);
  }

  btTransform object_pose(const BodySlot& s) const { return s.body->getWorldTransform() * s.from_body; }

  // --- layer collision matrix ----------------------------------------

  bool layers_collide(uint32_t a, uint32_t b) const { return !(ignores[a] & layer_bit(b)); }

  bool pair_allowed(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) const;

  // The broadphase looks for pairs only when a body comes in or leaves its
  // bounds, so after a layer change its pair cache is put right by hand:
  // first every pair the filter now refuses goes (a trigger overlap among
  // them ends with Exit at the next step), its bodies woken so that one
  // resting on the other falls...
  void drop_refused_pairs();

  // ...then pairs of `s` with the bodies chosen by `others` that the filter
  // now allows come in where their broadphase bounds meet, as the broadphase
  // itself would have found them. Both are woken: two resting bodies are
  // not tested against each other.
  template <class Pred>
  void add_allowed_pairs(BodySlot& s, Pred others) {
    if (!s.in_world) return;
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    auto* ps = static_cast<btDbvtProxy*>(s.body->getBroadphaseHandle());
    for (BodySlot& o : bodies.live()) {
      if (&o == &s || !o.in_world || !others(o)) continue;
      auto* po = static_cast<btDbvtProxy*>(o.body->getBroadphaseHandle());
      if (!Intersect(ps->leaf->volume, po->leaf->volume) || !pair_allowed(*ps, *po) || cache->findPair(ps, po)) continue;
      cache->addOverlappingPair(ps, po);
      s.body->activate();
      o.body->activate();
    }
  }

  // --- joints ----------------------------------------------------------

  JointSlot* get(JointId id) { return joints.get(id); }

  // A constraint is in the world only while both its bodies are, or the
  // solver would touch a body that is not being simulated.
  void sync_joint(JointSlot& j);
  void sync_joints(BodySlot& s);

  void drop_joint(uint32_t index);

  // --- triggers --------------------------------------------------------

  void forget_overlaps(BodyId id);
  void collect_trigger_events();
};

}  // namespace sky
