#pragma once

#include <btBulletCollisionCommon.h>

namespace sky {

// Where a segment enters an oriented box, worked out with the slab test in the
// box's own frame. Bullet's general ray test runs an iterative convex cast for
// a box, which is most of what every character's ground ray costs.
enum class BoxRay { Miss, Hit, Undecided };

// `from`/`to` are world points; `half` the box's visible half extents (for a
// btBoxShape: getHalfExtentsWithMargin(), the margin lies inside the size).
// On Hit, `fraction` is along from..to and `normal` the entered face's world
// normal. Undecided: the segment starts inside or touching the box, runs along
// a face plane, meets an edge or corner, or ends on the box; Bullet's answer
// there depends on its iteration, so the caller asks Bullet.
BoxRay ray_box(const btVector3& from, const btVector3& to, const btVector3& half, const btTransform& pose,
               btScalar& fraction, btVector3& normal);

// btCollisionWorld::rayTestSingle for one body with identity-rotation ray
// ends: a lone box is answered by ray_box and reported to `cb` exactly as
// Bullet reports a convex hit (world normal, no shape part, only when closer
// than the callback's closest hit); every other shape, and every Undecided
// case, goes to Bullet's own test.
void ray_test_body(const btTransform& from, const btTransform& to, const btCollisionObject* body,
                   btCollisionWorld::RayResultCallback& cb);

}  // namespace sky
