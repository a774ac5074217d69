#include "platform/physics/box_ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace sky {
namespace {

// What Bullet's own per-body ray test reports for one body.
struct Answer {
  bool hit = false;
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  const btCollisionObject* body = nullptr;
};

Answer bullet_ray(const btVector3& from, const btVector3& to, btCollisionObject& body, btScalar closest = 1) {
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  cb.m_closestHitFraction = closest;
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), &body, body.getCollisionShape(),
                                  body.getWorldTransform(), cb);
  return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld, cb.m_hitPointWorld, cb.m_collisionObject};
}

Answer our_ray(const btVector3& from, const btVector3& to, const btCollisionObject& body, btScalar closest = 1) {
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  cb.m_closestHitFraction = closest;
  ray_test_body(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), &body,
                cb);
  return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld, cb.m_hitPointWorld, cb.m_collisionObject};
}

std::string describe(const btVector3& v) {
  return "(" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " + std::to_string(v.z()) + ")";
}

// A static box as the physics world builds one: a btBoxShape of the collider's
// half size (Bullet's default margin inside it), posed by the body.
struct BoxBody {
  std::unique_ptr<btBoxShape> shape;
  btCollisionObject body;
  BoxBody(btVector3 half, btQuaternion rotation, btVector3 position) : shape(std::make_unique<btBoxShape>(half)) {
    body.setCollisionShape(shape.get());
    body.setWorldTransform(btTransform(rotation, position));
  }
};

struct BoxCase {
  const char* name;
  btVector3 half;
  btQuaternion rotation;
  btVector3 position;
};

const BoxCase kBoxes[] = {
    {"unit cube at the origin", {0.5f, 0.5f, 0.5f}, btQuaternion::getIdentity(), {0, 0, 0}},
    {"flat floor slab", {20, 0.5f, 20}, btQuaternion::getIdentity(), {0, -0.5f, 0}},
    {"long wall turned about y", {4, 1.5f, 0.2f}, btQuaternion(btVector3(0, 1, 0), 0.7f), {3, 1.5f, -7}},
    {"tilted ramp", {2, 0.1f, 5}, btQuaternion(btVector3(1, 0, 0), 0.3f), {-12, 0.4f, 30}},
    {"skewed crate far away", {0.3f, 1.2f, 0.8f}, btQuaternion(btVector3(1, 2, 3).normalized(), 1.1f), {250, 12, -400}},
    {"thin plate thinner than the margin", {1, 0.02f, 1}, btQuaternion(btVector3(0, 0, 1), -0.2f), {0, 2, 0}},
};

// Bullet's convex cast stops a little before the surface (up to a few
// centimetres on large boxes) and tilts the normal near edges, so the slab
// test is held to the box itself and to Bullet only within that slack.
TEST(BoxRay, SeededRaysHitTheBoxSurfaceOnTheEnteredFaceAndBulletAgreesWithinItsSlack) {
  constexpr btScalar kBulletSlack = 0.08f;  // metres off the face
  for (const BoxCase& c : kBoxes) {
    SCOPED_TRACE(c.name);
    BoxBody box(c.half, c.rotation, c.position);
    const btTransform& pose = box.body.getWorldTransform();
    const btVector3 half = box.shape->getHalfExtentsWithMargin();
    const btScalar reach = 3 * c.half.length();
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1, 1);
    int hits = 0, undecided = 0, rays = 0;
    for (int i = 0; i < 2000; ++i) {
      // Origins around the box; half of the rays aim at a point of the box
      // (mostly hits), the rest go anywhere (mostly misses).
      btVector3 from = pose(btVector3(unit(rng), unit(rng), unit(rng)) * reach);
      btVector3 target = i % 2 ? pose(btVector3(unit(rng) * c.half.x(), unit(rng) * c.half.y(), unit(rng) * c.half.z()))
                               : pose(btVector3(unit(rng), unit(rng), unit(rng)) * reach);
      btVector3 to = from + (target - from) * (0.5f + 2 * std::abs(unit(rng)));
      btScalar fraction = 0;
      btVector3 normal;
      BoxRay ours = ray_box(from, to, half, pose, fraction, normal);
      ++rays;
      SCOPED_TRACE("ray " + std::to_string(i) + " from " + describe(from) + " to " + describe(to));
      if (ours == BoxRay::Undecided) {
        ++undecided;
        continue;
      }
      // The segment in the box's frame, sampled: a miss has no sample inside.
      const btTransform into = pose.inverse();
      auto inside = [&](const btVector3& world) {
        const btVector3 l = into(world);
        return std::abs(l.x()) < half.x() && std::abs(l.y()) < half.y() && std::abs(l.z()) < half.z();
      };
      if (ours == BoxRay::Miss) {
        for (int k = 0; k <= 400; ++k) ASSERT_FALSE(inside(from.lerp(to, k / 400.0f))) << "a miss that passes through";
        continue;
      }
      ++hits;
      // The hit point is on the surface, on the face whose outward normal is reported.
      const btVector3 local = into(from.lerp(to, fraction));
      const btVector3 local_normal = pose.getBasis().transpose() * normal;
      int axis = local_normal.closestAxis();
      EXPECT_NEAR(std::abs(local_normal[axis]), 1, 1e-5) << "the normal is a face's";
      EXPECT_NEAR(local[axis] * local_normal[axis], half[axis], 1e-4 * std::max<btScalar>(1, half[axis]))
          << "the point lies on that face";
      for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(local[k]), half[k] * (1 + 1e-4f) + 1e-4f);
      EXPECT_LT(normal.dot(to - from), 0) << "the face is entered, not left";
      EXPECT_FALSE(inside(from.lerp(to, fraction * 0.999f))) << "nothing of the box before the hit";
      // Bullet sees the same hit, a little early.
      Answer bullet = bullet_ray(from, to, box.body);
      ASSERT_TRUE(bullet.hit);
      const btVector3 exact = from.lerp(to, fraction), early = from.lerp(to, bullet.fraction);
      EXPECT_NEAR(normal.dot(early - exact), 0, kBulletSlack) << "Bullet's stop is that far off the face";
    }
    // The fast path must answer almost every ray, or the frame gains nothing.
    EXPECT_GT(hits, rays / 5);
    EXPECT_LT(undecided, rays / 50);
  }
}

TEST(BoxRay, TouchingCasesAreLeftToBulletAndClearOnesAreAnswered) {
  // A 2 x 2 x 2 box at the origin.
  BoxBody box({1, 1, 1}, btQuaternion::getIdentity(), {0, 0, 0});
  struct Case {
    const char* name;
    btVector3 from, to;
    BoxRay expected;
  };
  const Case cases[] = {
      {"straight down onto the top", {0.2f, 3, -0.3f}, {0.2f, -3, -0.3f}, BoxRay::Hit},
      {"down, parallel to two face pairs, beside the box", {1.5f, 3, 0}, {1.5f, -3, 0}, BoxRay::Miss},
      {"pointing away", {0, 3, 0}, {0, 6, 0}, BoxRay::Miss},
      {"stopping short of the top", {0, 3, 0}, {0, 1.5f, 0}, BoxRay::Miss},
      {"passing over a corner", {-3, 1.2f, -3}, {3, 1.2f, 3}, BoxRay::Miss},
      {"starting inside", {0, 0, 0}, {0, -5, 0}, BoxRay::Undecided},
      {"starting on the top face", {0, 1, 0}, {0, -5, 0}, BoxRay::Undecided},
      {"sliding along the top face", {-3, 1, 0}, {3, 1, 0}, BoxRay::Undecided},
      {"ending on the top face", {0, 3, 0}, {0, 1, 0}, BoxRay::Undecided},
      {"through an edge", {0, 3, 3}, {0, -1, -1}, BoxRay::Undecided},
      {"through a corner", {3, 3, 3}, {-1, -1, -1}, BoxRay::Undecided},
      {"glancing onto the top", {-3, 1.001f, 0}, {3, 0.999f, 0}, BoxRay::Undecided},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    btScalar fraction = 0;
    btVector3 normal;
    EXPECT_EQ(ray_box(c.from, c.to, box.shape->getHalfExtentsWithMargin(), box.body.getWorldTransform(), fraction,
                      normal),
              c.expected);
    // Whatever path answers, the body test reports what Bullet reports.
    Answer bullet = bullet_ray(c.from, c.to, box.body);
    Answer ours = our_ray(c.from, c.to, box.body);
    ASSERT_EQ(ours.hit, bullet.hit);
    if (!bullet.hit) continue;
    EXPECT_NEAR(ours.fraction, bullet.fraction, 1e-5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ours.normal[k], bullet.normal[k], 1e-5);
  }
}

TEST(BoxRay, ReportsToTheCallbackAsBulletDoes) {
  BoxBody box({1, 0.5f, 1}, btQuaternion(btVector3(0, 1, 0), 0.4f), {0, -0.5f, 0});
  btSphereShape ball(1);
  btCollisionObject sphere;
  sphere.setCollisionShape(&ball);
  sphere.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, 0, 0)));
  struct Case {
    const char* name;
    btCollisionObject* body;
    btVector3 from, to;
    btScalar closest;  // the callback's closest hit so far
  };
  const Case cases[] = {
      {"box, nothing hit yet", &box.body, {0.1f, 2, 0.2f}, {0.1f, -2, 0.2f}, 1},
      {"box, farther than an earlier hit", &box.body, {0.1f, 2, 0.2f}, {0.1f, -2, 0.2f}, 0.3f},
      {"box, nearer than an earlier hit", &box.body, {0.1f, 2, 0.2f}, {0.1f, -2, 0.2f}, 0.7f},
      {"box, missed", &box.body, {3, 2, 0}, {3, -2, 0}, 1},
      {"sphere goes to Bullet", &sphere, {5.2f, 3, 0}, {5.2f, -3, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer bullet = bullet_ray(c.from, c.to, *c.body, c.closest);
    Answer ours = our_ray(c.from, c.to, *c.body, c.closest);
    ASSERT_EQ(ours.hit, bullet.hit);
    EXPECT_NEAR(ours.fraction, bullet.fraction, 1e-5);
    if (!bullet.hit) continue;
    EXPECT_EQ(ours.body, bullet.body);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(ours.normal[k], bullet.normal[k], 1e-5);
      EXPECT_NEAR(ours.point[k], bullet.point[k], 1e-4);
    }
  }
}

}  // namespace
}  // namespace sky
