// Joints between two bodies (or a body and the world), in the world only while both bodies are.
#include "platform/physics/physics_world_impl.h"

namespace sky {

void PhysicsWorld::Impl::sync_joint(JointSlot& j) {
  const BodySlot* a = get(j.a);
  const BodySlot* b = j.b ? get(j.b) : nullptr;
  bool want = a && a->in_world && (!j.b || (b && b->in_world));
  if (want == j.in_world) return;
  if (want) {
    world->addConstraint(j.constraint.get(), true);
  } else {
    world->removeConstraint(j.constraint.get());
  }
  j.in_world = want;
}

void PhysicsWorld::Impl::sync_joints(BodySlot& s) {
  for (uint32_t ji : s.joints) sync_joint(joints[ji]);
}

void PhysicsWorld::Impl::drop_joint(uint32_t index) {
  JointSlot& j = joints[index];
  if (j.in_world) world->removeConstraint(j.constraint.get());
  j.in_world = false;
  j.constraint.reset();
  for (BodyId end : {j.a, j.b}) {
    if (BodySlot* s = get(end)) std::erase(s->joints, index);
  }
  joints.remove(joints.id_of(index));
}

namespace {

// Bullet's joints give a little under load by default (a 2 m link stretched
// by a quarter at the bottom of a swing); ropes and ragdolls want them firm.
void stiffen(btTypedConstraint& c) {
  constexpr btScalar kErp = 0.8f;
  if (c.getConstraintType() == POINT2POINT_CONSTRAINT_TYPE) {
    c.setParam(BT_CONSTRAINT_ERP, kErp);
    return;
  }
  if (c.getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE)
    for (int axis = 0; axis < 6; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kErp, axis);
}

}  // namespace

// Every joint kind: both ends checked, the constraint made from the two
// Bullet bodies (b the fixed body for a joint to the world), then recorded.
template <class Make>
JointId PhysicsWorld::add_joint(BodyId a, BodyId b, Make&& make) {
  Impl& w = *impl_;
  BodySlot* sa = w.get(a);
  BodySlot* sb = b ? w.get(b) : nullptr;
  if (!sa || (b && !sb) || sa == sb) return {};
  btRigidBody& ra = *sa->body;
  btRigidBody& rb = sb ? *sb->body : btTypedConstraint::getFixedBody();
  const JointId id = w.joints.add();
  const uint32_t index = id.index;
  JointSlot& j = w.joints[index];
  j.in_world = false;
  j.a = a;
  j.b = sb ? b : BodyId{};
  j.constraint = make(ra, rb, sb != nullptr);
  stiffen(*j.constraint);
  sa->joints.push_back(index);
  if (sb) sb->joints.push_back(index);
  w.sync_joint(j);
  ra.activate(true);
  if (sb) rb.activate(true);
  return id;
}

JointId PhysicsWorld::add_fixed_joint(BodyId a, BodyId b) {
  return add_joint(a, b, [](btRigidBody& ra, btRigidBody& rb, bool) -> std::unique_ptr<btTypedConstraint> {
    // Frames chosen so that the current relative pose is the one held.
    btTransform frame_in_a = ra.getWorldTransform().inverse() * rb.getWorldTransform();
    return std::make_unique<btFixedConstraint>(ra, rb, frame_in_a, btTransform::getIdentity());
  });
}

JointId PhysicsWorld::add_point_joint(BodyId a, BodyId b, glm::vec3 pivot) {
  if (!finite(pivot)) return {};
  return add_joint(a, b, [&](btRigidBody& ra, btRigidBody& rb, bool has_b) -> std::unique_ptr<btTypedConstraint> {
    const btVector3 in_a = ra.getWorldTransform().inverse() * bt(pivot);
    if (!has_b) return std::make_unique<btPoint2PointConstraint>(ra, in_a);
    const btVector3 in_b = rb.getWorldTransform().inverse() * bt(pivot);
    return std::make_unique<btPoint2PointConstraint>(ra, rb, in_a, in_b);
  });
}

JointId PhysicsWorld::add_cone_joint(BodyId a, BodyId b, glm::vec3 pivot, glm::vec3 axis, float swing, float twist) {
  if (!finite(pivot) || !finite(axis) || glm::dot(axis, axis) < 1e-12f || !(swing > 0) || !(twist > 0) ||
      !std::isfinite(swing) || !std::isfinite(twist))
    return {};
  // Bullet twists about the frame's x axis: build a world frame whose x is `axis`.
  const glm::vec3 x = glm::normalize(axis);
  const glm::vec3 helper = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 z = glm::normalize(glm::cross(x, helper));
  const glm::vec3 y = glm::cross(z, x);
  btTransform frame;
  frame.setBasis(btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z));
  frame.setOrigin(bt(pivot));
  // Always the two-body form: Bullet's one-body form reads A's frame as a
  // world frame for the fixed end, which pins a body anywhere but at the origin wrongly.
  return add_joint(a, b, [&](btRigidBody& ra, btRigidBody& rb, bool) -> std::unique_ptr<btTypedConstraint> {
    auto c = std::make_unique<btConeTwistConstraint>(ra, rb, ra.getWorldTransform().inverse() * frame,
                                                     rb.getWorldTransform().inverse() * frame);
    c->setLimit(swing, swing, twist);
    return c;
  });
}

JointId PhysicsWorld::add_hinge_joint(BodyId a, BodyId b, glm::vec3 pivot, glm::vec3 axis) {
  if (!finite(pivot) || !finite(axis) || glm::dot(axis, axis) < 1e-12f) return {};
  const glm::vec3 unit = glm::normalize(axis);
  return add_joint(a, b, [&](btRigidBody& ra, btRigidBody& rb, bool has_b) -> std::unique_ptr<btTypedConstraint> {
    const btTransform& ta = ra.getWorldTransform();
    const btVector3 pivot_a = ta.inverse() * bt(pivot);
    const btVector3 axis_a = ta.getBasis().transpose() * bt(unit);
    if (!has_b) return std::make_unique<btHingeConstraint>(ra, pivot_a, axis_a);
    const btTransform& tb = rb.getWorldTransform();
    const btVector3 pivot_b = tb.inverse() * bt(pivot);
    const btVector3 axis_b = tb.getBasis().transpose() * bt(unit);
    return std::make_unique<btHingeConstraint>(ra, rb, pivot_a, pivot_b, axis_a, axis_b);
  });
}

void PhysicsWorld::remove_joint(JointId id) {
  Impl& w = *impl_;
  JointSlot* j = w.get(id);
  if (!j) return;
  for (BodyId end : {j->a, j->b}) {
    if (BodySlot* s = w.get(end); s && s->effective == BodyKind::Dynamic) s->body->activate(true);
  }
  w.drop_joint(id.index);
}

bool PhysicsWorld::is_valid(JointId id) const { return const_cast<Impl&>(*impl_).get(id) != nullptr; }

}  // namespace sky
