// Actions: the web line, the web shot, and the grab that pulls a body or flies the hero to a wall.
#include "player/actions.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/kit/roaming_character.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "player/actions_detail.h"

namespace sky {

using namespace actions_detail;

// ------------------------------------------------------------ web line

Sequence Actions::UpdateRope(Ref<Transform> PointZero, Vec3 PointOne) {
  while (!FinishUpdateRope) {
    debug_log("Update: ");
    if (Transform* from = PointZero.get()) set_line_point(0, from->position());
    set_line_point(1, PointOne);
    co_await end_of_frame();
  }
}

bool Actions::line_between(Transform* from, Transform* to) {
  if (!from || !to) {
    FinishUpdateRope = true;
    return false;
  }
  set_line_point(0, from->position());
  set_line_point(1, to->position());
  return true;
}

Sequence Actions::UpdateRope(Ref<Transform> PointZero, Ref<Transform> PointOne) {
  while (!FinishUpdateRope) {
    debug_log("Updating Rope");
    if (!line_between(PointZero.get(), PointOne.get())) co_return;
    co_await next_frame();
  }
}

// The web line of one shot. It follows what the latest hit of its run set
// (a body or a point) and stops with the line, or when a newer shot took over.
Sequence Actions::ShotLine(uint32_t run) {
  while (!FinishUpdateRope && run == grab_run_) {
    if (!shot_to_body_) {
      debug_log("Update: ");
      if (Transform* from = ShootPoint.get()) set_line_point(0, from->position());
      set_line_point(1, shot_point_);
      co_await end_of_frame();
      continue;
    }
    debug_log("Updating Rope");
    if (!line_between(ShootPoint.get(), shot_body_.get())) co_return;
    co_await next_frame();
  }
}

void Actions::aim_shot_line(const RaycastHit& hit) {
  Rigidbody* body = hit.rigidbody.get();
  shot_to_body_ = body != nullptr;
  shot_body_ = body ? Ref<Transform>(&body->transform()) : Ref<Transform>();
  shot_point_ = hit.point;
}

void Actions::set_line_point(int index, const Vec3& p) {
  if (GameObject* line = WebLine.get())
    if (auto* lr = line->get_component<LineRenderer>()) lr->SetPosition(index, p);
}

void Actions::show_web_line(bool on) {
  if (GameObject* line = WebLine.get()) line->set_active(on);
}

// ------------------------------------------------------------ grab

bool Actions::grab_plays_past(float normalized_time) {
  Animator* a = m_Animator.get();
  if (!a || AllActions.size() <= size_t(kWebShotRow)) return false;
  const Action& row = AllActions[kWebShotRow];
  const Animator::StateInfo state = a->GetCurrentAnimatorStateInfo(row.layer);
  return state.IsName(row.AnimationName) && state.normalizedTime > normalized_time;
}

// The web is aimed with the camera but leaves the hero's hand: whatever
// stands between the hero and the aimed point is what it sticks to. A camera
// pressed against a roof or a wall would otherwise aim at a point the hero
// cannot reach (the underside of the street) and the flight would end there.
std::optional<RaycastHit> Actions::shoot_web() {
  Transform& player = transform();
  PhysicsSystem& physics = PhysicsSystem::of(world());
  const Rigidbody* own = get_component<Rigidbody>();
  Vec3 origin = player.position() + player.up() * 1.6f;
  Vec3 aim = player.forward();
  if (Camera* cam = Camera::main(world())) {
    origin = cam->transform().position();
    aim = cam->transform().forward();
  }
  auto hit = physics.raycast(origin, aim, kShotRange, ShootLayer, QueryTriggers::Collide, own);
  if (!hit) return hit;
  const Vec3 chest = player.position() + player.up() * kChestHeight;
  const Vec3 to = hit->point - chest;
  const float length = glm::length(to);
  if (length > kWebSlack)
    if (auto nearer = physics.raycast(chest, to / length, length - kWebSlack, ShootLayer, QueryTriggers::Collide, own))
      return nearer;
  return hit;
}

Sequence Actions::Grab() {
  const uint32_t run = ++grab_run_;
  const uint32_t cancels = cancels_;
  ++live_grabs_;
  bool Docked = false;
  bool gotHit = false;
  Vec3 orgPos{0}, dstPos{0};
  Quat orgRot{1, 0, 0, 0}, dstRot{1, 0, 0, 0};
  float t = 0;
  Ref<Rigidbody> pulled;  // the body being pulled, when the last hit was one
  bool pulled_was_kinematic = false;
  bool shot_seen = false;  // the web-shot animation has been playing
  bool line_started = false;  // this run's web line is drawn
  const double started = time().time();

  Transform& player = transform();
  if (Camera* cam = Camera::main(world())) face_yaw(cam->transform().forward());
  apply(kGrabStart);

  // Overtaken by a newer shot or a cancel: the newer run owns the buttons
  // and the line; only a body this run holds goes back to physics.
  auto overtaken = [&] {
    if (run == grab_run_ && cancels == cancels_) return false;
    if (Rigidbody* body = pulled.get()) body->isKinematic = pulled_was_kinematic;
    --live_grabs_;
    return true;
  };

  // Aiming: every pass past the shot time shoots again; the last hit before
  // the dock time decides what flies where.
  while (!Docked) {
    if (overtaken()) co_return;
    if (!ShootPoint) ShootPoint = &player;
    set_line_point(0, ShootPoint->position());
    const bool shooting = grab_plays_past(-1);
    shot_seen = shot_seen || shooting;
    if (!shooting && (shot_seen || time().time() - started > kShotPatience)) {
      // The animation was cut short (a hit reaction, a jump): a shot that
      // landed flies now, one that never went ends like a miss.
      if (gotHit) {
        Docked = true;
        break;
      }
      apply(kMissed);
      --live_grabs_;
      co_return;
    }
    if (gotHit && grab_plays_past(kDockTime)) Docked = true;
    if (grab_plays_past(kShotTime)) {
      if (auto hit = shoot_web()) {
        debug_log("got hit");
        show_web_line(true);
        // One line per shot: a later hit only moves its end. The line is
        // started again only if something stopped it in between (the body
        // it ran to died, a swing ended).
        const bool line_stopped = FinishUpdateRope;
        FinishUpdateRope = false;
        aim_shot_line(*hit);
        if (!line_started || line_stopped) start_sequence(ShotLine(run));
        line_started = true;
        // A later hit replaces the target; the one it replaces must not stay
        // frozen in place (a body) or stuck kinematic (the player).
        Rigidbody* body = hit->rigidbody.get();
        if (Rigidbody* before = pulled.get(); before && before != body) before->isKinematic = pulled_was_kinematic;
        if (Rigidbody* own = get_component<Rigidbody>(); own && Mover.get() == &player && gotHit && body)
          own->isKinematic = false;
        if (body) {
          if (pulled.get() != body) pulled_was_kinematic = body->isKinematic;
          body->isKinematic = true;
          pulled = body;
          Mover = &hit->collider->transform();
          orgPos = Mover->position();
          dstPos = player.position() + player.forward() * kPullDistance;
        } else {
          if (auto* own = get_component<Rigidbody>()) own->isKinematic = true;
          pulled.reset();
          Mover = &player;
          orgPos = player.position();
          dstPos = hit->point;
          orgRot = player.rotation();
          dstRot = surface_rotation(player, hit->normal);
        }
        gotHit = true;
      } else {
        // The miss is shown and the run ends: a run left waiting for a hit
        // would wake with the next shot's animation and start a second flight.
        apply(kMissed);
        if (!gotHit) {
          --live_grabs_;
          co_return;
        }
      }
    }
    co_await end_of_frame();
  }

  // Flying to a surface leaves any crawl under way behind: one crawl at a time.
  if (Mover.get() == &player) ++crawl_run_;

  // Flight: about one second whatever the distance.
  t = 0;
  bool lost = false;
  while (t < 1) {
    if (overtaken()) co_return;
    Transform* mover = Mover.get();
    if (!mover) {  // the pulled body died in flight
      lost = true;
      break;
    }
    t += time().delta_time();
    const float k = std::clamp(t, 0.0f, 1.0f);
    mover->set_position(orgPos + (dstPos - orgPos) * k);
    if (mover == &player) mover->set_rotation(glm::slerp(orgRot, dstRot, k));
    co_await next_frame();
  }

  --live_grabs_;
  show_web_line(false);
  FinishUpdateRope = true;
  Transform* mover = Mover.get();
  if (lost || mover != &player) {
    if (Rigidbody* body = pulled.get()) {
      body->isKinematic = false;
      if (auto* roamer = body->get_component<RoamingCharacter>()) roamer->StartRagdoll();
    }
    apply(kPulled);
  } else {
    start_sequence(Crawling());
    if (Animator* a = m_Animator.get()) a->Play("Crawl", 1, 0);
  }
  co_await end_of_frame();
}

}  // namespace sky
