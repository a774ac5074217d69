#include "platform/physics/capsule_box_contact.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <new>

namespace sky {

namespace {

// A piece whose quadratic term is this small against the segment's squared
// length runs along the face (direction within 1e-5 of it): its distance is
// flat to float precision, and its middle is taken.
constexpr btScalar kFlat = btScalar(1e10);

// Core segment this close to the box's core: sunk in by nearly the capsule's
// radius plus the box's margin, where the direction out is not the closest
// points' but the shortest way out, which Bullet's penetration search finds.
constexpr btScalar kDeep = btScalar(0.01);

btScalar outside2(const btVector3& p, const btVector3& half) {
  btScalar sum = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar over = btFabs(p[i]) - half[i];
    if (over > 0) sum += over * over;
  }
  return sum;
}

btVector3 clamp_to(const btVector3& p, const btVector3& half) {
  return btVector3(btClamped(p.x(), -half.x(), half.x()), btClamped(p.y(), -half.y(), half.y()),
                   btClamped(p.z(), -half.z(), half.z()));
}

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                      const btCollisionObjectWrapper* body1, bool swapped, btCollisionAlgorithmCreateFunc* bullet)
      : btActivatingCollisionAlgorithm(ci, body0, body1),
        shared_(ci.m_manifold),
        manifold_(ci.m_manifold),
        swapped_(swapped),
        bullet_create_(bullet) {}

  ~CapsuleBoxAlgorithm() override {
    drop(free_);
    drop_exact();
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    const btCollisionObjectWrapper* cap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* box = swapped_ ? body0 : body1;
    if (turns(*cap->getCollisionObject())) {
      // Exactly what the pair did without us: Bullet's algorithm in the
      // pair's own order on its own manifold.
      drop_exact();
      if (!free_) free_ = make_bullet(shared_, body0, body1);
      free_->processCollision(body0, body1, info, out);
      return;
    }
    drop(free_);
    if (!manifold_) {
      // Capsule as A and box as B, as Bullet's sphere-box pair does; the
      // result maps it onto the pair's order.
      manifold_ = m_dispatcher->getNewManifold(cap->getCollisionObject(), box->getCollisionObject());
      own_ = true;
    }
    out->setPersistentManifold(manifold_);
    // A manifold handed in by a compound shape may hold the two the other way round.
    const bool box_first = manifold_->getBody0() == box->getCollisionObject();

    const auto* capsule = static_cast<const btCapsuleShape*>(cap->getCollisionShape());
    const auto* cube = static_cast<const btBoxShape*>(box->getCollisionShape());
    const btTransform& box_pose = box->getWorldTransform();
    const btTransform rel = box_pose.inverseTimes(cap->getWorldTransform());
    btVector3 tip(0, 0, 0);
    tip[capsule->getUpAxis()] = capsule->getHalfHeight();
    const btVector3 a = rel(-tip);
    const btVector3 b = rel(tip);
    // The core box: Bullet's box is it grown by the margin, edges rounded.
    const btVector3& core = cube->getHalfExtentsWithoutMargin();
    const btScalar margin = cube->getMargin();
    const btScalar radius = capsule->getRadius();

    btScalar t = 0;
    btVector3 on_box;
    const btScalar d2 = segment_box_closest(a, b, core, t, on_box);
    const btScalar reach =
        radius + margin + manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold;
    if (d2 < kDeep * kDeep) {
      if (!deep_) deep_ = box_first ? make_bullet(manifold_, box, cap) : make_bullet(manifold_, cap, box);
      if (box_first)
        deep_->processCollision(box, cap, info, out);
      else
        deep_->processCollision(cap, box, info, out);
    } else if (d2 < reach * reach) {
      const btScalar d = btSqrt(d2);
      const btVector3 n = (a + (b - a) * t - on_box) / d;  // from the box to the capsule
      const btVector3 normal = box_pose.getBasis() * n;
      const btVector3 on_surface = box_pose(on_box + n * margin);
      const btScalar depth = d - margin - radius;
      // The point and normal go on the manifold's second body.
      if (box_first)
        out->addContactPoint(-normal, on_surface + normal * depth, depth);
      else
        out->addContactPoint(normal, on_surface, depth);
    }
    if (own_) out->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // continuous collision is not used by the discrete world
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (free_) free_->getAllContactManifolds(manifolds);
    if (manifold_ && own_) manifolds.push_back(manifold_);
  }

private:
  // A body that can turn and stands on a capsule's round end (a ragdoll's
  // leg) is balanced on a point: with exact contacts a symmetric figure can
  // stay up where it should topple, which the small scatter of Bullet's
  // iterative answer makes it do. Such bodies keep Bullet's contacts; the
  // exact ones serve capsules that cannot turn (characters) and those that
  // are moved by code (hit capsules).
  static bool turns(const btCollisionObject& object) {
    const btRigidBody* body = btRigidBody::upcast(&object);
    return body && body->getInvMass() != 0 && !body->getAngularFactor().isZero();
  }

  btCollisionAlgorithm* make_bullet(btPersistentManifold* manifold, const btCollisionObjectWrapper* first,
                                    const btCollisionObjectWrapper* second) {
    btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
    ci.m_manifold = manifold;
    return bullet_create_->CreateCollisionAlgorithm(ci, first, second);
  }

  void drop(btCollisionAlgorithm*& algorithm) {
    if (!algorithm) return;
    algorithm->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(algorithm);
    algorithm = nullptr;
  }

  // Leaves the exact contacts: the deep-case algorithm borrows our manifold, so it goes first.
  void drop_exact() {
    drop(deep_);
    if (own_) m_dispatcher->releaseManifold(manifold_);
    own_ = false;
    manifold_ = shared_;
  }

  btPersistentManifold* shared_;    // handed in by a compound shape's pair, else null
  btPersistentManifold* manifold_;  // the exact contacts' (ours when own_)
  bool own_ = false;
  bool swapped_;
  btCollisionAlgorithmCreateFunc* bullet_create_;
  btCollisionAlgorithm* deep_ = nullptr;  // Bullet's, on manifold_, for a core segment inside the box
  btCollisionAlgorithm* free_ = nullptr;  // Bullet's, on its own manifold, for capsules that turn
};

// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

}  // namespace

btScalar segment_box_closest(const btVector3& a, const btVector3& b, const btVector3& half, btScalar& t,
                             btVector3& on_box) {
  const btVector3 d = b - a;
  // Where the segment crosses a face plane, in order, between its ends.
  btScalar cuts[8];
  int n = 0;
  cuts[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (btScalar plane : {-half[i], half[i]}) {
      const btScalar c = (plane - a[i]) / d[i];
      if (c > 0 && c < 1) {
        int k = n++;
        for (; k > 1 && cuts[k - 1] > c; --k) cuts[k] = cuts[k - 1];
        cuts[k] = c;
      }
    }
  }
  cuts[n++] = 1;

  const btScalar length2 = d.length2();
  btScalar best = BT_LARGE_FLOAT;
  btScalar best_t = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = cuts[k], t1 = cuts[k + 1];
    const btScalar mid = (t0 + t1) * btScalar(0.5);
    // On this piece every coordinate stays on one side of its slab: the
    // squared distance is the sum over the outside ones of (e_i + t d_i)^2.
    btScalar quad = 0, lin = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = a[i] + mid * d[i];
      btScalar e;
      if (x > half[i])
        e = a[i] - half[i];
      else if (x < -half[i])
        e = a[i] + half[i];
      else
        continue;
      quad += d[i] * d[i];
      lin += d[i] * e;
    }
    const btScalar at = quad * kFlat <= length2 ? mid : btClamped(-lin / quad, t0, t1);
    const btScalar f = outside2(a + d * at, half);
    if (f < best) {
      best = f;
      best_t = at;
    }
  }
  t = best_t;
  on_box = clamp_to(a + d * best_t, half);
  return best;
}

CapsuleBoxContacts::CapsuleBoxContacts(btCollisionConfiguration& config) {
  capsule_box_.bullet = config.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  box_capsule_.bullet = capsule_box_.bullet;
  box_capsule_.m_swapped = true;
}

void CapsuleBoxContacts::register_with(btCollisionDispatcher& dispatcher) {
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsule_box_);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &box_capsule_);
}

btCollisionAlgorithm* CapsuleBoxContacts::Create::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                          const btCollisionObjectWrapper* body0,
                                                                          const btCollisionObjectWrapper* body1) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
  return new (mem) CapsuleBoxAlgorithm(ci, body0, body1, m_swapped, bullet);
}

}  // namespace sky
