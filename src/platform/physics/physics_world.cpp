#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/base/log.h"
#include "platform/physics/box_ray.h"
#include "platform/physics/capsule_box_contact.h"

namespace sky {

Shape Shape::capsule(float radius, float height, glm::vec3 center) {
  Shape s;
  s.kind = ShapeKind::Capsule;
  s.radius = radius;
  s.height = height;
  s.center = center;
  return s;
}

Shape Shape::box(glm::vec3 size, glm::vec3 center) {
  Shape s;
  s.kind = ShapeKind::Box;
  s.size = size;
  s.center = center;
  return s;
}

Shape Shape::sphere(float radius, glm::vec3 center) {
  Shape s;
  s.kind = ShapeKind::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}

Shape Shape::triangle_mesh(std::shared_ptr<const TriangleMesh> mesh) {
  Shape s;
  s.kind = ShapeKind::Mesh;
  s.mesh = std::move(mesh);
  return s;
}

namespace {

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

btVector3 bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
btQuaternion bt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::vec3 to_glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt_pose(glm::vec3 p, glm::quat q) { return btTransform(bt(glm::normalize(q)), bt(p)); }

// One infinite or NaN number (a size of 1e39 read from a file) poisons the
// broadphase tree: other bodies then stop finding their pairs and fall
// through the floor. Such input never reaches Bullet.
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w) && glm::length(q) > 0.0f; }
bool finite_pose(glm::vec3 p, glm::quat q) { return finite(p) && finite(q); }
bool finite(const Shape& sh) {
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
void set_angular_factor(btRigidBody& b, glm::bvec3 frozen) {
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

}  // namespace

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

  Impl() {
    pair_filter.w = this;
    capsule_box.register_with(dispatcher);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pair_filter);
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Static level geometry never moves on its own; its teleports refresh
    // its bounds explicitly (and moving bodies' pushed poses before anything
    // reads the broadphase, see defer_bounds), so the step only updates
    // active bodies.
    world->setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    // Constraints, then bodies, then the world (members after this body).
    for (JointSlot& j : joints.all()) {
      if (j.in_world) world->removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    for (BodySlot& s : bodies.all()) {
      if (s.in_world) world->removeRigidBody(s.body.get());
      s.body.reset();
      s.shapes.clear();
    }
    world.reset();
  }

  void warn_once(uint32_t bit, const std::string& line) {
    if (warned & bit) return;
    warned |= bit;
    debug_log(line);
  }

  BodySlot* get(BodyId id) { return bodies.get(id); }
  const BodySlot* get(BodyId id) const { return bodies.get(id); }
  BodyId id_of(uint32_t index) const { return bodies.id_of(index); }

  static bool has_mesh(const BodySlot& s) {
    return std::any_of(s.desc.shapes.begin(), s.desc.shapes.end(),
                       [](const Shape& sh) { return sh.kind == ShapeKind::Mesh; });
  }

  // A static body that code moves is a kinematic one to Bullet, so that it
  // stays awake and meets static triggers; a mesh cannot be simulated.
  BodyKind effective_kind(const BodySlot& s) {
    BodyKind k = s.desc.kind;
    if (k == BodyKind::Static && s.desc.moves) k = BodyKind::Kinematic;
    if (k == BodyKind::Dynamic && has_mesh(s)) {
      warn_once(1, "physics: a triangle mesh cannot be dynamic; the body is kinematic");
      k = BodyKind::Kinematic;
    }
    return k;
  }

  // --- shapes --------------------------------------------------------

  btCollisionShape* make_shape(BodySlot& s, const Shape& sh) {
    btCollisionShape* out = nullptr;
    switch (sh.kind) {
      case ShapeKind::Capsule: {
        float r = std::max(sh.radius, kMinExtent);
        out = new btCapsuleShape(r, std::max(sh.height - 2.0f * r, 0.0f));
        break;
      }
      case ShapeKind::Box:
        out = new btBoxShape(bt(glm::max(sh.size * 0.5f, glm::vec3(kMinExtent))));
        break;
      case ShapeKind::Sphere:
        out = new btSphereShape(std::max(sh.radius, kMinExtent));
        break;
      case ShapeKind::Mesh: {
        if (!sh.mesh || sh.mesh->indices.size() < 3 || sh.mesh->vertices.empty()) {
          warn_once(2, "physics: an empty triangle mesh is replaced by a tiny sphere");
          out = new btSphereShape(kMinExtent);
          break;
        }
        const TriangleMesh& m = *sh.mesh;
        auto array = std::make_unique<btTriangleIndexVertexArray>(
            int(m.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
            int(3 * sizeof(uint32_t)), int(m.vertices.size()),
            reinterpret_cast<btScalar*>(const_cast<glm::vec3*>(m.vertices.data())), int(sizeof(glm::vec3)));
        out = new btBvhTriangleMeshShape(array.get(), true);
        s.mesh_arrays.push_back(std::move(array));
        s.meshes.push_back(sh.mesh);
        break;
      }
    }
    s.shapes.emplace_back(out);
    return out;
  }

  // Rebuilds the Bullet shapes from desc.shapes and returns the root.
  btCollisionShape* build_shapes(BodySlot& s) {
    s.shapes.clear();
    s.mesh_arrays.clear();
    s.meshes.clear();
    if (s.desc.shapes.size() == 1) {
      const Shape& sh = s.desc.shapes[0];
      s.to_body = bt_pose(sh.center, sh.rotation);
      s.from_body = s.to_body.inverse();
      return make_shape(s, sh);
    }
    s.to_body = btTransform::getIdentity();
    s.from_body = btTransform::getIdentity();
    auto compound = std::make_unique<btCompoundShape>(true, int(s.desc.shapes.size()));
    for (const Shape& sh : s.desc.shapes) compound->addChildShape(bt_pose(sh.center, sh.rotation), make_shape(s, sh));
    btCollisionShape* root = compound.get();
    s.shapes.push_back(std::move(compound));
    return root;
  }

  // --- world membership ----------------------------------------------

  void groups(const BodySlot& s, int& group, int& mask) const {
    if (s.desc.is_trigger) {
      group = kGroupTrigger;
      mask = s.effective == BodyKind::Static ? (kGroupKinematic | kGroupDynamic | kGroupTrigger) : kGroupAll;
      return;
    }
    switch (s.effective) {
      case BodyKind::Static: group = kGroupStatic; mask = kGroupDynamic | kGroupTrigger; break;
      case BodyKind::Kinematic: group = kGroupKinematic; mask = kGroupDynamic | kGroupTrigger; break;
      case BodyKind::Dynamic: group = kGroupDynamic; mask = kGroupAll; break;
    }
  }

  // Sets mass, flags, gravity and activation for the body's kind. Bullet
  // wants this done while the body is out of the world.
  void apply_kind(BodySlot& s) {
    btRigidBody& b = *s.body;
    BodyKind was = s.effective;
    s.effective = effective_kind(s);
    int flags = b.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.desc.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (s.effective == BodyKind::Dynamic) {
      float m = std::max(s.desc.mass, 0.001f);
      btVector3 inertia(0, 0, 0);
      b.getCollisionShape()->calculateLocalInertia(m, inertia);
      b.setMassProps(m, inertia);
    } else {
      b.setMassProps(0.0f, btVector3(0, 0, 0));
      flags |= s.effective == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                               : btCollisionObject::CF_KINEMATIC_OBJECT;
      if (was == BodyKind::Dynamic || s.effective == BodyKind::Static) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
      }
      // No made-up velocity from wherever the body was before.
      b.setInterpolationWorldTransform(b.getWorldTransform());
    }
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();

    bool gravity = s.effective == BodyKind::Dynamic && s.desc.use_gravity;
    if (gravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(world->getGravity());
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    b.setLinearFactor(btVector3(!s.freeze_position.x, !s.freeze_position.y, !s.freeze_position.z));
    set_angular_factor(b, s.freeze_rotation);

    if (s.effective == BodyKind::Kinematic) {
      b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      b.forceActivationState(ACTIVE_TAG);
      b.setDeactivationTime(0.0f);
    }
  }

  void add_to_world(BodySlot& s) {
    if (s.in_world || !s.enabled) return;
    // A new proxy looks for its pairs among the others' bounds.
    flush_bounds();
    int group = 0, mask = 0;
    groups(s, group, mask);
    world->addRigidBody(s.body.get(), group, mask);
    s.in_world = true;
    count_in_layer(s, s.desc.layer, +1);
    if (s.effective == BodyKind::Static) s.static_leaf = static_tree.insert(world_bounds(s), s.body.get());
  }

  void remove_from_world(BodySlot& s) {
    if (!s.in_world) return;
    // Also brings this body's own bounds up to date, so nothing pending is
    // left for a body out of the world (it has no proxy to update).
    flush_bounds();
    if (s.static_leaf) static_tree.remove(s.static_leaf);
    s.static_leaf = nullptr;
    world->removeRigidBody(s.body.get());
    s.in_world = false;
    count_in_layer(s, s.desc.layer, -1);
  }

  static void count(std::array<uint32_t, kLayerCount>& counts, uint32_t& layers, uint32_t layer, int change) {
    uint32_t& n = counts[layer];
    n = uint32_t(int64_t(n) + change);
    if (n)
      layers |= layer_bit(layer);
    else
      layers &= ~layer_bit(layer);
  }
  void count_in_layer(const BodySlot& s, uint32_t layer, int change) {
    count(in_world_by_layer, occupied_layers, layer, change);
    if (s.effective == BodyKind::Static) return;
    count(moving_by_layer, moving_layers, layer, change);
    if (!s.desc.is_trigger) count(moving_solid_by_layer, moving_solid_layers, layer, change);
  }

  // The bounds the broadphase holds for the body (its shape's, widened by the contact margin).
  static btDbvtVolume world_bounds(const BodySlot& s) {
    const btBroadphaseProxy* proxy = s.body->getBroadphaseHandle();
    return btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
  }

  // Bullet's own world ray test (the same closest-hit rule; boxes answered
  // analytically, see ray_test_body), walking only the static tree.
  void ray_test_static(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const {
    if (!static_tree.m_root) return;
    struct Leaves : btDbvt::ICollide {
      btTransform from, to;
      btCollisionWorld::RayResultCallback* cb;
      void Process(const btDbvtNode* leaf) override {
        if (cb->m_closestHitFraction == 0.0f) return;
        auto* o = static_cast<btCollisionObject*>(leaf->data);
        if (cb->needsCollision(o->getBroadphaseHandle())) ray_test_body(from, to, o, *cb);
      }
    } leaves;
    leaves.from = btTransform(btQuaternion::getIdentity(), from);
    leaves.to = btTransform(btQuaternion::getIdentity(), to);
    leaves.cb = &cb;
    const btVector3 dir = (to - from).normalized();
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
      signs[i] = inverse[i] < 0.0f;
    }
    const btVector3 zero(0, 0, 0);
    static_tree.rayTestInternal(static_tree.m_root, from, to, inverse, signs, dir.dot(to - from), zero, zero, ray_stack,
                                leaves);
  }

  // After Bullet recomputed a body's bounds (a teleport).
  void refresh_bounds(BodySlot& s) {
    world->updateSingleAabb(s.body.get());
    if (s.static_leaf) {
      btDbvtVolume v = world_bounds(s);
      static_tree.update(s.static_leaf, v);
    }
  }

  // A pose pushed into Bullet moves the body at once; its broadphase bounds
  // follow once, right before anything reads the broadphase (the step, a
  // cast or overlap test through it, pair work, a body coming or going).
  // Setting bounds also collides the moved leaf against both broadphase
  // trees, and a character's pose is pushed again and again between two steps
  // (every turn followed by a read of its position). Static bodies are set at
  // once: the ground rays walk their tree without asking the broadphase.
  void defer_bounds(BodySlot& s, uint32_t index) {
    if (s.static_leaf) {
      refresh_bounds(s);
      return;
    }
    if (s.bounds_pending) return;
    s.bounds_pending = true;
    pending_bounds.push_back(index);
  }

  // In the order the bodies moved. Before a step (`for_step`) only sleeping
  // bodies are left to do: Bullet's step sets the bounds of every awake body
  // itself (at the pose it starts from and the one it predicts), and a body
  // pushed to a new pose is woken or kinematic, so in a crowd of walking
  // characters nothing is left.
  void flush_bounds(bool for_step = false) {
    for (uint32_t index : pending_bounds) {
      BodySlot& s = bodies[index];
      s.bounds_pending = false;
      if (bodies.alive(index) && s.in_world && !(for_step && s.body->isActive())) refresh_bounds(s);
    }
    pending_bounds.clear();
  }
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

  bool pair_allowed(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) const {
    if (!(p0.m_collisionFilterGroup & p1.m_collisionFilterMask) || !(p1.m_collisionFilterGroup & p0.m_collisionFilterMask))
      return false;
    int i0 = static_cast<const btCollisionObject*>(p0.m_clientObject)->getUserIndex();
    int i1 = static_cast<const btCollisionObject*>(p1.m_clientObject)->getUserIndex();
    if (i0 < 0 || i1 < 0) return true;
    return layers_collide(bodies[size_t(i0)].desc.layer, bodies[size_t(i1)].desc.layer);
  }

  // The broadphase looks for pairs only when a body comes in or leaves its
  // bounds, so after a layer change its pair cache is put right by hand:
  // first every pair the filter now refuses goes (a trigger overlap among
  // them ends with Exit at the next step), its bodies woken so that one
  // resting on the other falls...
  void drop_refused_pairs() {
    struct Drop : btOverlapCallback {
      const Impl* w = nullptr;
      bool processOverlap(btBroadphasePair& p) override {
        if (w->pair_allowed(*p.m_pProxy0, *p.m_pProxy1)) return false;
        for (btBroadphaseProxy* proxy : {p.m_pProxy0, p.m_pProxy1})
          static_cast<btCollisionObject*>(proxy->m_clientObject)->activate();
        return true;
      }
    } drop;
    drop.w = this;
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
  }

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
  void sync_joint(JointSlot& j) {
    const BodySlot* a = get(j.a);
    const BodySlot* b = j.b ? get(j.b) : nullptr;
    bool want = a && a->in_world && (!j.b || (b && b->in_world));
    if (want == j.in_world) return;
    if (want) {
      world->addConstraint(j.constraint.get(), true);
    } else {
      world->removeConstraint(j.constraint.get());
    }
    j.in_world = want;
  }

  void sync_joints(BodySlot& s) {
    for (uint32_t ji : s.joints) sync_joint(joints[ji]);
  }

  void drop_joint(uint32_t index) {
    JointSlot& j = joints[index];
    if (j.in_world) world->removeConstraint(j.constraint.get());
    j.in_world = false;
    j.constraint.reset();
    for (BodyId end : {j.a, j.b}) {
      if (BodySlot* s = get(end)) std::erase(s->joints, index);
    }
    joints.remove(joints.id_of(index));
  }

  // --- triggers --------------------------------------------------------

  void forget_overlaps(BodyId id) {
    std::erase_if(overlaps, [&](const OverlapPair& p) { return p.trigger == id || p.other == id; });
  }

  void collect_trigger_events() {
    std::vector<OverlapPair> now;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int ia = m->getBody0()->getUserIndex();
      int ib = m->getBody1()->getUserIndex();
      if (ia < 0 || ib < 0) continue;
      const BodySlot& sa = bodies[ia];
      const BodySlot& sb = bodies[ib];
      if (!sa.desc.is_trigger && !sb.desc.is_trigger) continue;
      if (sa.effective == BodyKind::Static && sb.effective == BodyKind::Static) continue;
      if (!layers_collide(sa.desc.layer, sb.desc.layer)) continue;
      bool touching = false;
      for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0.0f;
      if (!touching) continue;
      bool a_is_trigger_side = sa.desc.is_trigger && (!sb.desc.is_trigger || ia < ib);
      BodyId a = id_of(uint32_t(ia)), b = id_of(uint32_t(ib));
      now.push_back(a_is_trigger_side ? OverlapPair{a, b} : OverlapPair{b, a});
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    auto emit = [&](TriggerEventKind kind, const OverlapPair& p) {
      events.push_back(TriggerEvent{kind, p.trigger, p.other, get(p.trigger)->desc.user, get(p.other)->desc.user});
    };
    size_t i = 0, j = 0;
    while (i < overlaps.size() || j < now.size()) {
      if (j == now.size() || (i < overlaps.size() && overlaps[i] < now[j])) {
        emit(TriggerEventKind::Exit, overlaps[i++]);
      } else if (i == overlaps.size() || now[j] < overlaps[i]) {
        emit(TriggerEventKind::Enter, now[j++]);
      } else {
        emit(TriggerEventKind::Stay, now[j]);
        ++i;
        ++j;
      }
    }
    overlaps = std::move(now);
  }
};

// --- queries ---------------------------------------------------------------

namespace {

struct QueryFilter {
  const SlotPool<BodyId, BodySlot>* bodies;
  uint32_t mask;
  bool triggers;
  const btCollisionObject* ignore;

  int broadphase_mask() const { return triggers ? kGroupAll : (kGroupAll & ~kGroupTrigger); }

  bool accept(const btBroadphaseProxy* proxy) const {
    if (!(proxy->m_collisionFilterGroup & broadphase_mask())) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == ignore) return false;
    int index = o->getUserIndex();
    if (index < 0) return false;
    const BodySlot& s = (*bodies)[size_t(index)];
    if (s.desc.is_trigger && !triggers) return false;
    return (layer_bit(s.desc.layer) & mask) != 0;
  }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  RayCallback(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestConvexResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe;
  std::vector<int> found;
  OverlapCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0.0f) return 0;
    const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = other->getUserIndex();
    if (index >= 0 && std::find(found.begin(), found.end(), index) == found.end()) found.push_back(index);
    return 0;
  }
};

}  // namespace

// --- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(glm::vec3 g) { impl_->world->setGravity(bt(g)); }
glm::vec3 PhysicsWorld::gravity() const { return to_glm(impl_->world->getGravity()); }

void PhysicsWorld::step(float dt) {
  if (!(dt > 0.0f)) return;
  // maxSubSteps 0: one internal step of exactly dt, no interpolation.
  impl_->flush_bounds(true);
  impl_->world->stepSimulation(dt, 0, dt);
  impl_->collect_trigger_events();
}

std::vector<TriggerEvent> PhysicsWorld::take_events() {
  std::vector<TriggerEvent> out;
  out.swap(impl_->events);
  return out;
}

BodyId PhysicsWorld::create_body(const BodyDesc& desc) {
  Impl& w = *impl_;
  if (desc.shapes.empty()) {
    w.warn_once(4, "physics: a body needs at least one shape");
    return {};
  }
  if (!finite_pose(desc.position, desc.rotation) ||
      !std::all_of(desc.shapes.begin(), desc.shapes.end(), [](const Shape& sh) { return finite(sh); })) {
    w.warn_once(32, kNonFinite);
    return {};
  }
  const BodyId id = w.bodies.add();
  const uint32_t index = id.index;
  BodySlot& s = w.bodies[index];
  s.desc = desc;
  if (s.desc.layer >= kLayerCount) {
    w.warn_once(8, "physics: layer " + std::to_string(desc.layer) + " is out of 0..31; using 0");
    s.desc.layer = 0;
  }
  s.enabled = true;
  s.in_world = false;
  s.freeze_rotation = glm::bvec3(false);
  s.freeze_position = glm::bvec3(false);
  s.joints.clear();
  btCollisionShape* root = w.build_shapes(s);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, root);
  info.m_friction = desc.friction;
  info.m_linearDamping = desc.linear_damping;
  info.m_angularDamping = desc.angular_damping;
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserIndex(int(index));
  btTransform pose = bt_pose(desc.position, desc.rotation) * s.to_body;
  s.body->setWorldTransform(pose);
  s.body->setInterpolationWorldTransform(pose);
  s.effective = BodyKind::Static;
  w.apply_kind(s);
  w.add_to_world(s);
  return id;
}

void PhysicsWorld::destroy_body(BodyId id) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s) return;
  while (!s->joints.empty()) w.drop_joint(s->joints.back());
  w.forget_overlaps(id);
  w.remove_from_world(*s);
  s->body.reset();
  s->shapes.clear();
  s->mesh_arrays.clear();
  s->meshes.clear();
  s->desc = BodyDesc{};
  w.bodies.remove(id);
}

bool PhysicsWorld::is_valid(BodyId id) const { return impl_->get(id) != nullptr; }
size_t PhysicsWorld::body_count() const { return impl_->bodies.live_count(); }

void PhysicsWorld::set_kind(BodyId id, BodyKind kind) { impl_->rebuild_with(id, &BodyDesc::kind, kind); }

BodyKind PhysicsWorld::kind(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.kind : BodyKind::Static;
}

void PhysicsWorld::set_mass(BodyId id, float kg) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  s->desc.mass = kg;
  if (s->effective != BodyKind::Dynamic) return;
  float m = std::max(kg, 0.001f);
  btVector3 inertia(0, 0, 0);
  s->body->getCollisionShape()->calculateLocalInertia(m, inertia);
  s->body->setMassProps(m, inertia);
  s->body->updateInertiaTensor();
}

float PhysicsWorld::mass(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.mass : 0.0f;
}

void PhysicsWorld::set_use_gravity(BodyId id, bool on) { impl_->rebuild_with(id, &BodyDesc::use_gravity, on); }

bool PhysicsWorld::use_gravity(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s && s->desc.use_gravity;
}

void PhysicsWorld::set_trigger(BodyId id, bool on) { impl_->rebuild_with(id, &BodyDesc::is_trigger, on); }

bool PhysicsWorld::is_trigger(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s && s->desc.is_trigger;
}

void PhysicsWorld::set_moves(BodyId id, bool on) { impl_->rebuild_with(id, &BodyDesc::moves, on); }

void PhysicsWorld::set_layer(BodyId id, uint32_t layer) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  if (layer >= kLayerCount) {
    impl_->warn_once(8, "physics: layer " + std::to_string(layer) + " is out of 0..31; kept " +
                            std::to_string(s->desc.layer));
    return;
  }
  if (s->desc.layer == layer) return;
  const bool same_row = impl_->ignores[s->desc.layer] == impl_->ignores[layer];
  if (s->in_world) {
    impl_->count_in_layer(*s, s->desc.layer, -1);
    impl_->count_in_layer(*s, layer, +1);
  }
  s->desc.layer = layer;  // queries read it from the slot
  if (same_row) return;
  impl_->flush_bounds();
  impl_->drop_refused_pairs();
  impl_->add_allowed_pairs(*s, [](const BodySlot&) { return true; });
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  Impl& w = *impl_;
  const int n = int(kLayerCount);
  if (a < 0 || b < 0 || a >= n || b >= n) {
    w.warn_once(16, "physics: layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                        " names a layer out of 0..31; ignored");
    return;
  }
  const uint32_t la = uint32_t(a), lb = uint32_t(b);
  if (w.layers_collide(la, lb) == collide) return;
  w.flush_bounds();
  if (collide) {
    w.ignores[la] &= ~layer_bit(lb);
    w.ignores[lb] &= ~layer_bit(la);
    for (BodySlot& s : w.bodies.live())
      if (s.desc.layer == la) w.add_allowed_pairs(s, [lb](const BodySlot& o) { return o.desc.layer == lb; });
  } else {
    w.ignores[la] |= layer_bit(lb);
    w.ignores[lb] |= layer_bit(la);
    w.drop_refused_pairs();
  }
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  const int n = int(kLayerCount);
  if (a < 0 || b < 0 || a >= n || b >= n) return true;
  return impl_->layers_collide(uint32_t(a), uint32_t(b));
}

uint32_t PhysicsWorld::layer(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.layer : 0;
}

void PhysicsWorld::set_user(BodyId id, uint64_t user) {
  if (BodySlot* s = impl_->get(id)) s->desc.user = user;
}

uint64_t PhysicsWorld::user(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.user : 0;
}

void PhysicsWorld::set_friction(BodyId id, float friction) {
  if (BodySlot* s = impl_->get(id)) {
    s->desc.friction = friction;
    s->body->setFriction(friction);
  }
}

void PhysicsWorld::set_damping(BodyId id, float linear, float angular) {
  if (BodySlot* s = impl_->get(id)) {
    s->desc.linear_damping = linear;
    s->desc.angular_damping = angular;
    s->body->setDamping(linear, angular);
  }
}

void PhysicsWorld::set_enabled(BodyId id, bool on) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s || s->enabled == on) return;
  s->enabled = on;
  if (on) {
    w.add_to_world(*s);
    if (s->effective == BodyKind::Dynamic) s->body->activate(true);
  } else {
    w.forget_overlaps(id);
    w.remove_from_world(*s);
  }
  w.sync_joints(*s);
}

bool PhysicsWorld::enabled(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s && s->enabled;
}

void PhysicsWorld::set_shape(BodyId id, size_t index, const Shape& shape) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s || index >= s->desc.shapes.size()) return;
  if (!finite(shape)) {
    w.warn_once(32, kNonFinite);
    return;
  }
  btTransform origin = w.object_pose(*s);
  btTransform interpolation = s->body->getInterpolationWorldTransform() * s->to_body.inverse();
  w.rebuild(*s, [&] {
    s->desc.shapes[index] = shape;
    s->body->setCollisionShape(w.build_shapes(*s));
    s->body->setWorldTransform(origin * s->to_body);
    s->body->setInterpolationWorldTransform(interpolation * s->to_body);
  });
  w.sync_joints(*s);
}

const Shape* PhysicsWorld::shape(BodyId id, size_t index) const {
  const BodySlot* s = impl_->get(id);
  return (s && index < s->desc.shapes.size()) ? &s->desc.shapes[index] : nullptr;
}

size_t PhysicsWorld::shape_count(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.shapes.size() : 0;
}

glm::vec3 PhysicsWorld::position(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(impl_->object_pose(*s).getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::rotation(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(impl_->object_pose(*s).getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld::pose(BodyId id, glm::vec3& position, glm::quat& rotation) const {
  const BodySlot* s = impl_->get(id);
  if (!s) {
    position = glm::vec3(0.0f);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const btTransform pose = impl_->object_pose(*s);
  position = to_glm(pose.getOrigin());
  rotation = to_glm(pose.getRotation());
}

void PhysicsWorld::set_pose(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s) return;
  if (!finite_pose(position, rotation)) {
    w.warn_once(32, kNonFinite);
    return;
  }
  btTransform pose = bt_pose(position, rotation) * s->to_body;
  s->body->setWorldTransform(pose);
  s->body->setInterpolationWorldTransform(pose);
  if (s->effective == BodyKind::Dynamic) s->body->activate(true);
  if (s->in_world) w.defer_bounds(*s, id.index);
}

void PhysicsWorld::set_position(BodyId id, glm::vec3 p) { set_pose(id, p, rotation(id)); }
void PhysicsWorld::set_rotation(BodyId id, glm::quat q) { set_pose(id, position(id), q); }

void PhysicsWorld::move_kinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s || s->effective != BodyKind::Kinematic) return;
  if (!finite_pose(position, rotation)) {
    w.warn_once(32, kNonFinite);
    return;
  }
  // Only the target: the step derives the velocity from the last pose.
  s->body->setWorldTransform(bt_pose(position, rotation) * s->to_body);
  if (s->in_world) w.defer_bounds(*s, id.index);
}

glm::vec3 PhysicsWorld::linear_velocity(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::set_linear_velocity(BodyId id, glm::vec3 v) {
  BodySlot* s = impl_->get(id);
  if (!s || s->effective != BodyKind::Dynamic) return;
  s->body->setLinearVelocity(bt(v) * s->body->getLinearFactor());
  s->body->activate(true);
}

glm::vec3 PhysicsWorld::angular_velocity(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(s->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::set_angular_velocity(BodyId id, glm::vec3 w) {
  BodySlot* s = impl_->get(id);
  if (!s || s->effective != BodyKind::Dynamic) return;
  s->body->setAngularVelocity(bt(w) * s->body->getAngularFactor());
  s->body->activate(true);
}

void PhysicsWorld::add_force(BodyId id, glm::vec3 f, ForceMode mode) {
  BodySlot* s = impl_->get(id);
  if (!s || s->effective != BodyKind::Dynamic) return;
  btRigidBody& b = *s->body;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(bt(f)); break;
    case ForceMode::Acceleration: b.applyCentralForce(bt(f) * std::max(s->desc.mass, 0.001f)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(bt(f)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + bt(f) * b.getLinearFactor()); break;
  }
  b.activate(true);
}

void PhysicsWorld::set_freeze_rotation(BodyId id, glm::bvec3 frozen) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  s->freeze_rotation = frozen;
  set_angular_factor(*s->body, frozen);
  s->body->setAngularVelocity(s->body->getAngularVelocity() * s->body->getAngularFactor());
}

void PhysicsWorld::set_freeze_position(BodyId id, glm::bvec3 frozen) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  s->freeze_position = frozen;
  btVector3 factor(!frozen.x, !frozen.y, !frozen.z);
  s->body->setLinearFactor(factor);
  s->body->setLinearVelocity(s->body->getLinearVelocity() * factor);
}

Aabb PhysicsWorld::aabb(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  if (!s) return {};
  btVector3 lo, hi;
  s->body->getAabb(lo, hi);
  return Aabb{to_glm(lo), to_glm(hi)};
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 dir, float max_dist, uint32_t mask,
                                            bool hit_triggers, BodyId ignore) const {
  const Impl& w = *impl_;
  float len = glm::length(dir);
  if (!(len > 0.0f) || !(max_dist > 0.0f) || w.nothing_on(mask)) return std::nullopt;
  float dist = std::min(max_dist, kMaxQueryDistance);
  glm::vec3 to = origin + dir / len * dist;
  const BodySlot* ignored = w.get(ignore);
  QueryFilter filter{&w.bodies, mask, hit_triggers, ignored ? ignored->body.get() : nullptr};
  RayCallback cb(bt(origin), bt(to), filter);
  cb.m_collisionFilterMask = filter.broadphase_mask();
  if (mask & (hit_triggers ? w.moving_layers : w.moving_solid_layers)) {
    w.flush_bounds();
    w.world->rayTest(bt(origin), bt(to), cb);
  } else
    w.ray_test_static(bt(origin), bt(to), cb);
  if (!cb.hasHit()) return std::nullopt;
  int index = cb.m_collisionObject->getUserIndex();
  RayHit hit;
  hit.point = to_glm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * dist;
  hit.body = w.id_of(uint32_t(index));
  hit.user = w.bodies[size_t(index)].desc.user;
  return hit;
}

std::optional<RayHit> PhysicsWorld::spherecast(glm::vec3 origin, float radius, glm::vec3 dir, float max_dist,
                                               uint32_t mask, bool hit_triggers, BodyId ignore) const {
  const Impl& w = *impl_;
  float len = glm::length(dir);
  if (!(len > 0.0f) || !(max_dist > 0.0f) || w.nothing_on(mask)) return std::nullopt;
  float dist = std::min(max_dist, kMaxQueryDistance);
  glm::vec3 to = origin + dir / len * dist;
  const BodySlot* ignored = w.get(ignore);
  QueryFilter filter{&w.bodies, mask, hit_triggers, ignored ? ignored->body.get() : nullptr};
  SweepCallback cb(bt(origin), bt(to), filter);
  cb.m_collisionFilterMask = filter.broadphase_mask();
  btSphereShape sphere(std::max(radius, kMinExtent));
  btTransform from_pose(btQuaternion::getIdentity(), bt(origin));
  btTransform to_pose(btQuaternion::getIdentity(), bt(to));
  w.flush_bounds();
  w.world->convexSweepTest(&sphere, from_pose, to_pose, cb, 0.0f);
  if (!cb.hasHit()) return std::nullopt;
  int index = cb.m_hitCollisionObject->getUserIndex();
  RayHit hit;
  hit.point = to_glm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * dist;
  hit.body = w.id_of(uint32_t(index));
  hit.user = w.bodies[size_t(index)].desc.user;
  return hit;
}

std::vector<BodyId> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, uint32_t mask,
                                                 bool hit_triggers) const {
  const Impl& w = *impl_;
  if (w.nothing_on(mask)) return {};
  btSphereShape sphere(std::max(radius, kMinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  probe.setUserIndex(-1);
  QueryFilter filter{&w.bodies, mask, hit_triggers, nullptr};
  OverlapCallback cb(filter, &probe);
  cb.m_collisionFilterMask = filter.broadphase_mask();
  w.flush_bounds();
  w.world->contactTest(&probe, cb);
  std::vector<BodyId> out;
  out.reserve(cb.found.size());
  for (int index : cb.found) out.push_back(w.id_of(uint32_t(index)));
  return out;
}

namespace {

// Bullet's joints give a little under load by default (a 2 m link stretched
// by a quarter at the bottom of a swing); ropes and ragdolls want them firm.
void stiffen(btTypedConstraint& c) {
  constexpr btScalar kErp = 0.8f;
  if (c.getConstraintType() == POINT2POINT_CONSTRAINT_TYPE) {
    c.setParam(BT_CONSTRAINT_ERP, kErp);
    return;
  }
  if (c.getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE)
    for (int axis = 0; axis < 6; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kErp, axis);
}

}  // namespace

// Every joint kind: both ends checked, the constraint made from the two
// Bullet bodies (b the fixed body for a joint to the world), then recorded.
template <class Make>
JointId PhysicsWorld::add_joint(BodyId a, BodyId b, Make&& make) {
  Impl& w = *impl_;
  BodySlot* sa = w.get(a);
  BodySlot* sb = b ? w.get(b) : nullptr;
  if (!sa || (b && !sb) || sa == sb) return {};
  btRigidBody& ra = *sa->body;
  btRigidBody& rb = sb ? *sb->body : btTypedConstraint::getFixedBody();
  const JointId id = w.joints.add();
  const uint32_t index = id.index;
  JointSlot& j = w.joints[index];
  j.in_world = false;
  j.a = a;
  j.b = sb ? b : BodyId{};
  j.constraint = make(ra, rb, sb != nullptr);
  stiffen(*j.constraint);
  sa->joints.push_back(index);
  if (sb) sb->joints.push_back(index);
  w.sync_joint(j);
  ra.activate(true);
  if (sb) rb.activate(true);
  return id;
}

JointId PhysicsWorld::add_fixed_joint(BodyId a, BodyId b) {
  return add_joint(a, b, [](btRigidBody& ra, btRigidBody& rb, bool) -> std::unique_ptr<btTypedConstraint> {
    // Frames chosen so that the current relative pose is the one held.
    btTransform frame_in_a = ra.getWorldTransform().inverse() * rb.getWorldTransform();
    return std::make_unique<btFixedConstraint>(ra, rb, frame_in_a, btTransform::getIdentity());
  });
}

JointId PhysicsWorld::add_point_joint(BodyId a, BodyId b, glm::vec3 pivot) {
  if (!finite(pivot)) return {};
  return add_joint(a, b, [&](btRigidBody& ra, btRigidBody& rb, bool has_b) -> std::unique_ptr<btTypedConstraint> {
    const btVector3 in_a = ra.getWorldTransform().inverse() * bt(pivot);
    if (!has_b) return std::make_unique<btPoint2PointConstraint>(ra, in_a);
    const btVector3 in_b = rb.getWorldTransform().inverse() * bt(pivot);
    return std::make_unique<btPoint2PointConstraint>(ra, rb, in_a, in_b);
  });
}

JointId PhysicsWorld::add_cone_joint(BodyId a, BodyId b, glm::vec3 pivot, glm::vec3 axis, float swing, float twist) {
  if (!finite(pivot) || !finite(axis) || glm::dot(axis, axis) < 1e-12f || !(swing > 0) || !(twist > 0) ||
      !std::isfinite(swing) || !std::isfinite(twist))
    return {};
  // Bullet twists about the frame's x axis: build a world frame whose x is `axis`.
  const glm::vec3 x = glm::normalize(axis);
  const glm::vec3 helper = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 z = glm::normalize(glm::cross(x, helper));
  const glm::vec3 y = glm::cross(z, x);
  btTransform frame;
  frame.setBasis(btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z));
  frame.setOrigin(bt(pivot));
  // Always the two-body form: Bullet's one-body form reads A's frame as a
  // world frame for the fixed end, which pins a body anywhere but at the origin wrongly.
  return add_joint(a, b, [&](btRigidBody& ra, btRigidBody& rb, bool) -> std::unique_ptr<btTypedConstraint> {
    auto c = std::make_unique<btConeTwistConstraint>(ra, rb, ra.getWorldTransform().inverse() * frame,
                                                     rb.getWorldTransform().inverse() * frame);
    c->setLimit(swing, swing, twist);
    return c;
  });
}

JointId PhysicsWorld::add_hinge_joint(BodyId a, BodyId b, glm::vec3 pivot, glm::vec3 axis) {
  if (!finite(pivot) || !finite(axis) || glm::dot(axis, axis) < 1e-12f) return {};
  const glm::vec3 unit = glm::normalize(axis);
  return add_joint(a, b, [&](btRigidBody& ra, btRigidBody& rb, bool has_b) -> std::unique_ptr<btTypedConstraint> {
    const btTransform& ta = ra.getWorldTransform();
    const btVector3 pivot_a = ta.inverse() * bt(pivot);
    const btVector3 axis_a = ta.getBasis().transpose() * bt(unit);
    if (!has_b) return std::make_unique<btHingeConstraint>(ra, pivot_a, axis_a);
    const btTransform& tb = rb.getWorldTransform();
    const btVector3 pivot_b = tb.inverse() * bt(pivot);
    const btVector3 axis_b = tb.getBasis().transpose() * bt(unit);
    return std::make_unique<btHingeConstraint>(ra, rb, pivot_a, pivot_b, axis_a, axis_b);
  });
}

void PhysicsWorld::remove_joint(JointId id) {
  Impl& w = *impl_;
  JointSlot* j = w.get(id);
  if (!j) return;
  for (BodyId end : {j->a, j->b}) {
    if (BodySlot* s = w.get(end); s && s->effective == BodyKind::Dynamic) s->body->activate(true);
  }
  w.drop_joint(id.index);
}

bool PhysicsWorld::is_valid(JointId id) const { return const_cast<Impl&>(*impl_).get(id) != nullptr; }

}  // namespace sky
