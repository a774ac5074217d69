// The physics world: Bullet's world, the step and the layer matrix; the shapes a body is made of.
#include "platform/physics/physics_world_impl.h"

namespace sky {

// Like the other shape makers, this sets only what its kind uses and leaves the rest at the
// defaults in Shape. Sizes are not checked here.
Shape Shape::capsule(float radius, float height, glm::vec3 center) {
  Shape s;
  s.kind = ShapeKind::Capsule;
  s.radius = radius;
  s.height = height;
  s.center = center;
  return s;
}

Shape Shape::box(glm::vec3 size, glm::vec3 center) {
  Shape s;
  s.kind = ShapeKind::Box;
  s.size = size;
  s.center = center;
  return s;
}

Shape Shape::sphere(float radius, glm::vec3 center) {
  Shape s;
  s.kind = ShapeKind::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}

Shape Shape::triangle_mesh(std::shared_ptr<const TriangleMesh> mesh) {
  Shape s;
  s.kind = ShapeKind::Mesh;
  s.mesh = std::move(mesh);
  return s;
}

// The pair filter gets its owner and is installed before any body can enter the broadphase, so no
// pair is formed without the layer matrix being asked.
PhysicsWorld::Impl::Impl() {
  pair_filter.w = this;
  capsule_box.register_with(dispatcher);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pair_filter);
  world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  // Static level geometry never moves on its own; its teleports refresh
  // its bounds explicitly (and moving bodies' pushed poses before anything
  // reads the broadphase, see defer_bounds), so the step only updates
  // active bodies.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // Constraints, then bodies, then the world (members after this body).
  for (JointSlot& j : joints.all()) {
    if (j.in_world) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  for (BodySlot& s : bodies.all()) {
    if (s.in_world) world->removeRigidBody(s.body.get());
    s.body.reset();
    s.shapes.clear();
  }
  world.reset();
}

// Each kind of message needs a bit of its own: two kinds sharing one would silence each other
// after the first line.
void PhysicsWorld::Impl::warn_once(uint32_t bit, const std::string& line) {
  if (warned & bit) return;
  warned |= bit;
  debug_log(line);
}

bool PhysicsWorld::Impl::pair_allowed(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) const {
  // Each side's group must be in the other's mask; one refusal is enough to drop the pair.
  if (!(p0.m_collisionFilterGroup & p1.m_collisionFilterMask) || !(p1.m_collisionFilterGroup & p0.m_collisionFilterMask))
    return false;
  int i0 = static_cast<const btCollisionObject*>(p0.m_clientObject)->getUserIndex();
  int i1 = static_cast<const btCollisionObject*>(p1.m_clientObject)->getUserIndex();
  // An object without a body slot has no layer to look up, so the group test alone decides.
  if (i0 < 0 || i1 < 0) return true;
  return layers_collide(bodies[size_t(i0)].desc.layer, bodies[size_t(i1)].desc.layer);
}

// Returning true from processOverlap makes Bullet remove the pair from the cache, and false keeps
// it. Both bodies are woken before the removal, since a sleeping one would otherwise stay hanging
// where its support used to be.
void PhysicsWorld::Impl::drop_refused_pairs() {
  struct Drop : btOverlapCallback {
    const Impl* w = nullptr;
    bool processOverlap(btBroadphasePair& p) override {
      if (w->pair_allowed(*p.m_pProxy0, *p.m_pProxy1)) return false;
      for (btBroadphaseProxy* proxy : {p.m_pProxy0, p.m_pProxy1})
        static_cast<btCollisionObject*>(proxy->m_clientObject)->activate();
      return true;
    }
  } drop;
  drop.w = this;
  broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(glm::vec3 g) { impl_->world->setGravity(bt(g)); }

glm::vec3 PhysicsWorld::gravity() const { return to_glm(impl_->world->getGravity()); }

void PhysicsWorld::step(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0f)) return;
  // maxSubSteps 0: one internal step of exactly dt, no interpolation.
  impl_->flush_bounds(true);
  impl_->world->stepSimulation(dt, 0, dt);
  // Runs after the simulation because it reads the contact manifolds that this step has just
  // updated.
  impl_->collect_trigger_events();
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  Impl& w = *impl_;
  const int n = int(kLayerCount);
  if (a < 0 || b < 0 || a >= n || b >= n) {
    w.warn_once(16, "physics: layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                        " names a layer out of 0..31; ignored");
    return;
  }
  const uint32_t la = uint32_t(a), lb = uint32_t(b);
  // Reading one row is enough, as both rows are always written together. An unchanged setting also
  // skips the pair work below.
  if (w.layers_collide(la, lb) == collide) return;
  // add_allowed_pairs compares the bounds stored in the broadphase, so poses pushed since the last
  // flush must reach it first.
  w.flush_bounds();
  if (collide) {
    // Both rows change to keep the matrix symmetric: for layers 2 and 5, row 2 clears bit 5 and
    // row 5 clears bit 2. This comes before the pair work, which asks pair_allowed and so needs
    // the new values.
    w.ignores[la] &= ~layer_bit(lb);
    w.ignores[lb] &= ~layer_bit(la);
    // Walking only the bodies on la still finds every pair, because the predicate picks the
    // partners on lb. When la equals lb each pair comes up twice, and the findPair check skips the
    // second.
    for (BodySlot& s : w.bodies.live())
      if (s.desc.layer == la) w.add_allowed_pairs(s, [lb](const BodySlot& o) { return o.desc.layer == lb; });
  } else {
    w.ignores[la] |= layer_bit(lb);
    w.ignores[lb] |= layer_bit(la);
    w.drop_refused_pairs();
  }
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  const int n = int(kLayerCount);
  if (a < 0 || b < 0 || a >= n || b >= n) return true;
  return impl_->layers_collide(uint32_t(a), uint32_t(b));
}

}  // namespace sky
