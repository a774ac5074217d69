#include "player/actions.h"

#include <algorithm>
#include <cmath>

#include "combat/health_manager.h"
#include "combat/hit_feedback.h"
#include "combat/reaction_controller.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/input/virtual_inputs.h"
#include "platform/kit/follow_camera.h"
#include "platform/kit/roaming_character.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "player/end_point.h"

namespace sky {

namespace {

constexpr float kStrikeRadius = 2;
constexpr float kShotRange = 3000;
constexpr float kShotTime = 0.4f;     // web-shot animation time at which the web leaves the hand
constexpr float kDockTime = 0.8f;     // ... and at which a shot that hit starts the flight
constexpr float kPullDistance = 2;    // a pulled body lands this far in front of the player
constexpr float kCrawlTurnSpeed = 64;   // degrees per second at full stick
constexpr float kCrawlSpeed = 0.5f;     // metres per second at full stick
constexpr float kSurfaceProbe = 0.3f;   // length of both surface rays
constexpr float kSurfaceLift = 0.1f;    // the rays start this far off the surface
constexpr float kEdgeSlack = 0.01f;
constexpr float kSwingSeconds = 1.4f;
constexpr float kRollStart = 0.3f;
const Vec3 kWalkCameraOffset{0, 2.6f, 0};
constexpr float kShotPatience = 0.5f;   // seconds a shot waits for its animation to start
constexpr float kChestHeight = 1.2f;    // the web leaves the hero about here
constexpr float kHeadHeight = 1.7f;
constexpr float kHeroRadius = 0.3f;
constexpr float kWebSlack = 0.05f;
constexpr float kAnchorReach = 6;       // metres past the usual anchor the rope may be tied
constexpr float kAnchorInset = 0.15f;   // the rope's top sits this far off the surface it is tied to
constexpr float kGroundSearch = 200;
constexpr float kArcClearance = 0.3f;   // the arc's lowest point stays this far above the ground

// Forward along the surface, up out of it: the player lies on a face whose
// normal is `normal`, keeping its right-hand side where it was.
Quat surface_rotation(const Transform& t, const Vec3& normal) {
  Vec3 forward = glm::cross(t.right(), normal);
  // Sideways onto a face, right is along the normal: keep heading instead.
  if (glm::dot(forward, forward) < 1e-8f) forward = t.forward() - glm::dot(t.forward(), normal) * normal;
  if (glm::dot(forward, forward) < 1e-8f) return t.rotation();
  return look_rotation(glm::normalize(forward), normal);
}

float yaw_of(const Vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

FollowCamera* follow_camera_of(World& w, const Transform& player) {
  FollowCamera* any = nullptr;
  for (FollowCamera* cam : w.find_objects_of_type<FollowCamera>()) {
    if (cam->target.get() == &player) return cam;
    if (!any) any = cam;
  }
  return any;
}

}  // namespace

void Actions::Start() {
  m_Animator = get_component<Animator>();
  start_sequence(Dispatch());
}

// ------------------------------------------------------------ dispatcher

Sequence Actions::Dispatch() {
  for (;;) {
    // Started from Start, the first pass and the end of that frame would
    // both see the same press: a press fires its rows once.
    const int64_t frame = time().frame_count();
    if (frame != dispatched_frame_) {
      dispatched_frame_ = frame;
      // A row's sequence may edit nothing of the table, but copy the rows
      // anyway: a sequence started here runs at once.
      const std::vector<Action> rows = AllActions;
      for (const Action& row : rows)
        if (!row.ButtonName.empty() && input().get_button_down(row.ButtonName)) fire(row);
    }
    co_await end_of_frame();
  }
}

void Actions::fire(const Action& row) {
  if (!row.AnimationName.empty())
    if (Animator* a = m_Animator.get()) a->Play(row.AnimationName, row.layer, row.NormalizeTime);
  if (!row.CoroutineName.empty()) start_sequence(row.CoroutineName);
}

// ------------------------------------------------------------ punch and kick

Sequence Actions::Punch() { return strike(false); }
Sequence Actions::kick() { return strike(true); }

Sequence Actions::strike(bool heavy) {
  const Vec3 here = transform().position();
  for (Collider* c : PhysicsSystem::of(world()).overlap_sphere(here, kStrikeRadius, EnemyLayer)) {
    GameObject& struck = c->game_object();
    auto* health = struck.get_component<HealthManager>();
    if (!health || health->Dead) continue;
    debug_log("name: " + struck.name());
    face_yaw(c->transform().position() - here);
    health->OnHit();
    if (health->Dead) {
      hit_feedback::knock_out(world(), struck);
    } else {
      hit_feedback::hit(world(), struck, heavy);
    }
    if (auto* reactions = struck.get_component<ReactionController>()) reactions->React();
    break;
  }
  co_await next_frame();
}

void Actions::face_yaw(const Vec3& direction) {
  const Vec3 flat{direction.x, 0, direction.z};
  if (glm::dot(flat, flat) < 1e-10f) return;  // straight above or below: no heading to take
  Vec3 euler = transform().euler_angles();
  euler.y = yaw_of(flat);
  transform().set_euler_angles(euler);
}

// ------------------------------------------------------------ web line

Sequence Actions::UpdateRope(Ref<Transform> PointZero, Vec3 PointOne) {
  while (!FinishUpdateRope) {
    debug_log("Update: ");
    if (Transform* from = PointZero.get()) set_line_point(0, from->position());
    set_line_point(1, PointOne);
    co_await end_of_frame();
  }
}

Sequence Actions::UpdateRope(Ref<Transform> PointZero, Ref<Transform> PointOne) {
  while (!FinishUpdateRope) {
    debug_log("Updating Rope");
    Transform* from = PointZero.get();
    Transform* to = PointOne.get();
    if (!from || !to) {
      FinishUpdateRope = true;
      co_return;
    }
    set_line_point(0, from->position());
    set_line_point(1, to->position());
    co_await next_frame();
  }
}

void Actions::set_line_point(int index, const Vec3& p) {
  if (GameObject* line = WebLine.get())
    if (auto* lr = line->get_component<LineRenderer>()) lr->SetPosition(index, p);
}

void Actions::show_web_line(bool on) {
  if (GameObject* line = WebLine.get()) line->set_active(on);
}

// ------------------------------------------------------------ buttons and message

void Actions::apply(const ButtonRow& row) {
  auto set = [](Ref<GameObject>& button, Show show) {
    if (GameObject* g = button.get(); g && show != Show::Keep) g->set_active(show == Show::On);
  };
  set(Drop, row.drop);
  set(Jump, row.jump);
  set(Dock, row.dock);
  set(Grb, row.grb);
  set(Swingbtn, row.swing);
  if (row.message) set_message(row.message);
}

void Actions::set_message(const std::string& text) {
  if (Text* label = Grxb.get()) label->text = text;
  message_time_ = time().time();
  invoke("OnGrxb", kMessageSeconds);
}

void Actions::OnGrxb() {
  // Every message schedules this call; only the one 2 s after the newest clears.
  if (message_time_ < 0 || time().time() - message_time_ < kMessageSeconds - 1e-4) return;
  if (Text* label = Grxb.get()) label->text.clear();
}

namespace {
using S = Actions::Show;
// The moments at which the moves change the on-screen buttons:
//                                   Drop    Jump    Dock    Grb      Swingbtn  Grxb
constexpr Actions::ButtonRow kGrabStart{S::Off, S::Off, S::Off, S::Off, S::Off, " In Range "};
constexpr Actions::ButtonRow kMissed{S::Off, S::On, S::On, S::On, S::On, "Not In Range"};
constexpr Actions::ButtonRow kPulled{S::Off, S::On, S::On, S::On, S::On, "Not In Range"};
constexpr Actions::ButtonRow kCrawlStart{S::On, S::Keep, S::Keep, S::Keep, S::Keep, nullptr};
constexpr Actions::ButtonRow kCrawlEnd{S::Off, S::On, S::On, S::Keep, S::On, nullptr};
constexpr Actions::ButtonRow kSwingStart{S::Off, S::Off, S::Off, S::Keep, S::Off, nullptr};
constexpr Actions::ButtonRow kSwingRelease{S::On, S::On, S::On, S::Keep, S::On, nullptr};
}  // namespace

void Actions::end_crawl_row() { apply(kCrawlEnd); }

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
        FinishUpdateRope = false;
        // A later hit replaces the target; the one it replaces must not stay
        // frozen in place (a body) or stuck kinematic (the player).
        Rigidbody* body = hit->rigidbody.get();
        if (Rigidbody* before = pulled.get(); before && before != body) before->isKinematic = pulled_was_kinematic;
        if (Rigidbody* own = get_component<Rigidbody>(); own && Mover.get() == &player && gotHit && body)
          own->isKinematic = false;
        if (body) {
          start_sequence(UpdateRope(ShootPoint, Ref<Transform>(&body->transform())));
          if (pulled.get() != body) pulled_was_kinematic = body->isKinematic;
          body->isKinematic = true;
          pulled = body;
          Mover = &hit->collider->transform();
          orgPos = Mover->position();
          dstPos = player.position() + player.forward() * kPullDistance;
        } else {
          start_sequence(UpdateRope(ShootPoint, hit->point));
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

// ------------------------------------------------------------ crawl

void Actions::stand_up() {
  Transform& player = transform();
  if (FollowCamera* cam = follow_camera_of(world(), player)) {
    cam->targetOffset = kWalkCameraOffset;
    cam->set_surface_view(false);
  }
  if (auto* control = get_component<ThirdPersonUserControl>()) control->set_enabled(true);
  if (auto* own = get_component<Rigidbody>()) own->isKinematic = false;
  const Vec3 euler = player.euler_angles();
  player.set_euler_angles({0, euler.y, 0});
  if (Animator* a = m_Animator.get()) a->Play("None", 1, 0);
}

Sequence Actions::Crawling() {
  const uint32_t run = ++crawl_run_;
  const uint32_t cancels = cancels_;
  bool Complete = false;
  const Vec3 targetRot{0, 0, 0};
  Transform& player = transform();
  if (FollowCamera* cam = follow_camera_of(world(), player)) {
    cam->targetOffset = Vec3{0, 0, 0};
    // Looking along the surface from off it, not from inside it.
    cam->set_surface_view(true);
  }
  if (auto* control = get_component<ThirdPersonUserControl>()) control->set_enabled(false);
  apply(kCrawlStart);
  crawling_ = true;

  PhysicsSystem& physics = PhysicsSystem::of(world());
  for (;;) {
    // A newer crawl (a shot from the wall to the next one) or a cancel owns the hero now.
    if (run != crawl_run_ || cancels != cancels_) co_return;
    if (Complete) {
      crawling_ = false;
      end_crawl_row();
      stand_up();
      player.set_euler_angles({targetRot.x, player.euler_angles().y, targetRot.z});
      co_return;
    }
    const float dt = time().delta_time();
    const float h = input().get_axis(ThirdPersonUserControl::kJoystickHorizontal);
    player.set_rotation(angle_axis_degrees(h * kCrawlTurnSpeed * dt, player.up()) * player.rotation());
    const float v = input().get_axis(ThirdPersonUserControl::kJoystickVertical);
    player.translate(player.forward() * v * kCrawlSpeed * dt);
    if (Animator* a = m_Animator.get()) {
      a->SetFloat("Forward", v);
      a->SetFloat("Turn", h);
    }
    if (input().get_button_down(virtual_input::kDrop)) {
      end_crawl_row();
      Complete = true;
    }

    const Vec3 up = player.up();
    const Vec3 start = player.position() + up * kSurfaceLift;
    if (!physics.raycast(start, -up, kSurfaceProbe, ShootLayer)) {
      // Off the face: look back under the edge just crossed for the next one.
      // The look starts a hair ahead: a player standing exactly on the edge
      // line would start it inside the block, and a ray leaves a solid unseen.
      const Vec3 behind = start - up * kSurfaceProbe + player.forward() * kEdgeSlack;
      if (auto under = physics.raycast(behind, -player.forward(), kSurfaceProbe + kEdgeSlack, ShootLayer)) {
        player.set_rotation(surface_rotation(player, under->normal));
      } else {
        end_crawl_row();
        Complete = true;
      }
    }
    co_await end_of_frame();
  }
}

void Actions::cancel_moves() {
  ++cancels_;
  FinishUpdateRope = true;
  show_web_line(false);
  crawling_ = false;
  end_crawl_row();
  stand_up();
}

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

// ------------------------------------------------------------ registration

void register_actions_types() {
  register_record<Action>("Action")
      .field("ButtonName", &Action::ButtonName)
      .field("AnimationName", &Action::AnimationName)
      .field("layer", &Action::layer)
      .field("NormalizeTime", &Action::NormalizeTime)
      .field("CoroutineName", &Action::CoroutineName);
  register_component<Actions>("Actions")
      .field("AllActions", &Actions::AllActions)
      .field("EnemyLayer", &Actions::EnemyLayer)
      .field("WebLine", &Actions::WebLine)
      .field("ShootPoint", &Actions::ShootPoint)
      .field("Mover", &Actions::Mover)
      .field("GroundedJoystick", &Actions::GroundedJoystick)
      .field("CrawlJoystick", &Actions::CrawlJoystick)
      .field("ShootLayer", &Actions::ShootLayer)
      .field("Dock", &Actions::Dock)
      .field("Jump", &Actions::Jump)
      .field("Drop", &Actions::Drop)
      .field("Grb", &Actions::Grb)
      .field("Grxb", &Actions::Grxb)
      .field("Rope", &Actions::Rope)
      .field("RefPoint", &Actions::RefPoint)
      .field("Swingbtn", &Actions::Swingbtn)
      .op("OnGrxb", &Actions::OnGrxb)
      .sequence("Punch", &Actions::Punch)
      .sequence("kick", &Actions::kick)
      .sequence("Grab", &Actions::Grab)
      .sequence("Crawling", &Actions::Crawling)
      .sequence("Swing", &Actions::Swing);
}

}  // namespace sky
