#pragma once
// Contacts between a capsule and a box, worked out exactly instead of by
// Bullet's general convex-convex search (GJK), which is most of what every
// character standing on the floor or leaning on a building costs per step.
#include <btBulletCollisionCommon.h>

namespace sky {

// The closest points of the segment a + t (b - a), t in [0, 1], and the box
// |x_i| <= half_i, both in the box's own frame. Returns the squared distance
// (0 when they meet) and sets `t` and the box point. Along the segment the
// squared distance is a convex quadratic between the places where the segment
// crosses a face plane, so each piece is minimised in closed form. Where the
// distance is the same over a stretch (a segment along a face), `t` is that
// stretch's middle.
btScalar segment_box_closest(const btVector3& a, const btVector3& b, const btVector3& half, btScalar& t,
                             btVector3& on_box);

// Registers the capsule-box contact algorithm for both orders of the pair.
// A capsule's radius is all margin; a box keeps its margin inside its size,
// which rounds its edges by the margin. Both are taken as Bullet takes them,
// so contacts match Bullet's own to its precision. Bullet's own algorithm for
// the pair answers instead, on the same contact manifold, where the capsule's
// core segment comes within a centimetre of the box's core (sunk in by nearly
// its radius, so no closest point stands out), and for capsules of dynamic
// bodies that can turn (ragdoll limbs, rope links; see the source).
//
// Must outlive the dispatcher it is registered with.
class CapsuleBoxContacts {
public:
  // `config` supplies Bullet's own capsule-box algorithm.
  explicit CapsuleBoxContacts(btCollisionConfiguration& config);
  void register_with(btCollisionDispatcher& dispatcher);

  struct Create : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* bullet = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

private:
  Create capsule_box_;
  Create box_capsule_;
};

}  // namespace sky
