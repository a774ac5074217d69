#include "player/fall_recovery.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/kit/follow_camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"
#include "player/actions.h"

namespace sky {

namespace {
constexpr float kFootProbe = 0.35f;    // a foot ray from 0.2 m up reaches this far down
constexpr float kFlatEnough = 0.7f;    // the ground's normal points at least this much up
constexpr int kFadeSortingOrder = 900; // above the HUD and the panels

std::string where(const Vec3& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return buf;
}
}  // namespace

void FallRecovery::Start() {
  safe_ = transform().position();
  measure_volume();
}

// The volume is what the scene's solid, unmoving geometry spans: its
// lowest top face is the lowest ground there is.
void FallRecovery::measure_volume() {
  PhysicsSystem& physics = PhysicsSystem::of(world());
  physics.sync();
  bool any = false;
  Vec3 lo{0}, hi{0};
  float lowest_top = 0;
  for (Collider* c : world().find_objects_of_type<Collider>()) {
    if (c->isTrigger || c->attachedRigidbody() || !(GroundLayer.value & (1u << c->game_object().layer()))) continue;
    const BodyId body = physics.body_of(*c);
    if (!body) continue;
    const Aabb box = physics.physics().aabb(body);
    lo = any ? glm::min(lo, box.min) : box.min;
    hi = any ? glm::max(hi, box.max) : box.max;
    lowest_top = any ? std::min(lowest_top, box.max.y) : box.max.y;
    any = true;
  }
  measured_ = any;
  if (!any) return;
  floor_ = lowest_top - kBelowGround;
  min_xz_ = Vec2{lo.x, lo.z} - kOutside;
  max_xz_ = Vec2{hi.x, hi.z} + kOutside;
}

bool FallRecovery::lost(const Vec3& p) const {
  if (!measured_) return false;
  return p.y < floor_ || p.x < min_xz_.x || p.x > max_xz_.x || p.z < min_xz_.y || p.z > max_xz_.y;
}

bool FallRecovery::on_safe_ground() const {
  const Transform& t = transform();
  if (glm::dot(t.up(), Vec3{0, 1, 0}) < 0.95f) return false;  // crawling on a wall
  const Rigidbody* body = get_component<Rigidbody>();
  if (body && body->isKinematic) return false;  // flying on the web
  auto hit = PhysicsSystem::of(world()).raycast(t.position() + Vec3{0, 0.2f, 0}, {0, -1, 0}, kFootProbe, GroundLayer,
                                                QueryTriggers::Ignore, body);
  return hit && !hit->rigidbody && hit->normal.y > kFlatEnough;
}

// Ground on the rim of the volume (the top of the city's boundary wall) is
// no place to come back to: one step and the hero is out again.
bool FallRecovery::well_inside(const Vec3& p) const {
  if (!measured_) return true;
  const float inset = kOutside + kSafeInset;
  return p.x > min_xz_.x + inset && p.x < max_xz_.x - inset && p.z > min_xz_.y + inset && p.z < max_xz_.y - inset;
}

void FallRecovery::Update() {
  if (recovering_) return;
  const Vec3 p = transform().position();
  if (lost(p)) {
    recovering_ = true;
    start_sequence(Recover(p));
    return;
  }
  if (well_inside(p) && on_safe_ground()) safe_ = p;
}

void FallRecovery::set_fade(float alpha) {
  if (!fade_) {
    GameObject& g = world().create_object("RecoveryFade");
    g.add_component<Canvas>()->sortingOrder = kFadeSortingOrder;
    auto* rect = g.add_component<RectTransform>();
    rect->anchorMin = Vec2{0, 0};
    rect->anchorMax = Vec2{1, 1};
    rect->sizeDelta = Vec2{0, 0};
    auto* image = g.add_component<Image>();
    image->raycastTarget = false;
    fade_ = &g;
  }
  GameObject* g = fade_.get();
  if (!g) return;
  g->set_active(alpha > 0);
  if (auto* image = g->get_component<Image>()) image->color = Color{0, 0, 0, std::clamp(alpha, 0.0f, 1.0f)};
}

Sequence FallRecovery::Recover(Vec3 from) {
  const Vec3 to = safe_;
  debug_log("FallRecovery: " + game_object().name() + " left the playable area at " + where(from) +
            ", back on safe ground at " + where(to));
  // To black (real time: a paused clock still fades), then the move, then back.
  const double start = time().real_time();
  while (time().real_time() - start < kFadeSeconds) {
    set_fade(float((time().real_time() - start) / kFadeSeconds));
    co_await next_frame();
  }
  set_fade(1);
  if (auto* actions = get_component<Actions>()) actions->cancel_moves();
  Transform& t = transform();
  t.set_position_and_rotation(to + Vec3{0, 0.05f, 0}, quat_from_euler_degrees({0, t.euler_angles().y, 0}));
  if (auto* body = get_component<Rigidbody>()) {
    body->isKinematic = false;
    body->set_velocity(Vec3{0, 0, 0});
  }
  for (FollowCamera* cam : world().find_objects_of_type<FollowCamera>())
    if (cam->target.get() == &t) cam->snap();
  recovering_ = false;
  const double back = time().real_time();
  while (time().real_time() - back < kClearSeconds) {
    set_fade(1 - float((time().real_time() - back) / kClearSeconds));
    co_await next_frame();
  }
  set_fade(0);
}

void register_fall_recovery() {
  register_component<FallRecovery>("FallRecovery").field("GroundLayer", &FallRecovery::GroundLayer, "What the hero can stand on (safe ground) and what bounds the playable volume");
}

}  // namespace sky
