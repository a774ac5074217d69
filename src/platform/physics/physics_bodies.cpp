// Bodies: creating and destroying them, their shapes, settings and poses, and keeping the broadphase
// and the per-layer counts in step with them.
#include "platform/physics/physics_world_impl.h"

namespace sky {

bool PhysicsWorld::Impl::has_mesh(const BodySlot& s) {
  return std::any_of(s.desc.shapes.begin(), s.desc.shapes.end(),
                     [](const Shape& sh) { return sh.kind == ShapeKind::Mesh; });
}

// The kind Bullet is given, which can differ from the one asked for. desc.kind is left alone, so a
// dynamic body held kinematic by its mesh turns dynamic once the mesh is gone and apply_kind runs
// again.
BodyKind PhysicsWorld::Impl::effective_kind(const BodySlot& s) {
  BodyKind k = s.desc.kind;
  if (k == BodyKind::Static && s.desc.moves) k = BodyKind::Kinematic;
  if (k == BodyKind::Dynamic && has_mesh(s)) {
    warn_once(1, "physics: a triangle mesh cannot be dynamic; the body is kinematic");
    k = BodyKind::Kinematic;
  }
  return k;
}

// The slot owns the shape returned; the pointer is good until the next build_shapes or
// destroy_body. Sizes are held at kMinExtent or more, so a zero or negative size still gives a
// usable shape.
btCollisionShape* PhysicsWorld::Impl::make_shape(BodySlot& s, const Shape& sh) {
  btCollisionShape* out = nullptr;
  switch (sh.kind) {
    case ShapeKind::Capsule: {
      float r = std::max(sh.radius, kMinExtent);
      // Bullet's capsule height is the distance between the centres of its two caps: height 2 with
      // radius 0.5 gives 1. A height below the diameter gives 0, which is a sphere.
      out = new btCapsuleShape(r, std::max(sh.height - 2.0f * r, 0.0f));
      break;
    }
    case ShapeKind::Box:
      // Bullet takes half extents: a size of (2, 1, 4) becomes (1, 0.5, 2).
      out = new btBoxShape(bt(glm::max(sh.size * 0.5f, glm::vec3(kMinExtent))));
      break;
    case ShapeKind::Sphere:
      out = new btSphereShape(std::max(sh.radius, kMinExtent));
      break;
    case ShapeKind::Mesh: {
      if (!sh.mesh || sh.mesh->indices.size() < 3 || sh.mesh->vertices.empty()) {
        warn_once(2, "physics: an empty triangle mesh is replaced by a tiny sphere");
        out = new btSphereShape(kMinExtent);
        break;
      }
      const TriangleMesh& m = *sh.mesh;
      // Bullet reads the indices and vertices where they lie instead of copying them, so the slot
      // keeps both this array and the shared mesh for as long as the shape lives. The casts only
      // satisfy the constructor's signature.
      auto array = std::make_unique<btTriangleIndexVertexArray>(
          int(m.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
          int(3 * sizeof(uint32_t)), int(m.vertices.size()),
          reinterpret_cast<btScalar*>(const_cast<glm::vec3*>(m.vertices.data())), int(sizeof(glm::vec3)));
      out = new btBvhTriangleMeshShape(array.get(), true);
      s.mesh_arrays.push_back(std::move(array));
      s.meshes.push_back(sh.mesh);
      break;
    }
  }
  s.shapes.emplace_back(out);
  return out;
}

// Frees the old shapes first, so the body points at freed memory until the caller hands it the new
// root. It also sets to_body, the step from the object's pose to the Bullet body's, which callers
// must use again to place the body.
btCollisionShape* PhysicsWorld::Impl::build_shapes(BodySlot& s) {
  s.shapes.clear();
  s.mesh_arrays.clear();
  s.meshes.clear();
  if (s.desc.shapes.size() == 1) {
    const Shape& sh = s.desc.shapes[0];
    // A lone shape needs no compound: its offset goes into the body's pose instead. With a centre
    // of (0, 1, 0) and the object at (5, 0, 0), the Bullet body sits at (5, 1, 0), and from_body
    // leads back.
    s.to_body = bt_pose(sh.center, sh.rotation);
    s.from_body = s.to_body.inverse();
    return make_shape(s, sh);
  }
  // With several shapes the offsets live in the compound's children, so the body and the object
  // share one pose.
  s.to_body = btTransform::getIdentity();
  s.from_body = btTransform::getIdentity();
  auto compound = std::make_unique<btCompoundShape>(true, int(s.desc.shapes.size()));
  for (const Shape& sh : s.desc.shapes) compound->addChildShape(bt_pose(sh.center, sh.rotation), make_shape(s, sh));
  btCollisionShape* root = compound.get();
  s.shapes.push_back(std::move(compound));
  return root;
}

// A pair needs each side's mask to hold the other's group. Static and kinematic bodies leave each
// other out, so walls and platforms make no pairs among themselves. A static trigger leaves out
// static bodies, while a moving one takes every group.
void PhysicsWorld::Impl::groups(const BodySlot& s, int& group, int& mask) const {
  if (s.desc.is_trigger) {
    group = kGroupTrigger;
    mask = s.effective == BodyKind::Static ? (kGroupKinematic | kGroupDynamic | kGroupTrigger) : kGroupAll;
    return;
  }
  switch (s.effective) {
    case BodyKind::Static: group = kGroupStatic; mask = kGroupDynamic | kGroupTrigger; break;
    case BodyKind::Kinematic: group = kGroupKinematic; mask = kGroupDynamic | kGroupTrigger; break;
    case BodyKind::Dynamic: group = kGroupDynamic; mask = kGroupAll; break;
  }
}

// Carries the description and the freeze flags over to the Bullet body, which must already have
// its shape, since the inertia comes from it. The body should be out of the world when its kind
// changes: remove_from_world and count_in_layer go by s.effective, and a value changed in between
// would unbalance the counts.
void PhysicsWorld::Impl::apply_kind(BodySlot& s) {
  btRigidBody& b = *s.body;
  BodyKind was = s.effective;
  s.effective = effective_kind(s);
  // The old kind's flags are cleared first so that none outlives a change. A trigger still gets
  // contacts found for it, but they push nothing.
  int flags = b.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (s.desc.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (s.effective == BodyKind::Dynamic) {
    // Bullet takes a mass of zero to mean an immovable body, so a dynamic one has at least a gram.
    float m = std::max(s.desc.mass, 0.001f);
    btVector3 inertia(0, 0, 0);
    b.getCollisionShape()->calculateLocalInertia(m, inertia);
    b.setMassProps(m, inertia);
  } else {
    b.setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= s.effective == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                             : btCollisionObject::CF_KINEMATIC_OBJECT;
    // A body that was kinematic and stays so keeps the velocity it has.
    if (was == BodyKind::Dynamic || s.effective == BodyKind::Static) {
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
    }
    // No made-up velocity from wherever the body was before.
    b.setInterpolationWorldTransform(b.getWorldTransform());
  }
  b.setCollisionFlags(flags);
  b.updateInertiaTensor();

  // Comes after the mass, because Bullet turns gravity into a force with it. The flag is needed as
  // well as the zero: without it, adding the body to the world would give it the world's gravity
  // again.
  bool gravity = s.effective == BodyKind::Dynamic && s.desc.use_gravity;
  if (gravity) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(world->getGravity());
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  // A frozen axis gets factor 0 and a free one 1: freezing y alone gives (1, 0, 1).
  b.setLinearFactor(btVector3(!s.freeze_position.x, !s.freeze_position.y, !s.freeze_position.z));
  set_angular_factor(b, s.freeze_rotation);
  // Bullet works a kinematic body's speed and turn rate out of its moves by
  // code, and a dynamic body goes on with whatever it has: a jump of a metre
  // in one step (a crawl wrapping over a wall's edge) would leave it flying
  // off at 50 m/s. Handed back to physics, it starts at rest; what code wants
  // it to carry on with, code sets (the angular factor only weighs torques
  // and impulses, so a frozen axis would spin on as well).
  if (was == BodyKind::Kinematic && s.effective == BodyKind::Dynamic) {
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
  }

  // A kinematic body must not fall asleep, as code may move it at any step. The forced call is
  // needed on the way back too, since Bullet's plain setter refuses to leave DISABLE_DEACTIVATION.
  if (s.effective == BodyKind::Kinematic) {
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0.0f);
  }
}

// Does nothing for a body that is already in or is disabled, so callers need not check. The group,
// the counts and the static leaf are all chosen by s.effective, which apply_kind must have set
// before.
void PhysicsWorld::Impl::add_to_world(BodySlot& s) {
  if (s.in_world || !s.enabled) return;
  // A new proxy looks for its pairs among the others' bounds.
  flush_bounds();
  int group = 0, mask = 0;
  groups(s, group, mask);
  world->addRigidBody(s.body.get(), group, mask);
  s.in_world = true;
  count_in_layer(s, s.desc.layer, +1);
  // The leaf copies its bounds from the broadphase proxy, which exists only once addRigidBody has
  // run.
  if (s.effective == BodyKind::Static) s.static_leaf = static_tree.insert(world_bounds(s), s.body.get());
}

// Undoes add_to_world. The layer, the trigger flag and s.effective must still be what they were
// then, or the counts would go down in the wrong place.
void PhysicsWorld::Impl::remove_from_world(BodySlot& s) {
  if (!s.in_world) return;
  // Also brings this body's own bounds up to date, so nothing pending is
  // left for a body out of the world (it has no proxy to update).
  flush_bounds();
  if (s.static_leaf) static_tree.remove(s.static_leaf);
  s.static_leaf = nullptr;
  world->removeRigidBody(s.body.get());
  s.in_world = false;
  count_in_layer(s, s.desc.layer, -1);
}

// Keeps one bit of `layers` set for each layer whose count is above zero. With two bodies on layer
// 3, the first to leave makes the count 1 and the bit stays; the second makes it 0 and clears the
// bit.
void PhysicsWorld::Impl::count(std::array<uint32_t, kLayerCount>& counts, uint32_t& layers, uint32_t layer, int change) {
  uint32_t& n = counts[layer];
  n = uint32_t(int64_t(n) + change);
  if (n)
    layers |= layer_bit(layer);
  else
    layers &= ~layer_bit(layer);
}

// Three tallies: all bodies, those that are not static, and those of them that are not triggers.
// The last two let raycast tell whether the static tree alone can answer a ray.
void PhysicsWorld::Impl::count_in_layer(const BodySlot& s, uint32_t layer, int change) {
  count(in_world_by_layer, occupied_layers, layer, change);
  if (s.effective == BodyKind::Static) return;
  count(moving_by_layer, moving_layers, layer, change);
  if (!s.desc.is_trigger) count(moving_solid_by_layer, moving_solid_layers, layer, change);
}

// Needs the body in the world, since the bounds are read from its proxy.
btDbvtVolume PhysicsWorld::Impl::world_bounds(const BodySlot& s) {
  const btBroadphaseProxy* proxy = s.body->getBroadphaseHandle();
  return btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
}

// The proxy is updated first because the static leaf takes its bounds from there.
void PhysicsWorld::Impl::refresh_bounds(BodySlot& s) {
  world->updateSingleAabb(s.body.get());
  if (s.static_leaf) {
    btDbvtVolume v = world_bounds(s);
    static_tree.update(s.static_leaf, v);
  }
}

// Puts off the bounds update of a moved body until something needs it, so ten moves between two
// queries cost one update. Static bodies are done at once, because rays through the static tree do
// not flush. The flag keeps a body from being queued twice.
void PhysicsWorld::Impl::defer_bounds(BodySlot& s, uint32_t index) {
  if (s.static_leaf) {
    refresh_bounds(s);
    return;
  }
  if (s.bounds_pending) return;
  s.bounds_pending = true;
  pending_bounds.push_back(index);
}

// Brings the queued bounds up to date. For a step, active bodies are passed over, since Bullet
// works out their bounds itself; sleeping ones are still refreshed.
void PhysicsWorld::Impl::flush_bounds(bool for_step) {
  for (uint32_t index : pending_bounds) {
    BodySlot& s = bodies[index];
    // Cleared even when the refresh is skipped, or the body could never be queued again.
    s.bounds_pending = false;
    if (bodies.alive(index) && s.in_world && !(for_step && s.body->isActive())) refresh_bounds(s);
  }
  pending_bounds.clear();
}

// Gives an invalid id for a body without shapes or with a non-finite pose or shape, before any
// slot is taken. Otherwise the order matters: the shapes give to_body for the pose, and apply_kind
// settles the kind that add_to_world sorts the body by.
BodyId PhysicsWorld::create_body(const BodyDesc& desc) {
  Impl& w = *impl_;
  if (desc.shapes.empty()) {
    w.warn_once(4, "physics: a body needs at least one shape");
    return {};
  }
  if (!finite_pose(desc.position, desc.rotation) ||
      !std::all_of(desc.shapes.begin(), desc.shapes.end(), [](const Shape& sh) { return finite(sh); })) {
    w.warn_once(32, kNonFinite);
    return {};
  }
  const BodyId id = w.bodies.add();
  const uint32_t index = id.index;
  BodySlot& s = w.bodies[index];
  s.desc = desc;
  // The layer indexes the per-layer counts, so it has to be in range before add_to_world counts
  // the body.
  if (s.desc.layer >= kLayerCount) {
    w.warn_once(8, "physics: layer " + std::to_string(desc.layer) + " is out of 0..31; using 0");
    s.desc.layer = 0;
  }
  // Set by hand so that a slot used before starts afresh.
  s.enabled = true;
  s.in_world = false;
  s.freeze_rotation = glm::bvec3(false);
  s.freeze_position = glm::bvec3(false);
  s.joints.clear();
  btCollisionShape* root = w.build_shapes(s);
  // The mass of 0 is a placeholder; apply_kind sets the real mass and inertia.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, root);
  info.m_friction = desc.friction;
  info.m_linearDamping = desc.linear_damping;
  info.m_angularDamping = desc.angular_damping;
  s.body = std::make_unique<btRigidBody>(info);
  // The way back from a Bullet object to its slot, which the queries rely on.
  s.body->setUserIndex(int(index));
  btTransform pose = bt_pose(desc.position, desc.rotation) * s.to_body;
  s.body->setWorldTransform(pose);
  s.body->setInterpolationWorldTransform(pose);
  // apply_kind reads this as the kind the body had before, so it needs a value; Static skips the
  // step that stops a kinematic body turned dynamic.
  s.effective = BodyKind::Static;
  w.apply_kind(s);
  w.add_to_world(s);
  return id;
}

// Takes things down in order of dependence: joints while both bodies exist, then the body out of
// the world, then the body itself, and last the shapes it pointed to. The joint loop ends because
// drop_joint erases the joint from this body's list. An id that is no longer valid is ignored.
void PhysicsWorld::destroy_body(BodyId id) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s) return;
  while (!s->joints.empty()) w.drop_joint(s->joints.back());
  w.forget_overlaps(id);
  w.remove_from_world(*s);
  s->body.reset();
  s->shapes.clear();
  s->mesh_arrays.clear();
  s->meshes.clear();
  s->desc = BodyDesc{};
  w.bodies.remove(id);
}

bool PhysicsWorld::is_valid(BodyId id) const { return impl_->get(id) != nullptr; }

size_t PhysicsWorld::body_count() const { return impl_->bodies.live_count(); }

void PhysicsWorld::set_kind(BodyId id, BodyKind kind) { impl_->rebuild_with(id, &BodyDesc::kind, kind); }

// The kind asked for, not the one in effect: a dynamic body with a mesh still answers Dynamic.
BodyKind PhysicsWorld::kind(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.kind : BodyKind::Static;
}

// The value is kept for any kind, so a kinematic body given 5 kg weighs that once it turns
// dynamic. mass() returns it as given, even where Bullet gets the one-gram minimum.
void PhysicsWorld::set_mass(BodyId id, float kg) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  s->desc.mass = kg;
  if (s->effective != BodyKind::Dynamic) return;
  float m = std::max(kg, 0.001f);
  btVector3 inertia(0, 0, 0);
  s->body->getCollisionShape()->calculateLocalInertia(m, inertia);
  s->body->setMassProps(m, inertia);
  s->body->updateInertiaTensor();
}

float PhysicsWorld::mass(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.mass : 0.0f;
}

void PhysicsWorld::set_use_gravity(BodyId id, bool on) { impl_->rebuild_with(id, &BodyDesc::use_gravity, on); }

bool PhysicsWorld::use_gravity(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s && s->desc.use_gravity;
}

void PhysicsWorld::set_trigger(BodyId id, bool on) { impl_->rebuild_with(id, &BodyDesc::is_trigger, on); }

bool PhysicsWorld::is_trigger(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s && s->desc.is_trigger;
}

void PhysicsWorld::set_moves(BodyId id, bool on) { impl_->rebuild_with(id, &BodyDesc::moves, on); }

void PhysicsWorld::set_layer(BodyId id, uint32_t layer) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  // Unlike create_body, which falls back to layer 0, a bad layer here leaves the body where it is.
  if (layer >= kLayerCount) {
    impl_->warn_once(8, "physics: layer " + std::to_string(layer) + " is out of 0..31; kept " +
                            std::to_string(s->desc.layer));
    return;
  }
  if (s->desc.layer == layer) return;
  // Equal rows mean both layers ignore the same layers, so the pairs already found stay right and
  // only the counts and the slot change.
  const bool same_row = impl_->ignores[s->desc.layer] == impl_->ignores[layer];
  if (s->in_world) {
    impl_->count_in_layer(*s, s->desc.layer, -1);
    impl_->count_in_layer(*s, layer, +1);
  }
  s->desc.layer = layer;  // queries read it from the slot
  if (same_row) return;
  // A different row can refuse pairs that exist and allow ones that do not, so both are worked out
  // again, over current bounds.
  impl_->flush_bounds();
  impl_->drop_refused_pairs();
  impl_->add_allowed_pairs(*s, [](const BodySlot&) { return true; });
}

uint32_t PhysicsWorld::layer(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.layer : 0;
}

void PhysicsWorld::set_user(BodyId id, uint64_t user) {
  if (BodySlot* s = impl_->get(id)) s->desc.user = user;
}

uint64_t PhysicsWorld::user(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.user : 0;
}

void PhysicsWorld::set_friction(BodyId id, float friction) {
  if (BodySlot* s = impl_->get(id)) {
    s->desc.friction = friction;
    s->body->setFriction(friction);
  }
}

void PhysicsWorld::set_damping(BodyId id, float linear, float angular) {
  if (BodySlot* s = impl_->get(id)) {
    s->desc.linear_damping = linear;
    s->desc.angular_damping = angular;
    s->body->setDamping(linear, angular);
  }
}

// A disabled body keeps its slot, pose and settings and only leaves the world. Setting the state
// it already has does nothing.
void PhysicsWorld::set_enabled(BodyId id, bool on) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s || s->enabled == on) return;
  s->enabled = on;
  if (on) {
    w.add_to_world(*s);
    // A body that was asleep when disabled would otherwise stay hanging where its support may have
    // gone.
    if (s->effective == BodyKind::Dynamic) s->body->activate(true);
  } else {
    w.forget_overlaps(id);
    w.remove_from_world(*s);
  }
  // Has to follow the change above, since sync_joint decides by in_world.
  w.sync_joints(*s);
}

bool PhysicsWorld::enabled(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s && s->enabled;
}

// Swaps one shape and leaves the object where it is. A bad index or a non-finite shape changes
// nothing.
void PhysicsWorld::set_shape(BodyId id, size_t index, const Shape& shape) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s || index >= s->desc.shapes.size()) return;
  if (!finite(shape)) {
    w.warn_once(32, kNonFinite);
    return;
  }
  // Both poses are taken back to the object's before the rebuild, while to_body still belongs to
  // the old shape. If a lone shape's centre goes from y = 1 to y = 2 on an object at 0, the Bullet
  // body moves from 1 to 2 and the object stays at 0.
  btTransform origin = w.object_pose(*s);
  btTransform interpolation = s->body->getInterpolationWorldTransform() * s->to_body.inverse();
  w.rebuild(*s, [&] {
    s->desc.shapes[index] = shape;
    // The new root is set right away, since build_shapes has freed the one the body held.
    s->body->setCollisionShape(w.build_shapes(*s));
    s->body->setWorldTransform(origin * s->to_body);
    s->body->setInterpolationWorldTransform(interpolation * s->to_body);
  });
  w.sync_joints(*s);
}

// Points into the body's own description, so it must not be kept past the body's life; null for a
// bad id or index.
const Shape* PhysicsWorld::shape(BodyId id, size_t index) const {
  const BodySlot* s = impl_->get(id);
  return (s && index < s->desc.shapes.size()) ? &s->desc.shapes[index] : nullptr;
}

size_t PhysicsWorld::shape_count(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? s->desc.shapes.size() : 0;
}

glm::vec3 PhysicsWorld::position(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(impl_->object_pose(*s).getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::rotation(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(impl_->object_pose(*s).getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Gives the object's pose, with the shape offset taken out, or the origin unrotated for an invalid
// id.
void PhysicsWorld::pose(BodyId id, glm::vec3& position, glm::quat& rotation) const {
  const BodySlot* s = impl_->get(id);
  if (!s) {
    position = glm::vec3(0.0f);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const btTransform pose = impl_->object_pose(*s);
  position = to_glm(pose.getOrigin());
  rotation = to_glm(pose.getRotation());
}

// A jump: the interpolation pose is set along with the real one, so a kinematic body gets no
// velocity from the distance. Velocity it already has is left alone. A non-finite pose is refused.
void PhysicsWorld::set_pose(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s) return;
  if (!finite_pose(position, rotation)) {
    w.warn_once(32, kNonFinite);
    return;
  }
  btTransform pose = bt_pose(position, rotation) * s->to_body;
  s->body->setWorldTransform(pose);
  s->body->setInterpolationWorldTransform(pose);
  if (s->effective == BodyKind::Dynamic) s->body->activate(true);
  // A disabled body has no proxy to update; it gets its bounds when it is added again.
  if (s->in_world) w.defer_bounds(*s, id.index);
}

void PhysicsWorld::set_position(BodyId id, glm::vec3 p) { set_pose(id, p, rotation(id)); }

void PhysicsWorld::set_rotation(BodyId id, glm::quat q) { set_pose(id, position(id), q); }

// For moves that should push and carry others: a shift of 0.1 m in a step of 1/60 s gives the body
// 6 m/s. Bodies that are not kinematic in effect are ignored.
void PhysicsWorld::move_kinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl& w = *impl_;
  BodySlot* s = w.get(id);
  if (!s || s->effective != BodyKind::Kinematic) return;
  if (!finite_pose(position, rotation)) {
    w.warn_once(32, kNonFinite);
    return;
  }
  // Only the target: the step derives the velocity from the last pose.
  s->body->setWorldTransform(bt_pose(position, rotation) * s->to_body);
  if (s->in_world) w.defer_bounds(*s, id.index);
}

glm::vec3 PhysicsWorld::linear_velocity(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::set_linear_velocity(BodyId id, glm::vec3 v) {
  BodySlot* s = impl_->get(id);
  if (!s || s->effective != BodyKind::Dynamic) return;
  // Bullet's factor weighs only forces and impulses, so a frozen axis is taken out here: (3, 4, 5)
  // with y frozen becomes (3, 0, 5).
  s->body->setLinearVelocity(bt(v) * s->body->getLinearFactor());
  s->body->activate(true);
}

glm::vec3 PhysicsWorld::angular_velocity(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  return s ? to_glm(s->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::set_angular_velocity(BodyId id, glm::vec3 w) {
  BodySlot* s = impl_->get(id);
  if (!s || s->effective != BodyKind::Dynamic) return;
  s->body->setAngularVelocity(bt(w) * s->body->getAngularFactor());
  s->body->activate(true);
}

// Forces act over the next step, the other two kinds at once. For 2 kg and a value of 10, Force
// gives 5 m/s² and Acceleration 10 m/s², Impulse adds 5 m/s and VelocityChange 10 m/s.
void PhysicsWorld::add_force(BodyId id, glm::vec3 f, ForceMode mode) {
  BodySlot* s = impl_->get(id);
  if (!s || s->effective != BodyKind::Dynamic) return;
  btRigidBody& b = *s->body;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(bt(f)); break;
    // Multiplied by the mass that Bullet will divide by, so it needs the same minimum as
    // apply_kind.
    case ForceMode::Acceleration: b.applyCentralForce(bt(f) * std::max(s->desc.mass, 0.001f)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(bt(f)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + bt(f) * b.getLinearFactor()); break;
  }
  b.activate(true);
}

// Kept in the slot as well, because apply_kind sets the factors anew. The new factor must be in
// place before the last line, which uses it to stop any spin about a frozen axis.
void PhysicsWorld::set_freeze_rotation(BodyId id, glm::bvec3 frozen) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  s->freeze_rotation = frozen;
  set_angular_factor(*s->body, frozen);
  s->body->setAngularVelocity(s->body->getAngularVelocity() * s->body->getAngularFactor());
}

void PhysicsWorld::set_freeze_position(BodyId id, glm::bvec3 frozen) {
  BodySlot* s = impl_->get(id);
  if (!s) return;
  s->freeze_position = frozen;
  btVector3 factor(!frozen.x, !frozen.y, !frozen.z);
  s->body->setLinearFactor(factor);
  s->body->setLinearVelocity(s->body->getLinearVelocity() * factor);
}

// Worked out from the shape and the current pose, not read from the proxy, so it is right even
// while a bounds update is pending.
Aabb PhysicsWorld::aabb(BodyId id) const {
  const BodySlot* s = impl_->get(id);
  if (!s) return {};
  btVector3 lo, hi;
  s->body->getAabb(lo, hi);
  return Aabb{to_glm(lo), to_glm(hi)};
}

}  // namespace sky
