#include "platform/physics/box_ray.h"

#include <cmath>
#include <utility>

namespace sky {

namespace {

// Closeness (in box units, scaled by the box's size) under which two faces'
// entry points, a face plane and a parallel ray, or a hit and the segment's
// end count as touching: there Bullet's iterative cast may pick either side.
constexpr btScalar kTouch = btScalar(1e-4);
// Entry fractions this close count as the same (an edge or corner hit).
constexpr btScalar kTie = btScalar(1e-5);
// Entries at a smaller cosine to the face normal count as glancing.
constexpr btScalar kGlancing = btScalar(1e-3);

}  // namespace

BoxRay ray_box(const btVector3& from, const btVector3& to, const btVector3& half, const btTransform& pose,
               btScalar& fraction, btVector3& normal) {
  const btTransform inv = pose.inverse();
  const btVector3 a = inv(from);
  const btVector3 d = inv(to) - a;
  const btScalar touch = kTouch * btMax(btScalar(1), half.length());

  bool inside = true;
  for (int i = 0; i < 3; ++i)
    if (btFabs(a[i]) > half[i] + touch) inside = false;
  if (inside) return BoxRay::Undecided;

  btScalar enter = 0, leave = 1, second = -1;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    const btScalar gap = btFabs(a[i]) - half[i];
    if (d[i] == 0) {
      // Parallel to this pair of faces.
      if (btFabs(gap) <= touch) return BoxRay::Undecided;
      if (gap > 0) return BoxRay::Miss;
      continue;
    }
    btScalar t1 = (-half[i] - a[i]) / d[i];
    btScalar t2 = (half[i] - a[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      second = btMax(second, enter);
      enter = t1;
      axis = i;
    } else {
      second = btMax(second, t1);
    }
    leave = btMin(leave, t2);
  }
  const btScalar length = d.length();
  const btScalar slack = touch / btMax(length, SIMD_EPSILON);
  if (enter > leave + slack) return BoxRay::Miss;
  if (axis < 0) return BoxRay::Undecided;  // only when starting inside, kept for safety
  if (enter > leave - slack) return BoxRay::Undecided;  // grazes an edge
  if (enter > btScalar(1) - slack) return BoxRay::Undecided;  // ends on the box
  if (enter - second <= btMax(slack, kTie)) return BoxRay::Undecided;  // edge or corner
  // A glancing entry: Bullet's cast creeps up on the face in many small steps.
  if (btFabs(d[axis]) < kGlancing * length) return BoxRay::Undecided;

  btVector3 local(0, 0, 0);
  local[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
  fraction = enter;
  normal = pose.getBasis() * local;
  return BoxRay::Hit;
}

void ray_test_body(const btTransform& from, const btTransform& to, const btCollisionObject* body,
                   btCollisionWorld::RayResultCallback& cb) {
  const btCollisionShape* shape = body->getCollisionShape();
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto* box = static_cast<const btBoxShape*>(shape);
    btScalar fraction = 0;
    btVector3 normal;
    switch (ray_box(from.getOrigin(), to.getOrigin(), box->getHalfExtentsWithMargin(), body->getWorldTransform(),
                    fraction, normal)) {
      case BoxRay::Miss: return;
      case BoxRay::Hit:
        if (fraction < cb.m_closestHitFraction) {
          btCollisionWorld::LocalRayResult result(body, nullptr, normal, fraction);
          cb.addSingleResult(result, true);
        }
        return;
      case BoxRay::Undecided: break;
    }
  }
  btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(body), const_cast<btCollisionShape*>(shape),
                                  body->getWorldTransform(), cb);
}

}  // namespace sky
