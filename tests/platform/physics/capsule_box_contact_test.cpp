#include "platform/physics/capsule_box_contact.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"
#include "test_bodies.h"

namespace sky {
namespace {

// One contact as the box sees it: normal from the box out to the capsule,
// point on the box's surface, depth < 0 when they overlap.
struct Contact {
  btVector3 normal, point;
  btScalar depth;
};

// How the pair reaches the algorithm: in either order on a manifold of its
// own, or (as the children of a compound shape do) on one handed in that
// holds the box first.
enum class Order { CapsuleFirst, BoxFirst, HandedInBoxFirst };
const char* name(Order o) {
  switch (o) {
    case Order::CapsuleFirst: return "capsule first";
    case Order::BoxFirst: return "box first";
    case Order::HandedInBoxFirst: return "on a manifold handed in";
  }
  return "";
}
constexpr Order kOrders[] = {Order::CapsuleFirst, Order::BoxFirst, Order::HandedInBoxFirst};
// Bullet's general algorithm puts its points on the pair's second body
// whatever order a handed-in manifold holds (a compound never hands one over
// the other way round), so the answer to compare with there is its box-first one.
Order reference(Order o) { return o == Order::HandedInBoxFirst ? Order::BoxFirst : o; }

// Runs one narrow-phase pass of `dispatcher` over the pair and reads back
// the manifold the way the solver will see it.
std::vector<Contact> contacts(btCollisionDispatcher& dispatcher, btCollisionObject& capsule, btCollisionObject& box,
                              Order order) {
  btCollisionObject& first = order == Order::BoxFirst ? box : capsule;
  btCollisionObject& second = order == Order::BoxFirst ? capsule : box;
  btCollisionObjectWrapper w0(nullptr, first.getCollisionShape(), &first, first.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper w1(nullptr, second.getCollisionShape(), &second, second.getWorldTransform(), -1, -1);
  btPersistentManifold* handed = order == Order::HandedInBoxFirst ? dispatcher.getNewManifold(&box, &capsule) : nullptr;
  btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&w0, &w1, handed, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&w0, &w1);
  btDispatcherInfo info;
  algorithm->processCollision(&w0, &w1, info, &result);
  btManifoldArray manifolds;
  algorithm->getAllContactManifolds(manifolds);
  if (handed) manifolds.push_back(handed);
  std::vector<Contact> out;
  for (int m = 0; m < manifolds.size(); ++m) {
    const btPersistentManifold* manifold = manifolds[m];
    const bool box_is_b = manifold->getBody1() == &box;
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      out.push_back(box_is_b ? Contact{p.m_normalWorldOnB, p.m_positionWorldOnB, p.getDistance()}
                             : Contact{-p.m_normalWorldOnB, p.m_positionWorldOnA, p.getDistance()});
    }
  }
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  if (handed) dispatcher.releaseManifold(handed);
  return out;
}

btTransform pose(btVector3 at, btVector3 axis = btVector3(1, 0, 0), btScalar degrees = 0) {
  return btTransform(btQuaternion(axis.normalized(), btRadians(degrees)), at);
}

// Bullet's own dispatcher beside one with our algorithm registered.
struct Dispatchers {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher bullet{&config};
  btCollisionDispatcher ours{&config};
  CapsuleBoxContacts contacts{config};
  Dispatchers() { contacts.register_with(ours); }
};

struct PoseCase {
  const char* name;
  btVector3 half;          // the box's half size, margin inside it as our colliders make it
  btTransform box;
  btTransform capsule;     // 0.3 m radius, 1.8 m tall
  bool touches;
  bool unique_point;       // false where a stretch of the capsule is equally close
};

// A floor slab of 40 x 1 x 40 m whose top is y = 0, and a 2 m crate on it.
const btVector3 kFloor(20, 0.5f, 20);
const btVector3 kCrate(1, 1, 1);

std::vector<PoseCase> pose_cases() {
  const btTransform floor = pose({0, -0.5f, 0});
  const btTransform crate = pose({0, 1, 0});
  const btTransform tilted = pose({0.5f, 1, -0.3f}, {1, 0.4f, 0.7f}, 35);
  std::vector<PoseCase> cases = {
      {"resting on the floor, sunk 1 mm", kFloor, floor, pose({3, 0.899f, -2}), true, true},
      {"hovering 1 cm over the floor", kFloor, floor, pose({3, 0.91f, -2}), true, true},
      {"just out of reach over the floor", kFloor, floor, pose({3, 0.95f, -2}), false, true},
      {"far out over the floor's edge, beside it", kFloor, floor, pose({20.31f, -0.2f, 0}), true, false},
      {"leaning on a side", kCrate, crate, pose({1.298f, 1, 0.2f}), true, false},
      {"sitting on the top edge", kCrate, crate, pose({1.1f, 2.8676f, 0}), true, true},
      {"sitting on a top corner", kCrate, crate, pose({1.1f, 2.85f, 1.1f}), true, true},
      {"tilted, the low cap on the top face", kCrate, crate, pose({0.3f, 2.8f, 0}, {0, 0, 1}, 30), true, true},
      {"lying across the top edge, sloping down", kCrate, crate, pose({1, 2.296f, 0}, {0, 0, 1}, 80), true, true},
      {"lying flat on the top face", kCrate, crate, pose({0, 2.299f, 0}, {1, 0, 0}, 90), true, false},
      {"under a tilted box's face", kCrate, tilted, tilted * pose({0.2f, -1.88f, 0.1f}, {0, 0, 1}, 10), true, true},
      {"lying beside a tilted box's edge", kCrate, tilted, tilted * pose({1.199f, 0, 1.199f}, {1, 0, 1}, 90), true, true},
      {"just out of reach of a tilted box's edge", kCrate, tilted, tilted * pose({1.225f, 1.5f, 1.225f}), false, false},
  };
  return cases;
}

TEST(CapsuleBoxContact, ContactsMatchBulletsOwnInEveryPoseAndOrder) {
  Dispatchers d;
  btCapsuleShape capsule_shape(0.3f, 1.2f);
  for (const PoseCase& c : pose_cases()) {
    btBoxShape box_shape(c.half);
    btCollisionObject capsule, box;
    capsule.setCollisionShape(&capsule_shape);
    box.setCollisionShape(&box_shape);
    capsule.setWorldTransform(c.capsule);
    box.setWorldTransform(c.box);
    for (Order order : kOrders) {
      SCOPED_TRACE(std::string(c.name) + ", " + name(order));
      const std::vector<Contact> theirs = contacts(d.bullet, capsule, box, reference(order));
      const std::vector<Contact> mine = contacts(d.ours, capsule, box, order);
      ASSERT_EQ(theirs.size(), c.touches ? 1u : 0u) << "the case itself is off";
      ASSERT_EQ(mine.size(), theirs.size());
      if (mine.empty()) continue;
      const Contact& a = mine[0];
      const Contact& b = theirs[0];
      // Bullet's iterative search stops within about 1e-4 of the answer.
      EXPECT_NEAR(a.normal.length(), 1, 1e-5f);
      EXPECT_GT(a.normal.dot(b.normal), 1 - 1e-4f) << "normal (" << a.normal.x() << ", " << a.normal.y() << ", "
                                                   << a.normal.z() << ")";
      EXPECT_NEAR(a.depth, b.depth, 2e-4f);
      if (c.unique_point) {
        EXPECT_LT((a.point - b.point).length(), 1e-3f);
      }
      // Wherever it sits, the point lies on the box's surface: its core
      // grown by the margin, so rounded along the edges.
      const btVector3 core = c.half - btVector3(1, 1, 1) * box_shape.getMargin();
      const btVector3 local = c.box.invXform(a.point);
      const btVector3 nearest(btClamped(local.x(), -core.x(), core.x()), btClamped(local.y(), -core.y(), core.y()),
                              btClamped(local.z(), -core.z(), core.z()));
      EXPECT_NEAR((local - nearest).length(), box_shape.getMargin(), 1e-4f) << "on the surface";
      EXPECT_GT((c.box.getBasis() * (local - nearest)).dot(a.normal), 0.99f * box_shape.getMargin())
          << "the normal leaves the surface there";
    }
  }
}

TEST(CapsuleBoxContact, DeepAndTurningCapsulesGetBulletsOwnContacts) {
  Dispatchers d;
  btCapsuleShape capsule_shape(0.3f, 1.2f);
  btBoxShape box_shape(kCrate);
  btCollisionObject box;
  box.setCollisionShape(&box_shape);
  box.setWorldTransform(pose({0, 1, 0}));
  // A ragdoll limb: a dynamic body free to turn, sitting on the top corner.
  btRigidBody limb(btRigidBody::btRigidBodyConstructionInfo(2, nullptr, &capsule_shape));
  limb.setWorldTransform(pose({1.1f, 2.85f, 1.1f}, {1, 0, 0}, 20));
  // The core of a character's capsule inside the box (rotation locked: no turning).
  btRigidBody sunk(btRigidBody::btRigidBodyConstructionInfo(70, nullptr, &capsule_shape));
  sunk.setAngularFactor(btVector3(0, 0, 0));
  sunk.setWorldTransform(pose({0.7f, 1.2f, 0.2f}));
  struct {
    const char* name;
    btCollisionObject* capsule;
    float tolerance;  // 0: the very same contact, bit for bit
  } cases[] = {{"limb free to turn", &limb, 0}, {"core sunk into the box", &sunk, 1e-4f}};
  for (const auto& c : cases) {
    for (Order order : kOrders) {
      SCOPED_TRACE(std::string(c.name) + ", " + name(order));
      // Free to turn, the pair is left to Bullet as it comes, handed-in manifold and all.
      const std::vector<Contact> theirs =
          contacts(d.bullet, *c.capsule, box, c.tolerance == 0 ? order : reference(order));
      const std::vector<Contact> mine = contacts(d.ours, *c.capsule, box, order);
      ASSERT_EQ(theirs.size(), 1u);
      ASSERT_EQ(mine.size(), 1u);
      if (c.tolerance == 0) {
        EXPECT_EQ(mine[0].normal, theirs[0].normal);
        EXPECT_EQ(mine[0].point, theirs[0].point);
        EXPECT_EQ(mine[0].depth, theirs[0].depth);
        continue;
      }
      EXPECT_GT(mine[0].normal.dot(theirs[0].normal), 1 - c.tolerance);
      EXPECT_NEAR(mine[0].depth, theirs[0].depth, c.tolerance);
      EXPECT_LT((mine[0].point - theirs[0].point).length(), c.tolerance);
    }
  }
}

TEST(CapsuleBoxContact, SegmentAndBoxClosestPoints) {
  const btVector3 half(1, 1, 1);
  struct {
    const char* name;
    btVector3 a, b;
    btScalar distance, t;
    btVector3 on_box;
  } cases[] = {
      {"upright over the top face", {0.2f, 1.5f, 0.3f}, {0.2f, 3, 0.3f}, 0.5f, 0, {0.2f, 1, 0.3f}},
      {"upright beside a face: the middle of the stretch level with it", {1.5f, 0, 0}, {1.5f, 4, 0}, 0.5f, 0.125f,
       {1, 0.5f, 0}},
      {"across an edge, closest where it passes over it", {3, 2, -1}, {-1, 2, 3}, 1, 0.5f, {1, 1, 1}},
      {"down at a corner", {3, 3, 3}, {2, 2, 2}, std::sqrt(3.0f), 1, {1, 1, 1}},
      {"through the box", {-2, 0.5f, 0}, {2, 0.5f, 0}, 0, 0.5f, {0, 0.5f, 0}},
      {"a point (no length) off a face", {0.5f, 0.5f, -3}, {0.5f, 0.5f, -3}, 2, 0.5f, {0.5f, 0.5f, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    btScalar t = -1;
    btVector3 on_box;
    const btScalar d2 = segment_box_closest(c.a, c.b, half, t, on_box);
    EXPECT_NEAR(std::sqrt(d2), c.distance, 1e-5f);
    if (c.distance > 0) {
      EXPECT_NEAR(t, c.t, 1e-5f);
      EXPECT_LT((on_box - c.on_box).length(), 1e-5f);
    }
  }
}

// The same pair in a whole world, both orders of the pair: with the floor
// made first the broadphase hands the pair over box first, and the other way
// round with the character made first.
class CapsuleBoxWorld : public ::testing::TestWithParam<bool> {
protected:
  static constexpr float kStep = 0.02f;
  PhysicsWorld world;

  BodyId add_box(glm::vec3 size, glm::vec3 at) {
    BodyDesc d;
    d.shapes = {Shape::box(size)};
    d.position = at;
    return world.create_body(d);
  }

  // Floor (top at y = 0) and the character, in the order of the parameter.
  BodyId floor_and_character(glm::vec3 feet) {
    const bool floor_first = GetParam();
    if (floor_first) add_box({40, 1, 40}, {0, -0.5f, 0});
    BodyId hero = test_bodies::add_character(world, feet);
    if (!floor_first) add_box({40, 1, 40}, {0, -0.5f, 0});
    return hero;
  }

  // Walks at `v` (m/s across the floor) for `steps`, as locomotion does: the
  // fall is the body's own.
  void walk(BodyId hero, glm::vec3 v, int steps) {
    for (int i = 0; i < steps; ++i) {
      world.set_linear_velocity(hero, {v.x, world.linear_velocity(hero).y, v.z});
      world.step(kStep);
    }
  }
};

TEST_P(CapsuleBoxWorld, ACharacterStandsStillOnABoxFloor) {
  BodyId hero = floor_and_character({1, 0.05f, 2});
  for (int i = 0; i < 50; ++i) world.step(kStep);  // dropped 5 cm, settled
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 1000; ++i) {
    world.step(kStep);
    low = std::min(low, world.position(hero).y);
    high = std::max(high, world.position(hero).y);
  }
  EXPECT_NEAR(low, 0.0f, 1e-3f) << "stands on the floor's top, not in it or above it";
  EXPECT_LT(high - low, 1e-4f) << "no bobbing";
  EXPECT_NEAR(world.position(hero).x, 1.0f, 1e-4f) << "no creeping";
  EXPECT_NEAR(world.position(hero).z, 2.0f, 1e-4f);
}

TEST_P(CapsuleBoxWorld, WallsStopACharacterAndLetItSlideAlong) {
  BodyId hero = floor_and_character({0, 0, 0});
  add_box({1, 3, 20}, {3, 1.5f, 0});  // its near face at x = 2.5
  walk(hero, {2, 0, 0}, 150);
  EXPECT_NEAR(world.position(hero).x, 2.5f - 0.3f, 0.01f) << "stops at the wall";
  EXPECT_NEAR(world.position(hero).y, 0.0f, 1e-3f);
  const glm::vec3 at_wall = world.position(hero);
  walk(hero, {2, 0, 1.5f}, 100);  // 2 s into the wall and along it
  EXPECT_NEAR(world.position(hero).x, 2.2f, 0.01f) << "still held by the wall";
  EXPECT_GT(world.position(hero).z - at_wall.z, 0.5f * 1.5f * 2.0f) << "slides along it";
  EXPECT_NEAR(world.position(hero).y, 0.0f, 1e-3f);
}

TEST_P(CapsuleBoxWorld, ACharacterSunkIntoACrateIsPushedOut) {
  BodyId hero = floor_and_character({10, 0, 10});
  add_box({2, 2, 2}, {0, 1, 0});
  // Teleported into the crate: the capsule's core runs through its middle.
  world.set_position(hero, {0.4f, 0.2f, 0.1f});
  for (int i = 0; i < 150; ++i) world.step(kStep);
  const glm::vec3 p = world.position(hero);
  const bool beside = std::max(std::abs(p.x), std::abs(p.z)) > 1 + 0.3f - 0.02f;
  const bool on_top = p.y > 2 - 0.02f;
  EXPECT_TRUE(beside || on_top) << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
  EXPECT_GT(p.y, -0.02f) << "not through the floor";
}

INSTANTIATE_TEST_SUITE_P(BothOrders, CapsuleBoxWorld, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "FloorFirst" : "CharacterFirst");
                         });

}  // namespace
}  // namespace sky
