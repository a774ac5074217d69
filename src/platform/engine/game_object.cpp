/*
 * Implements scene objects: the components they own, their active state, and the transform tree
 * that places them. Components reach the world through the object that attach gave them, and most
 * of their calls just forward there. Activity and world pose both follow the parent chain: poses
 * are computed on request from local values, while activity is stored per object and must be
 * refreshed whenever a flag or parent changes. Callbacks run only after the state they may look at
 * has been updated.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace sky {

// ------------------------------------------------------------ Component

Component::~Component() = default;

// This and the accessors below follow object_, which attach sets, so a component's constructor
// must not use them.
Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const std::string& Component::type_name() const {
  // Static, so an unregistered type can still return a reference that stays valid.
  static const std::string none;
  return type_ ? type_->name : none;
}
bool Component::is_active_and_enabled() const { return is_enabled() && object_->active_in_hierarchy(); }
const Clock& Component::time() const { return world().clock(); }
Input& Component::input() const { return world().input(); }
KeyValueStore& Component::store() const { return world().store(); }

void Component::invoke(std::string_view op, float seconds, bool real_time) {
  world().invoke(*this, op, seconds, real_time);
}
void Component::cancel_invoke(std::string_view op) { world().cancel_invoke(*this, op); }
bool Component::is_invoking(std::string_view op) const { return world().is_invoking(*this, op); }
uint64_t Component::start_sequence(Sequence sequence) { return world().start_sequence(*this, std::move(sequence)); }
uint64_t Component::start_sequence(std::string_view name) { return world().start_sequence(*this, name); }
void Component::stop_sequence(uint64_t id) { world().stop_sequence(id); }
void Component::stop_all_sequences() { world().stop_all_sequences(*this); }

void Behaviour::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // While the object is inactive or Awake has not run, only the flag is stored. The last test
  // stops a callback being sent twice in a row for the same state.
  if (!game_object().active_in_hierarchy() || !awoken_ || on == enable_sent_) return;
  // Set before the callback, so an OnEnable that switches the behaviour off again still gets its
  // matching OnDisable.
  enable_sent_ = on;
  if (on)
    OnEnable();
  else
    OnDisable();
}

// ------------------------------------------------------------ GameObject

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c, const TypeInfo* type) {
  Component* raw = c.get();
  raw->object_ = this;
  // Without a given type the registry is asked by the component's dynamic type; type_ stays null
  // if it was never registered.
  raw->type_ = type ? type : TypeRegistry::instance().find(std::type_index(typeid(*raw)));
  if (auto* t = dynamic_cast<Transform*>(raw)) transform_ = t;
  components_.push_back(std::move(c));
  ++component_changes_;
  // Told last, when the component is already owned, linked to its object and typed.
  if (world_) world_->on_component_attached(*raw);
}

Component* GameObject::add_component(std::string_view type_name) {
  const TypeInfo* t = TypeRegistry::instance().find(type_name);
  if (!t || !t->create || t->is_record) return nullptr;
  auto c = t->create();
  Component* raw = c.get();
  attach(std::move(c), t);
  return raw;
}

Component* GameObject::get_component(std::string_view type_name) const {
  for (auto& c : components_) {
    const TypeInfo* t = c->type_ ? c->type_ : nullptr;
    if (t && t->is_a(type_name)) return c.get();
  }
  return nullptr;
}

void GameObject::set_tag(std::string tag) {
  if (tag == tag_) return;
  // The world's tag index is updated on both sides of the change: the removal has to run while
  // tag_ still holds the old value.
  if (world_) world_->unindex_tag(*this);
  tag_ = std::move(tag);
  if (world_) world_->index_tag(*this);
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_activity();
}

// Callbacks may destroy objects or switch them again, so the changes are held as Refs and checked
// before each notice. If one callback deactivates an object still waiting for its "active" notice,
// the nested refresh handles that change and the outdated notice is skipped here.
void GameObject::refresh_activity() {
  const Transform* p = transform_->parent();
  const bool parent_active = !p || p->game_object().active_in_hierarchy();
  // Work out every change first, then notify, so callbacks see a settled hierarchy.
  std::vector<std::pair<GameObject*, bool>> changes;
  propagate_activity(*this, parent_active, changes);
  std::vector<std::pair<Ref<GameObject>, bool>> alive;
  for (auto& [g, now] : changes) alive.emplace_back(Ref<GameObject>(g), now);
  for (auto& [r, now] : alive)
    if (GameObject* g = r.get(); g && g->active_in_hierarchy_ == now) world_->on_object_activation_changed(*g, now);
}

void GameObject::propagate_activity(GameObject& top, bool parent_active, std::vector<std::pair<GameObject*, bool>>& changes) {
  // Hierarchy order (pre-order) without recursion: chains of any depth.
  std::vector<std::pair<GameObject*, bool>> stack{{&top, parent_active}};
  while (!stack.empty()) {
    auto [o, above] = stack.back();
    stack.pop_back();
    const bool now = above && o->active_self_;
    if (now != o->active_in_hierarchy_) changes.emplace_back(o, now);
    o->active_in_hierarchy_ = now;
    const auto& kids = o->transform().children();
    // Pushed in reverse because the stack pops the last one first: for children A and B, B goes in
    // before A, so A and everything below it are handled before B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(&(*it)->game_object(), now);
  }
}

// ------------------------------------------------------------ Transform

Vec3 Transform::local_euler_angles() const { return euler_degrees_from_quat(local_rotation_); }
void Transform::set_local_euler_angles(const Vec3& d) { set_local_rotation(quat_from_euler_degrees(d)); }

// Up the parent chain by loops, not recursion: chains made by code may be deep.
Vec3 Transform::position() const {
  // The local position is in the parent's frame, so this object's own rotation and scale play no
  // part.
  return parent_ ? parent_->transform_point(local_position_) : local_position_;
}
Quat Transform::rotation() const {
  Quat q = local_rotation_;
  // Each ancestor multiplies from the left, giving root * ... * parent * local.
  for (const Transform* t = parent_; t; t = t->parent_) q = t->local_rotation_ * q;
  return q;
}
// Multiplies the scales axis by axis and ignores the rotations between levels, so it is inexact
// for a rotated child under an unevenly scaled parent.
Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = t->local_scale_ * s;
  return s;
}

void Transform::set_position(const Vec3& p) {
  set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}
void Transform::set_rotation(const Quat& q) {
  // World rotation is parent * local, so the parent's inverse on the left yields the local one.
  set_local_rotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
Vec3 Transform::euler_angles() const { return euler_degrees_from_quat(rotation()); }
void Transform::set_euler_angles(const Vec3& d) { set_rotation(quat_from_euler_degrees(d)); }
void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
  set_position(p);
  set_rotation(q);
}

Vec3 Transform::transform_point(const Vec3& local) const {
  Vec3 p = local;
  // Scale, then rotate, then move, one level at a time. With scale 2, no rotation and position (5,
  // 0, 0), the point (1, 0, 0) becomes (7, 0, 0) in the parent's frame.
  for (const Transform* t = this; t; t = t->parent_) p = t->local_position_ + t->local_rotation_ * (t->local_scale_ * p);
  return p;
}
Vec3 Transform::inverse_transform_point(const Vec3& world) const {
  // From the root down to this transform, undoing one level at a time.
  std::vector<const Transform*> chain;
  for (const Transform* t = this; t; t = t->parent_) chain.push_back(t);
  Vec3 p = world;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform& t = **it;
    const Vec3 s = t.local_scale_;
    const Vec3 unrotated = glm::inverse(t.local_rotation_) * (p - t.local_position_);
    // Undoes the steps in opposite order, so x = 7 gives (7 - 5) / 2 = 1. An axis with scale 0 has
    // lost its value and yields 0 instead of a division by zero.
    p = {s.x != 0 ? unrotated.x / s.x : 0, s.y != 0 ? unrotated.y / s.y : 0, s.z != 0 ? unrotated.z / s.z : 0};
  }
  return p;
}
// Directions are only rotated: position and scale are ignored, so the length is kept.
Vec3 Transform::transform_direction(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::inverse_transform_direction(const Vec3& world) const { return glm::inverse(rotation()) * world; }

void Transform::rotate(const Vec3& axis, float degrees, bool world_space) {
  const Quat r = angle_axis_degrees(degrees, axis);
  // Multiplying from the left turns about a world axis; from the right, about the object's own
  // axis.
  if (world_space)
    set_rotation(r * rotation());
  else
    set_local_rotation(local_rotation_ * r);
}

void Transform::look_at(const Vec3& world_point, const Vec3& up) {
  const Vec3 dir = world_point - position();
  // A point at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(dir) < 1e-6f) return;
  set_rotation(look_rotation(dir, up));
}

// The child must already be detached, since its old parent's list is not touched here. The stored
// slot lets detach_from_parent find it without a search.
void Transform::add_child(Transform* child) {
  child->parent_ = this;
  child->slot_in_parent_ = children_.size();
  children_.push_back(child);
}

void Transform::detach_from_parent() {
  if (!parent_) return;
  Transform& p = *parent_;
  parent_ = nullptr;
  auto& kids = p.children_;
  if (slot_in_parent_ >= kids.size() || kids[slot_in_parent_] != this) {
    // Not where it says (cannot happen while every parent change goes through add_child): search.
    kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
    return;
  }
  // Leaves a hole instead of shifting the siblings, whose slots stay valid. From [A, B, C, D],
  // removing A, B and C leaves three holes in four places; 3 > 2, so the list is closed up to [D].
  kids[slot_in_parent_] = nullptr;
  ++p.holes_;
  // Holes at the end go at once: the last child leaving is the common case of teardown.
  while (!kids.empty() && !kids.back()) {
    kids.pop_back();
    --p.holes_;
  }
  if (p.holes_ > kids.size() / 2) p.close_holes();
}

// Compacts in place and keeps the order: n never passes the place being read. Each child moved
// gets its new slot, which detach_from_parent relies on.
void Transform::close_holes() const {
  size_t n = 0;
  for (Transform* c : children_) {
    if (!c) continue;
    c->slot_in_parent_ = n;
    children_[n++] = c;
  }
  children_.resize(n);
  holes_ = 0;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  // A transform cannot go under itself or its own descendant, as that would close a loop and the
  // walks up the parent chain would not end.
  if (parent == parent_ || parent == this || (parent && parent->is_child_of(this))) return;
  // Read before detaching, because both depend on the old parent. Only position and rotation are
  // kept by keep_world; the local scale stays, so the size in the world can change.
  const Vec3 wp = position();
  const Quat wr = rotation();
  detach_from_parent();
  if (parent) parent->add_child(this);
  if (keep_world) {
    set_position(wp);
    set_rotation(wr);
  }
  touch();
  // Being moved under an inactive parent (or out of one) changes activity.
  game_object().refresh_activity();
}

void Transform::set_object_active(bool active) { game_object().set_active(active); }

Transform* Transform::child(int i) const {
  return i >= 0 && i < child_count() ? children()[static_cast<size_t>(i)] : nullptr;
}

// Matches direct children for each part of the path. For "arm/hand", if the first child named arm
// has no hand, later children named arm are tried too.
Transform* Transform::find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Transform* c : children()) {
    if (c->game_object().name() != first) continue;
    if (slash == std::string_view::npos) return c;
    if (Transform* t = c->find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

// True at any depth below other, but false for the transform itself.
bool Transform::is_child_of(const Transform* other) const {
  for (const Transform* t = parent_; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace sky
