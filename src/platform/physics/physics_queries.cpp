// Queries: rays, sphere sweeps and overlap tests, filtered by layers and triggers; rays on static
// layers walk the static tree alone.
#include "platform/physics/physics_world_impl.h"

#include "platform/physics/box_ray.h"

namespace sky {

namespace {

// Decides which bodies a query may see, for all three callbacks below. `ignore` is null when no
// body is left out.
struct QueryFilter {
  const SlotPool<BodyId, BodySlot>* bodies;
  uint32_t mask;
  bool triggers;
  const btCollisionObject* ignore;

  // Without triggers their whole group is dropped, which turns them away before any slot is read.
  int broadphase_mask() const { return triggers ? kGroupAll : (kGroupAll & ~kGroupTrigger); }

  bool accept(const btBroadphaseProxy* proxy) const {
    if (!(proxy->m_collisionFilterGroup & broadphase_mask())) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == ignore) return false;
    int index = o->getUserIndex();
    // A negative index belongs to an object without a slot and cannot be looked up.
    if (index < 0) return false;
    const BodySlot& s = (*bodies)[size_t(index)];
    if (s.desc.is_trigger && !triggers) return false;
    return (layer_bit(s.desc.layer) & mask) != 0;
  }
};

// Overriding needsCollision puts the filter in place of Bullet's own group and mask test; the base
// class keeps the closest hit.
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

// Gathers the slot index of each body touched, once, though a body of several shapes or triangles
// can report many contacts.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe;
  std::vector<int> found;
  OverlapCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports contacts that are merely near; a positive distance means a gap.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe can come as either of the two objects.
    const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = other->getUserIndex();
    if (index >= 0 && std::find(found.begin(), found.end(), index) == found.end()) found.push_back(index);
    return 0;
  }
};

}  // namespace

// Finds the closest static hit without going through the broadphase. Each leaf whose box the ray
// meets is filtered and then tested exactly, and the callback keeps the nearest. The ends must
// differ, as the direction is normalized; raycast sees to that.
void PhysicsWorld::Impl::ray_test_static(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const {
  if (!static_tree.m_root) return;
  struct Leaves : btDbvt::ICollide {
    btTransform from, to;
    btCollisionWorld::RayResultCallback* cb;
    void Process(const btDbvtNode* leaf) override {
      // Nothing can be closer than a hit at the very start, so the leaves left are skipped.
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
    // A large number stands in for dividing by zero. Straight down, (0, -1, 0), gives inverses
    // (large, -1, large) and signs (0, 1, 0).
    inverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
    signs[i] = inverse[i] < 0.0f;
  }
  const btVector3 zero(0, 0, 0);
  // The dot product is the ray's length, the limit up to which boxes count.
  static_tree.rayTestInternal(static_tree.m_root, from, to, inverse, signs, dir.dot(to - from), zero, zero, ray_stack,
                              leaves);
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 dir, float max_dist, uint32_t mask,
                                            bool hit_triggers, BodyId ignore) const {
  const Impl& w = *impl_;
  float len = glm::length(dir);
  // Written as negations so that NaN is refused too.
  if (!(len > 0.0f) || !(max_dist > 0.0f) || w.nothing_on(mask)) return std::nullopt;
  float dist = std::min(max_dist, kMaxQueryDistance);
  // `dir` need not be a unit vector: (0, 0, 2) with a distance of 10 ends 10 m away.
  glm::vec3 to = origin + dir / len * dist;
  // An id that is no longer valid leaves nothing out.
  const BodySlot* ignored = w.get(ignore);
  QueryFilter filter{&w.bodies, mask, hit_triggers, ignored ? ignored->body.get() : nullptr};
  RayCallback cb(bt(origin), bt(to), filter);
  cb.m_collisionFilterMask = filter.broadphase_mask();
  // Any moving body on the wanted layers calls for the whole world and for current bounds.
  // Otherwise the static tree alone answers, and pending moves cannot matter. Moving triggers
  // count only when the caller wants triggers.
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
  // A hit at fraction 0.25 of a 40 m ray is 10 m away.
  hit.distance = cb.m_closestHitFraction * dist;
  hit.body = w.id_of(uint32_t(index));
  hit.user = w.bodies[size_t(index)].desc.user;
  return hit;
}

// Works like raycast but always sweeps the whole world, so the bounds are always flushed. The
// distance is how far the sphere's centre travels before touching, not how far away the hit point
// is.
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

// Tests a temporary sphere that never joins the world, so it can live on the stack. Bodies come in
// the order their contacts are found, and the list is empty when nothing touches.
std::vector<BodyId> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, uint32_t mask,
                                                 bool hit_triggers) const {
  const Impl& w = *impl_;
  if (w.nothing_on(mask)) return {};
  btSphereShape sphere(std::max(radius, kMinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  // Marks the probe as having no slot, so neither the filter nor the callback can take it for a
  // body.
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

}  // namespace sky
