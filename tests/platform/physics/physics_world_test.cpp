#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "test_bodies.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;
constexpr uint32_t kGround = 8;
constexpr uint32_t kEnemy = 9;
constexpr uint32_t kHitBox = 14;

class PhysicsWorldTest : public ::testing::Test {
protected:
  PhysicsWorld world;

  void run(int steps) {
    for (int i = 0; i < steps; ++i) world.step(kStep);
  }

  BodyId add(Shape shape, BodyKind kind, glm::vec3 pos, uint32_t layer = 0, bool trigger = false, uint64_t user = 0) {
    BodyDesc d;
    d.shapes = {shape};
    d.kind = kind;
    d.position = pos;
    d.layer = layer;
    d.is_trigger = trigger;
    d.user = user;
    return world.create_body(d);
  }

  // A 40 m static floor whose top is at y = 0.
  BodyId add_floor() { return add(Shape::box({40, 1, 40}, {0, -0.5f, 0}), BodyKind::Static, {0, 0, 0}, kGround); }

  // A character: origin at the feet, capsule 1.8 m tall standing on it.
  BodyId add_character(glm::vec3 feet) { return test_bodies::add_character(world, feet); }
};

TEST_F(PhysicsWorldTest, DynamicBodyFallsUnderGravityAndLandsOnTheFloor) {
  add_floor();
  BodyId ball = add(Shape::sphere(0.5f), BodyKind::Dynamic, {0, 10, 0});
  world.step(kStep);
  // One step of semi-implicit Euler: v = g dt, y -= g dt^2.
  EXPECT_NEAR(world.linear_velocity(ball).y, -9.81f * kStep, 1e-4f);
  EXPECT_NEAR(world.position(ball).y, 10.0f - 9.81f * kStep * kStep, 1e-4f);
  run(150);
  EXPECT_NEAR(world.position(ball).y, 0.5f, 0.05f);
  EXPECT_NEAR(world.linear_velocity(ball).y, 0.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, GravityOffAndForceModes) {
  struct Case {
    ForceMode mode;
    glm::vec3 input;
    float expected_vx;  // after one step, mass 2 kg
  };
  const Case cases[] = {
      {ForceMode::Force, {10, 0, 0}, 10.0f / 2.0f * kStep},
      {ForceMode::Acceleration, {10, 0, 0}, 10.0f * kStep},
      {ForceMode::Impulse, {10, 0, 0}, 10.0f / 2.0f},
      {ForceMode::VelocityChange, {10, 0, 0}, 10.0f},
  };
  for (const Case& c : cases) {
    BodyDesc d;
    d.shapes = {Shape::sphere(0.5f)};
    d.kind = BodyKind::Dynamic;
    d.mass = 2;
    d.use_gravity = false;
    d.angular_damping = 0;
    BodyId b = world.create_body(d);
    world.add_force(b, c.input, c.mode);
    world.step(kStep);
    EXPECT_NEAR(world.linear_velocity(b).x, c.expected_vx, 1e-4f) << int(c.mode);
    EXPECT_NEAR(world.linear_velocity(b).y, 0.0f, 1e-6f) << int(c.mode);
    // A continuous force lasts one step only.
    world.step(kStep);
    EXPECT_NEAR(world.linear_velocity(b).x, c.expected_vx, 1e-4f) << int(c.mode);
    world.destroy_body(b);
  }
}

TEST_F(PhysicsWorldTest, KinematicAndDynamicSwitchAtRunTime) {
  add_floor();
  BodyId box = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {0, 5, 0});
  run(5);
  world.set_kind(box, BodyKind::Kinematic);
  EXPECT_EQ(world.kind(box), BodyKind::Kinematic);
  float held = world.position(box).y;
  run(20);
  EXPECT_FLOAT_EQ(world.position(box).y, held);  // gravity no longer moves it

  // Moved by code it carries on from there; back to dynamic it falls again.
  world.set_position(box, {0, 3, 0});
  run(2);
  EXPECT_FLOAT_EQ(world.position(box).y, 3.0f);
  world.set_kind(box, BodyKind::Dynamic);
  run(10);
  EXPECT_LT(world.position(box).y, 2.9f);
  EXPECT_LT(world.linear_velocity(box).y, -1.0f);
  run(150);
  EXPECT_NEAR(world.position(box).y, 0.5f, 0.05f);

  // A kinematic body moved with move_kinematic takes the velocity of the move.
  BodyId pusher = add(Shape::box({1, 1, 1}), BodyKind::Kinematic, {5, 0.5f, 0});
  world.move_kinematic(pusher, {5.1f, 0.5f, 0}, glm::quat(1, 0, 0, 0));
  world.step(kStep);
  EXPECT_NEAR(world.linear_velocity(pusher).x, 0.1f / kStep, 1e-3f);
  EXPECT_NEAR(world.position(pusher).x, 5.1f, 1e-5f);
}

TEST_F(PhysicsWorldTest, TriggerReportsEnterStayExitOnceWhileABodyPassesThrough) {
  BodyId zone = add(Shape::box({2, 2, 2}), BodyKind::Static, {0, 0, 0}, 0, true, 77);
  BodyDesc d;
  d.shapes = {Shape::sphere(0.25f)};
  d.kind = BodyKind::Dynamic;
  d.use_gravity = false;
  d.position = {-3, 0, 0};
  d.user = 5;
  BodyId ball = world.create_body(d);
  world.set_linear_velocity(ball, {5, 0, 0});  // 0.1 m per step, through a 2 m box

  int enter = 0, stay = 0, exit = 0;
  int enter_step = -1, exit_step = -1;
  for (int i = 0; i < 80; ++i) {
    world.step(kStep);
    for (const TriggerEvent& e : world.take_events()) {
      EXPECT_EQ(e.trigger, zone);
      EXPECT_EQ(e.other, ball);
      EXPECT_EQ(e.trigger_user, 77u);
      EXPECT_EQ(e.other_user, 5u);
      switch (e.kind) {
        case TriggerEventKind::Enter: ++enter; enter_step = i; break;
        case TriggerEventKind::Stay: ++stay; EXPECT_GT(i, enter_step); EXPECT_EQ(exit_step, -1); break;
        case TriggerEventKind::Exit: ++exit; exit_step = i; break;
      }
    }
  }
  EXPECT_EQ(enter, 1);
  EXPECT_EQ(exit, 1);
  // Inside for (2 + 0.5) m at 0.1 m per step: about 25 steps, one of them the entry.
  EXPECT_NEAR(stay, exit_step - enter_step - 1, 0);
  EXPECT_GE(stay, 22);
  EXPECT_LE(stay, 26);
  // Triggers do not stop what passes through.
  EXPECT_NEAR(world.linear_velocity(ball).x, 5.0f, 1e-4f);
  EXPECT_TRUE(world.take_events().empty());
}

TEST_F(PhysicsWorldTest, TriggerPairsNeedOneSideThatMoves) {
  struct Case {
    const char* name;
    BodyKind zone_kind;
    BodyKind other_kind;
    bool other_moves;
    bool reported;
  };
  const Case cases[] = {
      {"static zone, static wall", BodyKind::Static, BodyKind::Static, false, false},
      {"static zone, static character collider", BodyKind::Static, BodyKind::Static, true, true},
      {"static zone, kinematic body", BodyKind::Static, BodyKind::Kinematic, false, true},
      {"static zone, resting dynamic body", BodyKind::Static, BodyKind::Dynamic, false, true},
      {"kinematic hit capsule, static wall", BodyKind::Kinematic, BodyKind::Static, false, true},
  };
  for (const Case& c : cases) {
    PhysicsWorld w;
    BodyDesc zone;
    zone.shapes = {Shape::box({2, 2, 2})};
    zone.kind = c.zone_kind;
    zone.is_trigger = true;
    BodyId z = w.create_body(zone);
    BodyDesc other;
    other.shapes = {Shape::box({1, 1, 1})};
    other.kind = c.other_kind;
    other.moves = c.other_moves;
    other.use_gravity = false;
    other.position = {0.5f, 0, 0};
    BodyId o = w.create_body(other);
    w.step(kStep);
    w.step(kStep);
    std::vector<TriggerEvent> events = w.take_events();
    if (c.reported) {
      ASSERT_EQ(events.size(), 2u) << c.name;
      EXPECT_EQ(events[0].kind, TriggerEventKind::Enter) << c.name;
      EXPECT_EQ(events[1].kind, TriggerEventKind::Stay) << c.name;
      EXPECT_EQ(events[0].trigger, z) << c.name;
      EXPECT_EQ(events[0].other, o) << c.name;
    } else {
      EXPECT_TRUE(events.empty()) << c.name;
    }
  }
}

TEST_F(PhysicsWorldTest, DestroyedOrDisabledBodiesLeaveTriggersWithoutExit) {
  BodyId zone = add(Shape::box({2, 2, 2}), BodyKind::Static, {0, 0, 0}, 0, true);
  BodyId a = add(Shape::sphere(0.3f), BodyKind::Kinematic, {0, 0, 0});
  BodyId b = add(Shape::sphere(0.3f), BodyKind::Kinematic, {0.5f, 0, 0});
  world.step(kStep);
  EXPECT_EQ(world.take_events().size(), 2u);  // two enters

  world.destroy_body(a);
  world.set_enabled(b, false);
  world.step(kStep);
  EXPECT_TRUE(world.take_events().empty());

  // Enabled again it is a fresh entry.
  world.set_enabled(b, true);
  world.step(kStep);
  std::vector<TriggerEvent> events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, TriggerEventKind::Enter);
  EXPECT_EQ(events[0].other, b);
  EXPECT_EQ(events[0].trigger, zone);
}

TEST_F(PhysicsWorldTest, IdleHitCapsuleStillStrikesASleepingBody) {
  // Both sit still long enough for Bullet to put resting bodies to sleep.
  add_floor();
  BodyId crate = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {3, 0.5f, 0});
  BodyId fist = add(Shape::capsule(0.1f, 0.4f), BodyKind::Kinematic, {0, 0.5f, 0}, 0, true);
  run(200);
  EXPECT_TRUE(world.take_events().empty());
  world.move_kinematic(fist, {2.6f, 0.5f, 0}, glm::quat(1, 0, 0, 0));
  world.step(kStep);
  std::vector<TriggerEvent> events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, TriggerEventKind::Enter);
  EXPECT_EQ(events[0].trigger, fist);
  EXPECT_EQ(events[0].other, crate);
}

TEST_F(PhysicsWorldTest, RaysAndSphereCastsRespectMasksAndTriggers) {
  // Along +x from the origin: a trigger at x = 2, an enemy at x = 4, a wall
  // on the ground layer at x = 6.
  BodyId zone = add(Shape::box({1, 1, 1}), BodyKind::Static, {2, 0, 0}, kEnemy, true, 1);
  BodyId enemy = add(Shape::sphere(0.5f), BodyKind::Kinematic, {4, 0, 0}, kEnemy, false, 2);
  BodyId wall = add(Shape::box({1, 4, 4}), BodyKind::Static, {6, 0, 0}, kGround, false, 3);

  struct Case {
    const char* name;
    uint32_t mask;
    bool triggers;
    float max_dist;
    BodyId expected;  // empty: miss
    float near_x;     // x of the hit face
  };
  const Case cases[] = {
      {"all layers, no triggers", kAllLayers, false, 100, enemy, 3.5f},
      {"all layers, triggers", kAllLayers, true, 100, zone, 1.5f},
      {"ground only", layer_bit(kGround), true, 100, wall, 5.5f},
      {"enemy layer only", layer_bit(kEnemy), false, 100, enemy, 3.5f},
      {"no layer", 0, true, 100, {}, 0},
      {"too short", kAllLayers, false, 3, {}, 0},
      {"unlimited", layer_bit(kGround), false, INFINITY, wall, 5.5f},
  };
  for (const Case& c : cases) {
    std::optional<RayHit> ray = world.raycast({0, 0, 0}, {2, 0, 0}, c.max_dist, c.mask, c.triggers);
    // The sphere of 0.25 m touches each face 0.25 m earlier.
    std::optional<RayHit> sweep = world.spherecast({0, 0, 0}, 0.25f, {1, 0, 0}, c.max_dist, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(ray) << c.name;
      EXPECT_FALSE(sweep) << c.name;
      continue;
    }
    ASSERT_TRUE(ray) << c.name;
    EXPECT_EQ(ray->body, c.expected) << c.name;
    EXPECT_EQ(ray->user, world.user(c.expected)) << c.name;
    EXPECT_NEAR(ray->point.x, c.near_x, 1e-3f) << c.name;
    EXPECT_NEAR(ray->distance, c.near_x, 1e-3f) << c.name;
    EXPECT_NEAR(ray->normal.x, -1.0f, 1e-3f) << c.name;
    ASSERT_TRUE(sweep) << c.name;
    EXPECT_EQ(sweep->body, c.expected) << c.name;
    EXPECT_NEAR(sweep->distance, c.near_x - 0.25f, 0.02f) << c.name;
    EXPECT_NEAR(sweep->point.x, c.near_x, 0.02f) << c.name;
  }

  // Overlap tests filter the same way.
  EXPECT_EQ(world.overlap_sphere({3, 0, 0}, 2.0f, kAllLayers, false), std::vector<BodyId>{enemy});
  EXPECT_EQ(world.overlap_sphere({3, 0, 0}, 2.0f, layer_bit(kEnemy), true).size(), 2u);
  EXPECT_EQ(world.overlap_sphere({3, 0, 0}, 2.0f, layer_bit(kGround), true).size(), 0u);
  EXPECT_EQ(world.overlap_sphere({3, 0, 0}, 3.0f, layer_bit(kGround), true), std::vector<BodyId>{wall});
}

// Casts on a layer with no body return early; a body that comes onto the
// layer by any route must be found again at once, and one that leaves it not.
TEST_F(PhysicsWorldTest, CastsFollowBodiesOntoAndOffTheirLayer) {
  constexpr uint32_t kHead = 12;
  BodyId beam = add(Shape::box({4, 0.5f, 4}), BodyKind::Static, {0, 3, 0}, 0);
  BodyId other = add(Shape::box({4, 0.5f, 4}), BodyKind::Static, {0, 6, 0}, kHead);
  // The ray, the sphere cast and the overlap test all agree on the beam.
  auto finds_beam = [&] {
    std::optional<RayHit> ray = world.raycast({0, 0, 0}, {0, 1, 0}, 10, layer_bit(kHead));
    std::optional<RayHit> sweep = world.spherecast({0, 0, 0}, 0.2f, {0, 1, 0}, 10, layer_bit(kHead));
    const bool by_ray = ray && ray->body == beam;
    const bool by_sweep = sweep && sweep->body == beam;
    const bool by_overlap = !world.overlap_sphere({0, 3, 0}, 0.5f, layer_bit(kHead)).empty();
    EXPECT_EQ(by_ray, by_sweep);
    EXPECT_EQ(by_ray, by_overlap);
    return by_ray;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    bool found;
  };
  const Step steps[] = {
      {"on another layer", [] {}, false},
      {"moved onto the layer", [&] { world.set_layer(beam, kHead); }, true},
      {"disabled", [&] { world.set_enabled(beam, false); }, false},
      {"moved off while disabled", [&] { world.set_layer(beam, 0); }, false},
      {"enabled on the old layer", [&] { world.set_enabled(beam, true); }, false},
      {"back on the layer", [&] { world.set_layer(beam, kHead); }, true},
      {"made kinematic (rebuilt)", [&] { world.set_kind(beam, BodyKind::Kinematic); }, true},
      {"the last other body on the layer gone", [&] { world.destroy_body(other); }, true},
      {"destroyed", [&] { world.destroy_body(beam); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_EQ(finds_beam(), s.found);
  }
  // Nothing is left on the layer at all.
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 1, 0}, 10, layer_bit(kHead)));
}

// A pose pushed into the world moves the body at once, while its broadphase
// bounds follow only when something reads the broadphase. Every such reader
// must see the body where it was last put, however often it was moved or
// switched off and on in between.
TEST_F(PhysicsWorldTest, QueriesSeeAMovedBodyWhereItWasLastPut) {
  add_floor();
  const BodyId walker = add_character({0, 0, 0});
  world.set_layer(walker, kEnemy);
  const uint32_t mask = layer_bit(kEnemy);
  auto found_at = [&](float x) {
    std::optional<RayHit> ray = world.raycast({x, 5, 0}, {0, -1, 0}, 10, mask);
    std::optional<RayHit> sweep = world.spherecast({x, 5, 0}, 0.1f, {0, -1, 0}, 10, mask);
    const std::vector<BodyId> near = world.overlap_sphere({x, 1, 0}, 0.1f, mask);
    const bool by_ray = ray && ray->body == walker;
    EXPECT_EQ(by_ray, sweep && sweep->body == walker) << "sphere cast at x = " << x;
    EXPECT_EQ(by_ray, near.size() == 1 && near[0] == walker) << "overlap at x = " << x;
    return by_ray;
  };
  auto put = [&](float x) { world.set_pose(walker, {x, 0, 0}, glm::quat(1, 0, 0, 0)); };
  struct Step {
    const char* name;
    std::function<void()> change;
    float at;                    // where it must be found
    std::vector<float> not_at;   // where it was before
  };
  const Step steps[] = {
      {"where it was made", [] {}, 0, {5}},
      {"teleported", [&] { put(5); }, 5, {0}},
      {"teleported twice before a query", [&] { put(10), put(15); }, 15, {5, 10}},
      {"turned where it stands", [&] { world.set_pose(walker, {15, 0, 0}, glm::angleAxis(1.0f, glm::vec3(0, 1, 0))); },
       15, {10}},
      {"moved, then a step", [&] { put(20), run(1); }, 20, {15}},
      {"moved, then rebuilt by a new shape", [&] { put(25), world.set_shape(walker, 0, Shape::capsule(0.3f, 1.6f, {0, 0.8f, 0})); },
       25, {20}},
      {"moved far, then switched off and on", [&] { put(-30), world.set_enabled(walker, false), world.set_enabled(walker, true); },
       -30, {25}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_TRUE(found_at(s.at));
    for (float x : s.not_at) EXPECT_FALSE(found_at(x)) << "still found at x = " << x;
  }
  // Moved while switched off: found nowhere until switched on, then where it was put.
  put(-20);
  world.set_enabled(walker, false);
  EXPECT_FALSE(found_at(-20));
  EXPECT_FALSE(found_at(-30));
  run(1);
  world.set_enabled(walker, true);
  EXPECT_TRUE(found_at(-20));
}

// The same for a kinematic body's target and for a trigger carried onto a
// body: the step that follows must pair them where they now are.
TEST_F(PhysicsWorldTest, AKinematicTargetAndAMovedTriggerAreSeenByQueriesAndTheNextStep) {
  add_floor();
  const BodyId resting = add_character({6, 0, 0});
  run(5);
  const BodyId fist = add(Shape::sphere(0.2f), BodyKind::Kinematic, {0, 1, 0}, kHitBox, /*trigger=*/true);
  const BodyId crate = add(Shape::box({1, 1, 1}), BodyKind::Kinematic, {0, 0.5f, -6}, kEnemy);
  world.take_events();
  struct Case {
    const char* name;
    BodyId body;
    uint32_t layer;
    bool trigger;
    glm::vec3 to;
  };
  for (const Case& c : {Case{"kinematic crate", crate, kEnemy, false, {0, 0.5f, 6}},
                        Case{"trigger fist", fist, kHitBox, true, {6, 1, 0}}}) {
    SCOPED_TRACE(c.name);
    const glm::vec3 from = world.position(c.body);
    world.move_kinematic(c.body, c.to, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(world.overlap_sphere(c.to, 0.05f, layer_bit(c.layer), c.trigger), std::vector<BodyId>{c.body});
    EXPECT_TRUE(world.overlap_sphere(from, 0.05f, layer_bit(c.layer), c.trigger).empty());
    auto ray = world.raycast(c.to + glm::vec3(0, 3, 0), {0, -1, 0}, 5, layer_bit(c.layer), c.trigger);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->body, c.body);
  }
  // The fist was carried into the resting character: the next step says so.
  run(1);
  const std::vector<TriggerEvent> events = world.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, TriggerEventKind::Enter);
  EXPECT_EQ(events[0].trigger, fist);
  EXPECT_EQ(events[0].other, resting);
}

// A ray over layers that hold only static bodies takes a shorter path
// through the level geometry alone; it must see that geometry where it is
// now, and any body that starts moving on those layers.
TEST_F(PhysicsWorldTest, GroundRaysSeeLevelGeometryWhereItIsNow) {
  BodyId slab = add(Shape::box({2, 1, 2}), BodyKind::Static, {0, -0.5f, 0}, kGround);
  auto ground_at = [&](float x) -> std::optional<float> {
    std::optional<RayHit> hit = world.raycast({x, 5, 0}, {0, -1, 0}, 10, layer_bit(kGround));
    if (!hit) return std::nullopt;
    return hit->point.y;
  };
  BodyId crate;
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<float> at_0, at_10;  // the ground's height under x = 0 and x = 10
  };
  const Step steps[] = {
      {"in place", [] {}, 0.0f, std::nullopt},
      {"teleported", [&] { world.set_pose(slab, {10, 1.5f, 0}, glm::quat(1, 0, 0, 0)); }, std::nullopt, 2.0f},
      {"a crate falling onto the layer",
       [&] { crate = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {10, 3, 0}, kGround); }, std::nullopt, 3.5f},
      {"the crate gone", [&] { world.destroy_body(crate); }, std::nullopt, 2.0f},
      {"made kinematic and moved back", [&] {
         world.set_kind(slab, BodyKind::Kinematic);
         world.set_pose(slab, {0, -0.5f, 0}, glm::quat(1, 0, 0, 0));
       }, 0.0f, std::nullopt},
      {"static again, disabled", [&] {
         world.set_kind(slab, BodyKind::Static);
         world.set_enabled(slab, false);
       }, std::nullopt, std::nullopt},
      {"enabled", [&] { world.set_enabled(slab, true); }, 0.0f, std::nullopt},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    const std::optional<float> at_0 = ground_at(0), at_10 = ground_at(10);
    ASSERT_EQ(at_0.has_value(), s.at_0.has_value());
    ASSERT_EQ(at_10.has_value(), s.at_10.has_value());
    if (at_0) {
      EXPECT_NEAR(*at_0, *s.at_0, 1e-3f);
    }
    if (at_10) {
      EXPECT_NEAR(*at_10, *s.at_10, 1e-3f);
    }
  }
}

// A character's ground ray ignores triggers: a projectile flying on the
// ground's layer must not change its answer, by a bit, wherever it flies;
// a ray that asks for triggers, or a solid body on the layer, still counts.
TEST_F(PhysicsWorldTest, AFlyingTriggerLeavesGroundRaysUnchanged) {
  add(Shape::box({3, 1, 3}), BodyKind::Static, {0, -0.5f, 0}, kGround);
  const glm::vec3 from{0.3f, 1.0f, -0.2f};
  auto ray = [&](bool triggers) { return world.raycast(from, {0, -1, 0}, 3, layer_bit(kGround), triggers); };
  const std::optional<RayHit> alone = ray(false);
  ASSERT_TRUE(alone);
  const BodyId ball = add(Shape::sphere(0.2f), BodyKind::Kinematic, {5, 0.5f, 0}, kGround, true);
  struct Case {
    const char* name;
    glm::vec3 ball_at;
    bool crosses_the_ray;
  };
  const Case cases[] = {
      {"beside the ray", {1.5f, 0.5f, 0.5f}, false},
      {"on the ray", {0.3f, 0.5f, -0.2f}, true},
      {"far away", {40, 3, 40}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.set_pose(ball, c.ball_at, glm::quat(1, 0, 0, 0));
    run(1);
    const std::optional<RayHit> ignoring = ray(false);
    ASSERT_TRUE(ignoring);
    EXPECT_EQ(ignoring->point, alone->point);
    EXPECT_EQ(ignoring->normal, alone->normal);
    EXPECT_EQ(ignoring->distance, alone->distance);
    const std::optional<RayHit> asking = ray(true);
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->body == ball, c.crosses_the_ray);
  }
  world.set_pose(ball, cases[1].ball_at, glm::quat(1, 0, 0, 0));
  world.set_trigger(ball, false);
  const std::optional<RayHit> solid = ray(false);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->body, ball) << "a solid body on the layer is ground";
}

TEST_F(PhysicsWorldTest, CastsFromInsideACharacterCanIgnoreIt) {
  add_floor();
  BodyId hero = add_character({0, 0, 0});
  run(20);
  glm::vec3 feet = world.position(hero);
  EXPECT_NEAR(feet.y, 0.0f, 0.05f);

  // The ground ray starts 0.1 above the feet, inside the capsule.
  std::optional<RayHit> ground = world.raycast(feet + glm::vec3(0, 0.1f, 0), {0, -1, 0}, 0.2f,
                                               layer_bit(kGround) | layer_bit(0), false, hero);
  ASSERT_TRUE(ground);
  EXPECT_NE(ground->body, hero);
  EXPECT_NEAR(ground->normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(ground->point.y, 0.0f, 1e-3f);

  // Rays pass out of the shape they start in, so the same ray finds the
  // ground without help; a sphere cast from inside the capsule does not.
  std::optional<RayHit> plain = world.raycast(feet + glm::vec3(0, 0.1f, 0), {0, -1, 0}, 0.2f, kAllLayers, false);
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->body, hero);
  std::optional<RayHit> stuck = world.spherecast(feet + glm::vec3(0, 0.15f, 0), 0.15f, {0, 1, 0}, 1.65f);
  ASSERT_TRUE(stuck);
  EXPECT_EQ(stuck->body, hero);
  EXPECT_NEAR(stuck->distance, 0.0f, 1e-4f);

  // The headroom sphere cast with the hero ignored sees only a real ceiling.
  EXPECT_FALSE(world.spherecast(feet + glm::vec3(0, 0.15f, 0), 0.15f, {0, 1, 0}, 1.65f, kAllLayers, false, hero));
  add(Shape::box({4, 0.2f, 4}), BodyKind::Static, {0, 1.5f, 0}, kGround);
  std::optional<RayHit> ceiling =
      world.spherecast(feet + glm::vec3(0, 0.15f, 0), 0.15f, {0, 1, 0}, 1.65f, kAllLayers, false, hero);
  ASSERT_TRUE(ceiling);
  EXPECT_NEAR(ceiling->point.y, 1.4f, 0.02f);
}

TEST_F(PhysicsWorldTest, CapsuleResizeKeepsFeetAndVelocity) {
  add_floor();
  BodyId hero = add_character({0, 0, 0});
  run(10);
  world.set_linear_velocity(hero, {2, world.linear_velocity(hero).y, 0});
  world.step(kStep);
  glm::vec3 before = world.position(hero);
  glm::vec3 v = world.linear_velocity(hero);

  // Crouch: half height, centre lowered with it.
  world.set_shape(hero, 0, Shape::capsule(0.3f, 0.9f, {0, 0.45f, 0}));
  EXPECT_EQ(world.position(hero), before);
  EXPECT_EQ(world.linear_velocity(hero), v);
  EXPECT_NEAR(world.aabb(hero).max.y, before.y + 0.9f, 1e-3f);
  EXPECT_FLOAT_EQ(world.shape(hero, 0)->height, 0.9f);
  world.step(kStep);
  EXPECT_NEAR(world.position(hero).x, before.x + 2 * kStep, 0.01f);
  EXPECT_NEAR(world.position(hero).y, 0.0f, 0.02f);  // still standing on the floor

  // A crouching capsule fits under a 1.2 m beam that would block a standing one.
  add(Shape::box({1, 0.2f, 4}), BodyKind::Static, {1, 1.3f, 0}, kGround);
  world.set_linear_velocity(hero, {2, 0, 0});
  for (int i = 0; i < 50; ++i) {
    world.set_linear_velocity(hero, {2, world.linear_velocity(hero).y, 0});
    world.step(kStep);
  }
  EXPECT_GT(world.position(hero).x, 1.5f);

  // Standing again restores the full capsule.
  world.set_shape(hero, 0, Shape::capsule(0.3f, 1.8f, {0, 0.9f, 0}));
  EXPECT_NEAR(world.aabb(hero).max.y, world.position(hero).y + 1.8f, 1e-3f);
}

TEST_F(PhysicsWorldTest, FixedJointHoldsBodiesUntilRemoved) {
  // A rope end held in place and a hero hanging under it.
  BodyId rope_end = add(Shape::sphere(0.1f), BodyKind::Kinematic, {0, 10, 0});
  BodyId hero = add_character({0, 8, 0});
  JointId joint = world.add_fixed_joint(hero, rope_end);
  ASSERT_TRUE(world.is_valid(joint));
  run(50);
  EXPECT_NEAR(world.position(hero).y, 8.0f, 0.05f);

  // The joint follows the rope end when it moves.
  for (int i = 1; i <= 25; ++i) {
    world.move_kinematic(rope_end, {0.04f * i, 10, 0}, glm::quat(1, 0, 0, 0));
    world.step(kStep);
  }
  run(25);
  EXPECT_NEAR(world.position(hero).x, 1.0f, 0.05f);
  EXPECT_NEAR(world.position(hero).y, 8.0f, 0.05f);

  world.remove_joint(joint);
  EXPECT_FALSE(world.is_valid(joint));
  run(25);
  EXPECT_LT(world.position(hero).y, 7.0f);

  // Two dynamic bodies joined fall together; destroying one drops the joint.
  BodyId a = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {10, 20, 0});
  BodyId b = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {10, 22, 0});
  JointId ab = world.add_fixed_joint(a, b);
  run(30);
  EXPECT_NEAR(world.position(b).y - world.position(a).y, 2.0f, 0.02f);
  world.destroy_body(b);
  EXPECT_FALSE(world.is_valid(ab));
  run(5);  // nothing left pointing at b
}

TEST_F(PhysicsWorldTest, DestroyedHandlesReadInvalidAndAreIgnored) {
  BodyId a = add(Shape::sphere(0.5f), BodyKind::Dynamic, {0, 0, 0}, 0, false, 42);
  EXPECT_TRUE(world.is_valid(a));
  EXPECT_EQ(world.user(a), 42u);
  world.destroy_body(a);
  EXPECT_FALSE(world.is_valid(a));
  EXPECT_EQ(world.body_count(), 0u);

  // The slot is reused, but the old id does not reach the new body.
  BodyId b = add(Shape::sphere(0.5f), BodyKind::Dynamic, {0, 0, 0}, 0, false, 43);
  EXPECT_EQ(b.index, a.index);
  EXPECT_NE(b, a);
  world.set_linear_velocity(a, {100, 0, 0});
  world.set_kind(a, BodyKind::Static);
  world.destroy_body(a);
  EXPECT_TRUE(world.is_valid(b));
  EXPECT_EQ(world.user(a), 0u);
  EXPECT_EQ(world.user(b), 43u);
  EXPECT_EQ(world.kind(b), BodyKind::Dynamic);
  EXPECT_EQ(world.linear_velocity(b), glm::vec3(0.0f));
  EXPECT_FALSE(world.is_valid(BodyId{}));
  EXPECT_FALSE(world.is_valid(world.add_fixed_joint(a, b)));
}

TEST_F(PhysicsWorldTest, FrozenRotationKeepsACharacterUpright) {
  add_floor();
  BodyId hero = add_character({0, 0, 0});
  BodyId loose = add(Shape::capsule(0.3f, 1.8f, {0, 0.9f, 0}), BodyKind::Dynamic, {3, 0, 0});
  for (BodyId id : {hero, loose}) world.add_force(id, {0, 0, 2}, ForceMode::VelocityChange);
  // Push off-centre: a tilt for the free one only.
  world.set_angular_velocity(hero, {3, 0, 0});
  world.set_angular_velocity(loose, {3, 0, 0});
  run(50);
  EXPECT_NEAR(glm::dot(world.rotation(hero) * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
  EXPECT_LT(glm::dot(world.rotation(loose) * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 0.9f);
}

// A character's rotation is locked on every axis, so it must not pick up any
// turn at all, however it is struck: the solver leaves out the gyroscopic
// term for such bodies on the strength of that. Freed again, a body must turn
// exactly as one that was never locked (the term is back).
TEST_F(PhysicsWorldTest, LockedBodiesNeverTurnAndFreedOnesTurnAsNeverLocked) {
  add_floor();
  BodyId hero = add_character({0, 0, 0});
  // Struck off-centre: a crate dropped on its shoulder, another slid into its side.
  BodyId crate = add(Shape::box({0.6f, 0.6f, 0.6f}), BodyKind::Dynamic, {0.35f, 2.5f, 0.1f});
  BodyId slider = add(Shape::box({0.5f, 0.5f, 0.5f}), BodyKind::Dynamic, {-2, 1.2f, 0.2f});
  world.set_mass(crate, 40);
  world.set_mass(slider, 40);
  world.set_use_gravity(slider, false);
  world.add_force(slider, {6, 0, 0}, ForceMode::VelocityChange);
  const glm::quat upright = world.rotation(hero);
  bool struck = false;
  for (int i = 0; i < 100; ++i) {
    world.step(kStep);
    struck = struck || glm::length(world.linear_velocity(hero)) > 0.05f;
    ASSERT_EQ(world.angular_velocity(hero), glm::vec3(0.0f)) << "step " << i;
    ASSERT_EQ(world.rotation(hero), upright) << "step " << i;
  }
  EXPECT_TRUE(struck) << "the fixture must really hit the character";

  // A long thin block spun off its principal axes wobbles (its spin axis
  // wanders), which only the gyroscopic term produces.
  world.set_gravity({0, 0, 0});
  auto spinner = [&](glm::vec3 at) {
    BodyId id = add(Shape::box({0.4f, 1.0f, 2.5f}), BodyKind::Dynamic, at);
    world.set_angular_velocity(id, {2.0f, 0.5f, 6.0f});
    return id;
  };
  BodyId never = spinner({20, 10, 0});
  BodyId freed = add(Shape::box({0.4f, 1.0f, 2.5f}), BodyKind::Dynamic, {-20, 10, 0});
  world.set_freeze_rotation(freed, glm::bvec3(true));
  world.step(kStep);
  world.set_freeze_rotation(freed, glm::bvec3(false));
  world.set_position(never, {20, 10, 0});
  world.set_position(freed, {-20, 10, 0});
  world.set_linear_velocity(never, {0, 0, 0});
  world.set_linear_velocity(freed, {0, 0, 0});
  world.set_angular_velocity(never, {2.0f, 0.5f, 6.0f});
  world.set_angular_velocity(freed, {2.0f, 0.5f, 6.0f});
  world.set_rotation(never, glm::quat(1, 0, 0, 0));
  world.set_rotation(freed, glm::quat(1, 0, 0, 0));
  run(60);
  EXPECT_GT(glm::length(world.angular_velocity(never) - glm::vec3(2.0f, 0.5f, 6.0f)), 0.1f) << "the spin must wobble";
  EXPECT_EQ(world.angular_velocity(freed), world.angular_velocity(never));
  EXPECT_EQ(world.rotation(freed), world.rotation(never));
}

TEST_F(PhysicsWorldTest, TriangleMeshGroundAndBadLayerIsReportedOnce) {
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  mesh->indices = {0, 2, 1, 0, 3, 2};
  BodyDesc ground;
  ground.shapes = {Shape::triangle_mesh(mesh)};
  ground.layer = kGround;
  world.create_body(ground);
  BodyId ball = add(Shape::sphere(0.5f), BodyKind::Dynamic, {0, 3, 0});
  run(100);
  EXPECT_NEAR(world.position(ball).y, 0.5f, 0.05f);
  std::optional<RayHit> hit = world.raycast({2, 5, 2}, {0, -1, 0}, 10, layer_bit(kGround));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);

  LogCapture log;
  world.set_layer(ball, 40);
  world.set_layer(ball, 41);
  EXPECT_EQ(world.layer(ball), 0u);
  EXPECT_EQ(log.count("physics: layer 40 is out of 0..31; kept 0"), 1);
  EXPECT_EQ(log.text().find("41"), std::string::npos);
}

// --- layer collision matrix --------------------------------------------------

TEST_F(PhysicsWorldTest, IgnoringLayersPassThroughEachOtherWhileCastsStillSeeBoth) {
  world.set_layer_collision(int(kHitBox), int(kEnemy), false);
  EXPECT_FALSE(world.layers_collide(int(kEnemy), int(kHitBox)));
  EXPECT_TRUE(world.layers_collide(int(kEnemy), int(kEnemy)));
  EXPECT_TRUE(world.layers_collide(int(kHitBox), int(kGround)));
  add_floor();
  // A slab on the enemy layer, its top at y = 1; two balls dropped onto it.
  BodyId slab = add(Shape::box({4, 1, 2}), BodyKind::Dynamic, {0, 0.5f, 0}, kEnemy);
  BodyId ghost = add(Shape::sphere(0.25f), BodyKind::Dynamic, {-1, 3, 0}, kHitBox);
  BodyId ball = add(Shape::sphere(0.25f), BodyKind::Dynamic, {1, 3, 0}, 0);
  run(150);
  EXPECT_NEAR(world.position(ghost).y, 0.25f, 0.05f) << "through the slab onto the floor";
  EXPECT_NEAR(world.position(ball).y, 1.25f, 0.05f) << "on the slab";
  EXPECT_NEAR(world.position(slab).y, 0.5f, 0.05f) << "not pushed by the ball inside it";

  // Queries choose layers by their own masks only.
  std::optional<RayHit> ray = world.raycast({-1, 5, 0}, {0, -1, 0}, 10, layer_bit(kHitBox));
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->body, ghost);
  ray = world.raycast({-1, 5, 0}, {0, -1, 0}, 10, layer_bit(kEnemy));
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->body, slab);
  std::optional<RayHit> swept = world.spherecast({-1, 5, 0}, 0.1f, {0, -1, 0}, 10, layer_bit(kHitBox));
  ASSERT_TRUE(swept);
  EXPECT_EQ(swept->body, ghost);
  std::vector<BodyId> touching = world.overlap_sphere(world.position(ghost), 0.3f, layer_bit(kEnemy) | layer_bit(kHitBox));
  std::sort(touching.begin(), touching.end());
  std::vector<BodyId> both = {slab, ghost};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(touching, both);

  LogCapture log;
  world.set_layer_collision(32, 1, false);
  world.set_layer_collision(-1, 1, false);
  EXPECT_TRUE(world.layers_collide(32, 1));
  EXPECT_EQ(log.count("physics: layer collision 32/1 names a layer out of 0..31; ignored"), 1);
  EXPECT_EQ(log.text().find("-1"), std::string::npos) << "reported once";
}

TEST_F(PhysicsWorldTest, TriggerOnAnIgnoringLayerHearsNothingUntilTheMatrixChanges) {
  world.set_layer_collision(int(kHitBox), int(kEnemy), false);
  add_floor();
  BodyId zone = add(Shape::box({3, 2, 3}, {0, 1, 0}), BodyKind::Static, {0, 0, 0}, kHitBox, true);
  BodyId enemy = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {-0.6f, 0.5f, 0}, kEnemy);
  BodyId crate = add(Shape::box({1, 1, 1}), BodyKind::Dynamic, {0.6f, 0.5f, 0});
  auto kinds_for = [&](const std::vector<TriggerEvent>& events, BodyId other) {
    std::vector<TriggerEventKind> out;
    for (const TriggerEvent& e : events) {
      EXPECT_EQ(e.trigger, zone);
      if (e.other == other) out.push_back(e.kind);
    }
    return out;
  };
  using K = TriggerEventKind;
  run(200);  // both boxes rest long enough to fall asleep
  std::vector<TriggerEvent> events = world.take_events();
  EXPECT_TRUE(kinds_for(events, enemy).empty());
  ASSERT_FALSE(kinds_for(events, crate).empty());
  EXPECT_EQ(kinds_for(events, crate).front(), K::Enter);

  // Allowed at run time: the sleeping enemy box enters at the next step.
  world.set_layer_collision(int(kEnemy), int(kHitBox), true);
  world.step(kStep);
  events = world.take_events();
  EXPECT_EQ(kinds_for(events, enemy), std::vector<K>{K::Enter});
  EXPECT_EQ(kinds_for(events, crate), std::vector<K>{K::Stay});

  // Ignored again: its overlap ends, the crate's goes on.
  world.set_layer_collision(int(kEnemy), int(kHitBox), false);
  world.step(kStep);
  events = world.take_events();
  EXPECT_EQ(kinds_for(events, enemy), std::vector<K>{K::Exit});
  EXPECT_EQ(kinds_for(events, crate), std::vector<K>{K::Stay});
  world.step(kStep);
  EXPECT_TRUE(kinds_for(world.take_events(), enemy).empty());
}

TEST_F(PhysicsWorldTest, ARestingBodyFallsThroughOnceItsLayersStopColliding) {
  struct Case {
    const char* name;
    bool by_matrix;  // else the ball moves to the ignoring layer
  } const cases[] = {{"the matrix changes", true}, {"the ball changes layer", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    if (!c.by_matrix) w.set_layer_collision(int(kHitBox), int(kEnemy), false);
    auto body = [&](Shape shape, glm::vec3 at, uint32_t layer) {
      BodyDesc d;
      d.shapes = {shape};
      d.kind = BodyKind::Dynamic;
      d.position = at;
      d.layer = layer;
      return w.create_body(d);
    };
    BodyDesc floor;
    floor.shapes = {Shape::box({40, 1, 40}, {0, -0.5f, 0})};
    floor.layer = kGround;
    w.create_body(floor);
    body(Shape::box({4, 1, 4}), {0, 0.5f, 0}, kEnemy);
    BodyId ball = body(Shape::sphere(0.25f), {0, 1.5f, 0}, c.by_matrix ? kHitBox : 0);
    for (int i = 0; i < 200; ++i) w.step(kStep);  // at rest, asleep
    ASSERT_NEAR(w.position(ball).y, 1.25f, 0.05f);
    if (c.by_matrix)
      w.set_layer_collision(int(kEnemy), int(kHitBox), false);
    else
      w.set_layer(ball, kHitBox);
    for (int i = 0; i < 100; ++i) w.step(kStep);
    EXPECT_NEAR(w.position(ball).y, 0.25f, 0.05f);
  }
}

}  // namespace
}  // namespace sky
