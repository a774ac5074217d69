// Actions: the rope swing, tied to what stands up ahead.
#include "player/actions.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_system.h"
#include "player/actions_detail.h"
#include "player/end_point.h"

namespace sky {

using namespace actions_detail;

// ------------------------------------------------------------ swing

// Where the rope hangs from and where the hero starts the arc. The rope is
// tied to solid geometry up and ahead when the cast finds some within reach
// (the hero is pulled along the web to keep the rope's length); in open sky
// it hangs from the usual point. Either way it is raised until the bottom of
// the arc clears the ground under the anchor, lifting the hero with it: a
// rope whose arc dips below the street holds the hero on the street.
void Actions::swing_anchor(Vec3& anchor, Vec3& hero_at) {
  Transform& player = transform();
  hero_at = player.position();
  const Vec3 offset = anchor - hero_at;
  const float reach = glm::length(offset);
  if (reach < 1e-3f) return;
  const Vec3 dir = offset / reach;
  PhysicsSystem& physics = PhysicsSystem::of(world());
  const Rigidbody* own = get_component<Rigidbody>();
  const Vec3 head = hero_at + player.up() * kHeadHeight;
  const float beyond = glm::dot(offset, dir) - glm::dot(head - hero_at, dir);  // from the head to the usual anchor
  if (auto hit = physics.raycast(head, dir, beyond + kAnchorReach, ShootLayer, QueryTriggers::Ignore, own);
      hit && hit->distance > beyond) {
    anchor = hit->point - dir * kAnchorInset;
  }
  if (auto ground = physics.raycast(anchor, {0, -1, 0}, kGroundSearch, ShootLayer, QueryTriggers::Ignore, own)) {
    const float lowest = anchor.y - reach;
    const float needed = ground->point.y + kArcClearance;
    if (lowest < needed) anchor.y += needed - lowest;
  }
  const Vec3 wanted = anchor - offset;
  // The hero moves to his place on the rope only through free air.
  const Vec3 move = wanted - hero_at;
  const float length = glm::length(move);
  if (length < 1e-3f) return;
  const Vec3 centre = hero_at + player.up() * kChestHeight;
  if (physics.spherecast(centre, kHeroRadius, move / length, length, ShootLayer, QueryTriggers::Ignore, own)) {
    anchor = hero_at + offset;
    return;
  }
  hero_at = wanted;
}

Sequence Actions::Swing() {
  const uint32_t cancels = cancels_;
  apply(kSwingStart);
  Transform& player = transform();
  Vec3 at = RefPoint ? RefPoint->position() : player.position();
  Vec3 hero_at = player.position();
  swing_anchor(at, hero_at);
  if (glm::length(hero_at - player.position()) > 1e-4f) {
    player.set_position(hero_at);
    if (auto* own = get_component<Rigidbody>()) own->set_velocity(Vec3{0, 0, 0});
  }
  Ref<GameObject> RopeInst = Rope.name.empty() ? nullptr : world().instantiate(Rope, at, player.rotation());

  show_web_line(true);
  FinishUpdateRope = false;
  Ref<Transform> rope_top;
  Ref<Rigidbody> end_body;
  if (GameObject* rope = RopeInst.get()) {
    if (rope->transform().child_count() > 0) rope_top = rope->transform().child(0);
    if (auto* end = rope->get_component<EndPoint>(); end && end->endPoint)
      end_body = end->endPoint->game_object().get_component<Rigidbody>();
  }
  start_sequence(UpdateRope(ShootPoint ? ShootPoint : Ref<Transform>(&player), rope_top));
  Ref<FixedJoint> fd;
  if (end_body) {
    fd = game_object().add_component<FixedJoint>();
    fd->connectedBody = end_body;
  }

  // 1.4 s on the rope; a cancel (the fall recovery) lets go at once.
  const double started = time().time();
  while (time().time() - started < kSwingSeconds - 1e-6 && cancels == cancels_) co_await next_frame();

  if (cancels == cancels_) {
    apply(kSwingRelease);
    show_web_line(false);
    if (Animator* a = m_Animator.get()) a->Play("Swing Roll And Jump", 1, kRollStart);
    FinishUpdateRope = true;
  }
  if (FixedJoint* joint = fd.get()) world().destroy(*joint);
  co_await next_frame();
  if (GameObject* rope = RopeInst.get()) world().destroy(*rope);
}

}  // namespace sky
