#include "platform/physics/physics_system.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace sky {

namespace {

// The versions up the parent chain, each mixed with which transform holds
// it: changes whenever this transform or any parent moved, or the object
// moved to other parents, without computing a matrix. (A plain sum of the
// versions can come out the same after a reparent.)
uint64_t chain_version(const Transform& t) {
  uint64_t v = 0;
  for (const Transform* p = &t; p; p = p->parent())
    v = (v ^ (uint64_t(reinterpret_cast<uintptr_t>(p)) + p->version())) * 0x100000001b3ull;
  return v;
}

bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(eps))); }

bool exactly_same_shape(const Shape& a, const Shape& b) {
  return a.kind == b.kind && a.center == b.center && a.rotation == b.rotation && a.radius == b.radius &&
         a.height == b.height && a.size == b.size && a.mesh == b.mesh;
}

bool same_shape(const Shape& a, const Shape& b) {
  // A collider nobody edited gives the very same numbers again: the usual
  // case for every body before every rigid-body call, so checked first.
  if (exactly_same_shape(a, b)) return true;
  return a.kind == b.kind && near(a.center, b.center) && std::fabs(glm::dot(a.rotation, b.rotation)) > 1 - 1e-6f &&
         std::fabs(a.radius - b.radius) < 1e-4f && std::fabs(a.height - b.height) < 1e-4f && near(a.size, b.size) &&
         a.mesh == b.mesh;
}

template <class T> void erase_ref(std::vector<Ref<T>>& v, const T& x) {
  std::erase_if(v, [&](const Ref<T>& r) { return !r || r.get() == &x; });
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) { apply_layer_collisions(); }
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::scene_loaded() { apply_layer_collisions(); }

// The whole matrix, so that a pair dropped from a reread build list
// collides again; unchanged pairs cost nothing in the world.
void PhysicsSystem::apply_layer_collisions() {
  std::array<uint32_t, kLayerCount> ignores{};
  for (auto [a, b] : world_.scenes().ignored_layer_pairs()) {
    ignores[size_t(a)] |= layer_bit(uint32_t(b));
    ignores[size_t(b)] |= layer_bit(uint32_t(a));
  }
  for (uint32_t a = 0; a < kLayerCount; ++a)
    for (uint32_t b = a; b < kLayerCount; ++b) physics_.set_layer_collision(int(a), int(b), !(ignores[a] & layer_bit(b)));
}

// ------------------------------------------------------------ registration

void PhysicsSystem::add(Collider& c) {
  colliders_.emplace_back(&c);
  dirty_ = true;
}
void PhysicsSystem::remove(Collider& c) {
  erase_ref(colliders_, c);
  dirty_ = true;
}
void PhysicsSystem::add(Rigidbody& r) {
  rigidbodies_.emplace_back(&r);
  dirty_ = true;
}
void PhysicsSystem::remove(Rigidbody& r) {
  erase_ref(rigidbodies_, r);
  dirty_ = true;
}
void PhysicsSystem::add(Joint& j) { joint_components_.emplace_back(&j); }
void PhysicsSystem::remove(Joint& j) {
  erase_ref(joint_components_, j);
  // Released at once, so code that destroys the joint sees free bodies next step.
  if (auto it = joints_.find(key(j)); it != joints_.end()) {
    physics_.remove_joint(it->second.joint);
    joints_.erase(it);
  }
}

// ------------------------------------------------------------ grouping

// Which body every registered collider belongs to: its rigid body's when it
// is a solid collider with one attached, otherwise a body of its own.
void PhysicsSystem::regroup() {
  dirty_ = false;
  std::erase_if(colliders_, [](auto& r) { return !r; });
  std::erase_if(rigidbodies_, [](auto& r) { return !r; });
  // Sorted arrays rather than trees of nodes: a regroup runs whenever a
  // collider comes or goes (every strike switches a hit capsule on and off),
  // over every collider in the scene.
  const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::vector<std::pair<uint64_t, Rigidbody*>> bodies;
  bodies.reserve(rigidbodies_.size());
  for (auto& r : rigidbodies_) bodies.emplace_back(key(*r), r.get());
  std::sort(bodies.begin(), bodies.end(), by_key);
  auto body_with = [&](uint64_t k) -> Rigidbody* {
    auto it = std::lower_bound(bodies.begin(), bodies.end(), std::pair<uint64_t, Rigidbody*>{k, nullptr}, by_key);
    return it != bodies.end() && it->first == k ? it->second : nullptr;
  };

  // (owner, collider): a rigid body's own mark (no collider) first, then its
  // colliders in registration order; a collider of its own is its own owner.
  std::vector<std::pair<uint64_t, Collider*>> want;
  want.reserve(rigidbodies_.size() + colliders_.size());
  for (auto& r : rigidbodies_) want.emplace_back(key(*r), nullptr);
  for (auto& cr : colliders_) {
    Collider* c = cr.get();
    Rigidbody* rb = c->isTrigger ? nullptr : c->attachedRigidbody();
    if (rb && body_with(key(*rb)))
      want.emplace_back(key(*rb), c);
    else
      want.emplace_back(key(*c), c);
  }
  std::stable_sort(want.begin(), want.end(), by_key);
  auto wanted = [&](uint64_t k) {
    return std::binary_search(want.begin(), want.end(), std::pair<uint64_t, Collider*>{k, nullptr}, by_key);
  };

  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!wanted(it->first)) {
      physics_.destroy_body(it->second.body);
      index_.erase(it->first);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<Collider*> cols;
  for (size_t i = 0; i < want.size();) {
    const uint64_t k = want[i].first;
    Rigidbody* owner = body_with(k);
    cols.clear();
    for (; i < want.size() && want[i].first == k; ++i) {
      if (!want[i].second) continue;
      // A collider of its own is one body with one shape, however often it registered.
      if (!owner) cols.clear();
      cols.push_back(want[i].second);
    }
    auto it = entries_.find(k);
    if (it != entries_.end()) {
      const auto& parts = it->second.parts;
      bool same = parts.size() == cols.size();
      for (size_t j = 0; same && j < cols.size(); ++j)
        same = parts[j].collider.get() == cols[j] && parts[j].trigger == cols[j]->isTrigger;
      if (same) continue;
    }
    Entry& e = entries_[k];
    index_[k] = &e;
    e.parts.clear();
    e.rigidbody = owner;
    e.object = e.rigidbody ? &e.rigidbody->game_object() : &cols.front()->game_object();
    for (Collider* c : cols) e.parts.push_back(Part{c, c->shape(Vec3(1)), {}, 0, c->isTrigger});
    create_body(k, e);
  }
  in_order_.clear();
  for (auto& [k, e] : entries_) {
    e.rides = rides_on_body(e);
    in_order_.push_back(&e);
  }
}

bool PhysicsSystem::rides_on_body(const Entry& e) {
  if (e.rigidbody.is_set() || e.parts.empty()) return false;
  const Collider* c = e.parts.front().collider.get();
  return c && c->attachedRigidbody();
}

PhysicsSystem::Settings PhysicsSystem::settings_of(const Entry& e) const {
  Settings s;
  if (const Rigidbody* r = e.rigidbody.get()) {
    s.kind = r->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    s.mass = r->mass;
    s.drag = r->drag;
    s.angular_drag = r->angularDrag;
    s.gravity = r->useGravity;
    s.freeze_rotation = r->frozen_rotation();
    s.freeze_position = r->frozen_position();
  } else if (e.rides) {
    // A trigger riding on a body: follows its transform, pushes nothing.
    s.kind = BodyKind::Kinematic;
  }
  return s;
}

// A collider's shape in the frame of its body's object.
Shape PhysicsSystem::placed_shape(const Entry& e, const Collider& c) const {
  const Transform& ct = c.transform();
  Shape s = c.shape(ct.lossy_scale());
  const GameObject* owner = e.object.get();
  if (!owner || owner == &c.game_object()) return s;
  const Transform& bt = owner->transform();
  const Quat inv = glm::inverse(bt.rotation());
  const Quat rel = inv * ct.rotation();
  s.center = inv * (ct.position() - bt.position()) + rel * s.center;
  s.rotation = rel * s.rotation;
  return s;
}

void PhysicsSystem::create_body(uint64_t k, Entry& e) {
  // A body rebuilt because its colliders changed keeps moving as it did.
  Vec3 v(0), w(0);
  const bool had = physics_.is_valid(e.body);
  if (had) {
    v = physics_.linear_velocity(e.body);
    w = physics_.angular_velocity(e.body);
    physics_.destroy_body(e.body);
  }
  BodyDesc d;
  for (Part& p : e.parts) {
    p.placed = placed_shape(e, *p.collider);
    p.version = chain_version(p.collider->transform());
    d.shapes.push_back(p.placed);
  }
  // A rigid body without colliders still moves (and holds joints): a tiny
  // trigger sphere that touches nothing.
  if (d.shapes.empty()) {
    d.shapes.push_back(Shape::sphere(0.01f));
    d.is_trigger = true;
  } else {
    d.is_trigger = e.parts.front().trigger;
  }
  e.rides = rides_on_body(e);
  e.applied = settings_of(e);
  d.kind = e.applied.kind;
  d.mass = e.applied.mass;
  d.use_gravity = e.applied.gravity;
  d.linear_damping = e.applied.drag;
  d.angular_damping = e.applied.angular_drag;
  d.layer = e.layer = e.object->layer();
  d.user = k;
  const Transform& t = e.object->transform();
  d.position = t.position();
  d.rotation = t.rotation();
  e.pose_version = chain_version(t);
  e.body = physics_.create_body(d);
  physics_.set_freeze_rotation(e.body, e.applied.freeze_rotation);
  physics_.set_freeze_position(e.body, e.applied.freeze_position);
  if (had) {
    physics_.set_linear_velocity(e.body, v);
    physics_.set_angular_velocity(e.body, w);
  }
}

// ------------------------------------------------------------ syncing

bool PhysicsSystem::triggers_changed() const {
  for (const Entry* e : in_order_)
    for (const Part& p : e->parts)
      if (p.collider && p.collider->isTrigger != p.trigger) return true;
  return false;
}

void PhysicsSystem::sync_entry(Entry& e) {
  GameObject* o = e.object.get();
  if (!o) return;
  const uint64_t pose_version = chain_version(o->transform());
  if (pose_version != e.pose_version && !e.rigidbody.is_set()) e.rides = rides_on_body(e);
  const Settings s = settings_of(e);
  if (!(s == e.applied)) {
    const Settings was = e.applied;
    if (s.kind != was.kind) physics_.set_kind(e.body, s.kind);
    if (s.mass != was.mass) physics_.set_mass(e.body, s.mass);
    if (s.gravity != was.gravity) physics_.set_use_gravity(e.body, s.gravity);
    if (s.drag != was.drag || s.angular_drag != was.angular_drag) physics_.set_damping(e.body, s.drag, s.angular_drag);
    if (s.freeze_rotation != was.freeze_rotation) physics_.set_freeze_rotation(e.body, s.freeze_rotation);
    if (s.freeze_position != was.freeze_position) physics_.set_freeze_position(e.body, s.freeze_position);
    e.applied = s;
  }
  if (o->layer() != e.layer) {
    e.layer = o->layer();
    physics_.set_layer(e.body, uint32_t(e.layer));
  }
  for (size_t i = 0; i < e.parts.size(); ++i) {
    Part& p = e.parts[i];
    Collider* c = p.collider.get();
    if (!c) continue;
    // Most bodies are one collider on the body's own object: its chain is the one just walked.
    const Transform& ct = c->transform();
    const uint64_t version = &ct == &o->transform() ? pose_version : chain_version(ct);
    if (version == p.version && c->gives_unscaled(p.local)) continue;
    // A collider on the body's own object sits where the body is, so a turn
    // or a move of the object leaves its shape as placed; only a scale
    // could change it (every character turns every frame).
    if (&ct == &o->transform() && c->gives_unscaled(p.local) && ct.lossy_scale() == Vec3(1) &&
        exactly_same_shape(p.placed, p.local)) {
      p.version = version;
      continue;
    }
    const Shape local = c->shape(Vec3(1));
    if (version == p.version && same_shape(local, p.local)) continue;
    p.local = local;
    p.version = version;
    const Shape placed = placed_shape(e, *c);
    if (same_shape(placed, p.placed)) continue;
    p.placed = placed;
    physics_.set_shape(e.body, i, placed);
  }
  if (pose_version != e.pose_version) {
    e.pose_version = pose_version;
    const Transform& t = o->transform();
    if (physics_.kind(e.body) == BodyKind::Kinematic)
      physics_.move_kinematic(e.body, t.position(), t.rotation());
    else
      physics_.set_pose(e.body, t.position(), t.rotation());
  }
}

void PhysicsSystem::sync_joints() {
  std::erase_if(joint_components_, [](auto& r) { return !r; });
  for (auto& jr : joint_components_) {
    Joint& j = *jr;
    const Rigidbody* own = j.game_object().get_component<Rigidbody>();
    const BodyId a = own ? body_of(*own) : BodyId{};
    const BodyId b = j.connectedBody ? body_of(*j.connectedBody) : BodyId{};
    // A connected body that has died frees this one; it is not pinned to the world instead.
    const bool end_gone = j.connectedBody.is_set() && !physics_.is_valid(b);
    auto it = joints_.find(key(j));
    if (it != joints_.end() && physics_.is_valid(it->second.joint) && it->second.a == a && it->second.b == b) continue;
    if (it != joints_.end()) physics_.remove_joint(it->second.joint);
    JointEntry je{{}, a, b};
    if (physics_.is_valid(a) && !end_gone) je.joint = j.create(physics_, a, b);
    joints_[key(j)] = je;
  }
}

void PhysicsSystem::sync() {
  if (dirty_ || triggers_changed()) regroup();
  for (Entry* e : in_order_) sync_entry(*e);
  sync_joints();
  synced_frame_ = world_.clock().frame_count();
  synced_step_ = steps_;
}

// Queries see bodies as of the last sync in this frame or step (as an engine
// with deferred transform syncing does); new or removed colliders always count.
void PhysicsSystem::sync_for_query() {
  if (dirty_ || synced_frame_ != world_.clock().frame_count() || synced_step_ != steps_) sync();
}

BodyId PhysicsSystem::prepare(const Rigidbody& r) {
  if (dirty_) regroup();
  Entry* e = find_entry(key(r));
  if (!e) return {};
  sync_entry(*e);
  return e->body;
}

BodyId PhysicsSystem::body_of(const Rigidbody& r) {
  const Entry* e = find_entry(key(r));
  return e ? e->body : BodyId{};
}

BodyId PhysicsSystem::body_of(const Collider& c) {
  if (const Entry* e = find_entry(key(c))) return e->body;
  if (const Rigidbody* r = c.attachedRigidbody()) return body_of(*r);
  return {};
}

// ------------------------------------------------------------ the step

void PhysicsSystem::physics_step(float dt) {
  ++steps_;
  sync();
  physics_.step(dt);
  for (Entry* entry : in_order_) {
    Entry& e = *entry;
    GameObject* o = e.object.get();
    if (!o || physics_.kind(e.body) != BodyKind::Dynamic || !physics_.enabled(e.body)) continue;
    Vec3 position;
    Quat rotation;
    physics_.pose(e.body, position, rotation);
    o->transform().set_position_and_rotation(position, rotation);
    e.pose_version = chain_version(o->transform());
  }
  // Handlers may destroy, disable or add anything: every notice re-checks
  // both colliders through their handles.
  for (const TriggerEvent& ev : physics_.take_events()) {
    Ref<Collider> trigger = first_collider(ev.trigger_user);
    Ref<Collider> other = first_collider(ev.other_user);
    if (!trigger || !other) continue;
    deliver(ev.kind, *trigger, *other);
    if (trigger && other) deliver(ev.kind, *other, *trigger);
  }
}

// Tells the behaviours of `self`'s object (and of its rigid body's object)
// that `other` touched it.
void PhysicsSystem::deliver(TriggerEventKind kind, Collider& self, Collider& other) {
  Ref<Collider> self_ref(&self), other_ref(&other);
  std::vector<Ref<Behaviour>> targets;
  auto collect = [&](GameObject& g) {
    for (auto& c : g.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !dynamic_cast<Collider*>(b)) targets.emplace_back(b);
  };
  collect(self.game_object());
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->game_object() != &self.game_object()) collect(rb->game_object());
  for (auto& t : targets) {
    Collider* s = self_ref.get();
    Collider* o = other_ref.get();
    Behaviour* b = t.get();
    if (!s || !o || !b) return;
    if (s->game_object().is_destroy_pending() || o->game_object().is_destroy_pending()) return;
    if (!b->is_active_and_enabled()) continue;
    switch (kind) {
      case TriggerEventKind::Enter: b->OnTriggerEnter(*o); break;
      case TriggerEventKind::Stay: b->OnTriggerStay(*o); break;
      case TriggerEventKind::Exit: b->OnTriggerExit(*o); break;
    }
  }
}

PhysicsSystem::Entry* PhysicsSystem::find_entry(uint64_t k) const {
  auto it = index_.find(k);
  return it == index_.end() ? nullptr : it->second;
}

PhysicsSystem::Entry* PhysicsSystem::entry_of_user(uint64_t user) { return find_entry(user); }

Collider* PhysicsSystem::first_collider(uint64_t user) {
  Entry* e = entry_of_user(user);
  if (!e) return nullptr;
  for (Part& p : e->parts)
    if (Collider* c = p.collider.get()) return c;
  return nullptr;
}

// ------------------------------------------------------------ queries

BodyId PhysicsSystem::ignore_id(const Rigidbody* r) { return r ? body_of(*r) : BodyId{}; }

std::optional<RaycastHit> PhysicsSystem::to_hit(const std::optional<RayHit>& h) {
  if (!h) return std::nullopt;
  RaycastHit out;
  out.point = h->point;
  out.normal = h->normal;
  out.distance = h->distance;
  if (Entry* e = entry_of_user(h->user)) {
    out.rigidbody = e->rigidbody;
    out.collider = first_collider(h->user);
    out.gameObject = out.collider ? &out.collider->game_object() : e->object.get();
  }
  return out;
}

std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                                 LayerMask mask, QueryTriggers triggers, const Rigidbody* ignore) {
  sync_for_query();
  // The world treats any direction length as a parameter scale; game code
  // means metres along a unit direction.
  const float len = glm::length(direction);
  if (len <= 0) return std::nullopt;
  return to_hit(physics_.raycast(origin, direction / len, max_distance, mask.value,
                                 triggers == QueryTriggers::Collide, ignore_id(ignore)));
}

std::optional<RaycastHit> PhysicsSystem::spherecast(const Vec3& origin, float radius, const Vec3& direction,
                                                    float max_distance, LayerMask mask, QueryTriggers triggers,
                                                    const Rigidbody* ignore) {
  sync_for_query();
  const float len = glm::length(direction);
  if (len <= 0) return std::nullopt;
  return to_hit(physics_.spherecast(origin, radius, direction / len, max_distance, mask.value,
                                    triggers == QueryTriggers::Collide, ignore_id(ignore)));
}

std::vector<Collider*> PhysicsSystem::overlap_sphere(const Vec3& center, float radius, LayerMask mask,
                                                     QueryTriggers triggers) {
  sync_for_query();
  std::vector<Collider*> out;
  for (BodyId id : physics_.overlap_sphere(center, radius, mask.value, triggers == QueryTriggers::Collide))
    if (Collider* c = first_collider(physics_.user(id))) out.push_back(c);
  return out;
}

}  // namespace sky
