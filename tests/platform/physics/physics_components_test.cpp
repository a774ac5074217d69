#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Writes every trigger notice as "Self.Kind:Other".
struct TriggerLog : Behaviour {
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  void note(const char* kind, Collider& other) {
    lines().push_back(game_object().name() + "." + kind + ":" + other.game_object().name());
  }
  void OnTriggerEnter(Collider& c) override { note("Enter", c); }
  void OnTriggerStay(Collider& c) override { note("Stay", c); }
  void OnTriggerExit(Collider& c) override { note("Exit", c); }
};

// Destroys whatever enters it.
struct Crusher : Behaviour {
  void OnTriggerEnter(Collider& c) override { world().destroy(c.game_object()); }
};

class PhysicsComponents : public ::testing::Test {
protected:
  void SetUp() override {
    register_component<TriggerLog>("TriggerLog");
    register_component<Crusher>("Crusher");
    TriggerLog::lines().clear();
  }
  PhysicsSystem& physics() { return PhysicsSystem::of(tw.world()); }
  Vec3 pos(const char* name) { return tw.find(name)->transform().position(); }
  int count(const std::string& line) {
    return int(std::count(TriggerLog::lines().begin(), TriggerLog::lines().end(), line));
  }
  TestWorld tw;
};

// A ground slab scaled from a unit box: its top is at y = 1.
constexpr const char* kGround =
    R"({"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, 0, 0], "scale": [20, 2, 20],
        "components": [{"type": "BoxCollider"}]})";

TEST_F(PhysicsComponents, BodyFallsUnderGravityAndLandsOnScaledStaticBox) {
  tw.load_scene_text(std::string(R"({"objects": [)") + kGround + R"(,
    {"id": "ball", "name": "Ball", "position": [0, 6, 0],
     "components": [{"type": "Rigidbody", "mass": 2}, {"type": "SphereCollider", "radius": 0.5}]}]})");
  tw.step(25, 0.02f);  // 0.5 s of free fall: 6 - 9.81 * 0.5^2 / 2 = 4.77
  EXPECT_NEAR(pos("Ball").y, 4.77f, 0.1f);
  EXPECT_LT(tw.component<Rigidbody>("Ball")->velocity().y, -4.0f);
  tw.step_seconds(2.5, 0.02f);
  EXPECT_NEAR(pos("Ball").y, 1.5f, 0.05f);  // resting on the top at 1 with its radius
  EXPECT_NEAR(glm::length(tw.component<Rigidbody>("Ball")->velocity()), 0.0f, 0.05f);

  // Kinematic: held where code puts it, whatever gravity says; dynamic again, it falls.
  auto* rb = tw.component<Rigidbody>("Ball");
  rb->isKinematic = true;
  rb->MovePosition(Vec3(0, 5, 0));
  tw.step(25, 0.02f);
  EXPECT_NEAR(pos("Ball").y, 5.0f, 1e-4f);
  rb->isKinematic = false;
  tw.step(25, 0.02f);
  EXPECT_LT(pos("Ball").y, 4.0f);
}

TEST_F(PhysicsComponents, TriggersNotifyBothObjectsOncePerPhaseAndNeverStaticPairs) {
  tw.load_scene_text(R"({"objects": [
    {"id": "zone", "name": "Zone", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
                                                   {"type": "TriggerLog"}]},
    {"id": "rock", "name": "Rock", "components": [{"type": "SphereCollider", "radius": 0.3}, {"type": "TriggerLog"}]},
    {"id": "mover", "name": "Mover", "position": [-4, 0, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.25},
                    {"type": "TriggerLog"}]}]})");
  Transform& mover = tw.find("Mover")->transform();
  for (int i = 0; i < 80; ++i) {  // -4 .. +4 through the zone, 0.1 m a step
    mover.translate(Vec3(0.1f, 0, 0));
    tw.step(1, 0.02f);
  }
  for (const char* side : {"Zone.%s:Mover", "Mover.%s:Zone"}) {
    char enter[64], exit[64];
    std::snprintf(enter, sizeof enter, side, "Enter");
    std::snprintf(exit, sizeof exit, side, "Exit");
    EXPECT_EQ(count(enter), 1) << enter;
    EXPECT_EQ(count(exit), 1) << exit;
  }
  // Overlapping from about x = -1.25 to 1.25: some 24 steps in between.
  EXPECT_GT(count("Zone.Stay:Mover"), 15);
  EXPECT_EQ(count("Zone.Stay:Mover"), count("Mover.Stay:Zone"));
  // The static rock sits inside the static zone: no notice ever.
  for (const auto& l : TriggerLog::lines()) EXPECT_EQ(l.find("Rock"), std::string::npos) << l;
  // Order: enter before every stay, exit last.
  EXPECT_EQ(TriggerLog::lines().front().find("Enter"), 5u);
  EXPECT_NE(TriggerLog::lines().back().find("Exit"), std::string::npos);
}

TEST_F(PhysicsComponents, HandlerDestroyingTheOtherObjectSkipsItsLaterHandlers) {
  tw.load_scene_text(R"({"objects": [
    {"id": "zone", "name": "Zone", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]},
                                                   {"type": "Crusher"}]},
    {"id": "ball", "name": "Ball", "position": [0, 1.2, 0],
     "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "TriggerLog"}]}]})");
  tw.step_seconds(1.0, 0.02f);
  EXPECT_EQ(tw.find("Ball"), nullptr);
  EXPECT_TRUE(TriggerLog::lines().empty());  // destroyed in the same delivery: its own handler never ran
  EXPECT_EQ(physics().physics().body_count(), 1u);
}

TEST_F(PhysicsComponents, CastsAndOverlapsRespectMasksAndTriggers) {
  tw.load_scene_text(std::string(R"({"objects": [)") + kGround + R"(,
    {"id": "wall", "name": "Wall", "layer": "Wall", "position": [0, 3, 5],
     "components": [{"type": "BoxCollider", "size": [10, 4, 1]}]},
    {"id": "fog", "name": "Fog", "position": [0, 3, 2],
     "components": [{"type": "BoxCollider", "size": [10, 4, 1], "isTrigger": true}]},
    {"id": "crate", "name": "Crate", "layer": "Enemy", "position": [6, 1.5, 0],
     "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
  const int ground = tw.world().scenes().layer_by_name("Ground");
  const int wall = tw.world().scenes().layer_by_name("Wall");
  const int enemy = tw.world().scenes().layer_by_name("Enemy");
  ASSERT_GT(ground, 0);
  const LayerMask all{kAllLayers}, only_ground{1u << ground}, only_wall{1u << wall}, only_enemy{1u << enemy};
  const Vec3 eye(0, 3, 0), forward(0, 0, 1), down(0, -1, 0);
  struct Case {
    const char* what;
    bool sphere;
    Vec3 dir;
    LayerMask mask;
    QueryTriggers triggers;
    const char* hit;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {"ray ahead meets the trigger first", false, forward, all, QueryTriggers::Collide, "Fog", 1.5f},
      {"ray ahead ignoring triggers", false, forward, all, QueryTriggers::Ignore, "Wall", 4.5f},
      {"ray ahead, wall layer only", false, forward, only_wall, QueryTriggers::Collide, "Wall", 4.5f},
      {"ray ahead, ground layer only", false, forward, only_ground, QueryTriggers::Collide, nullptr, 0},
      {"ray down, ground layer", false, down, only_ground, QueryTriggers::Ignore, "Ground", 2.0f},
      {"ray down, wall layer only", false, down, only_wall, QueryTriggers::Ignore, nullptr, 0},
      {"sphere ahead ignoring triggers", true, forward, all, QueryTriggers::Ignore, "Wall", 4.0f},
      {"sphere ahead with triggers", true, forward, all, QueryTriggers::Collide, "Fog", 1.0f},
      {"sphere down, ground layer", true, down, only_ground, QueryTriggers::Ignore, "Ground", 1.5f},
  };
  tw.step(1, 0.02f);
  for (const Case& c : cases) {
    auto hit = c.sphere ? physics().spherecast(eye, 0.5f, c.dir, 100, c.mask, c.triggers)
                        : physics().raycast(eye, c.dir, 100, c.mask, c.triggers);
    if (!c.hit) {
      EXPECT_FALSE(hit) << c.what;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->gameObject->name(), c.hit) << c.what;
    EXPECT_EQ(hit->collider->game_object().name(), c.hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 0.02f) << c.what;
  }
  // A hit on a body names its rigid body; the length of the cast limits it.
  auto crate = physics().raycast(Vec3(6, 10, 0), down, 100, only_enemy);
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->rigidbody.get(), tw.component<Rigidbody>("Crate"));
  EXPECT_NEAR(crate->normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(physics().raycast(Vec3(6, 10, 0), down, 3.0f, only_enemy));

  auto names = [&](LayerMask m, QueryTriggers t) {
    std::vector<std::string> out;
    for (Collider* c : physics().overlap_sphere(Vec3(0, 3, 3.5f), 1.2f, m, t)) out.push_back(c->game_object().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(all, QueryTriggers::Collide), (std::vector<std::string>{"Fog", "Wall"}));
  EXPECT_EQ(names(all, QueryTriggers::Ignore), (std::vector<std::string>{"Wall"}));
  EXPECT_TRUE(names(only_ground, QueryTriggers::Collide).empty());
}

TEST_F(PhysicsComponents, CastFromInsideOwnBodyPassesItWithIgnore) {
  tw.load_scene_text(std::string(R"({"objects": [)") + kGround + R"(,
    {"id": "ceiling", "name": "Ceiling", "position": [0, 3.2, 0], "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]},
    {"id": "hero", "name": "Hero", "position": [0, 1, 0],
     "components": [{"type": "Rigidbody", "freezeRotation": true},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}]})");
  auto* rb = tw.component<Rigidbody>("Hero");
  const Vec3 from = rb->position() + Vec3(0, 0.15f, 0);
  auto self = physics().spherecast(from, 0.15f, Vec3(0, 1, 0), 2.0f, LayerMask{kAllLayers}, QueryTriggers::Ignore);
  ASSERT_TRUE(self);
  EXPECT_EQ(self->gameObject->name(), "Hero");
  auto ceiling = physics().spherecast(from, 0.15f, Vec3(0, 1, 0), 2.0f, LayerMask{kAllLayers}, QueryTriggers::Ignore, rb);
  ASSERT_TRUE(ceiling);
  EXPECT_EQ(ceiling->gameObject->name(), "Ceiling");
}

TEST_F(PhysicsComponents, FixedJointHoldsBodiesUntilDestroyed) {
  tw.load_scene_text(R"({"objects": [
    {"id": "hook", "name": "Hook", "position": [0, 5, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.2}]},
    {"id": "load", "name": "Load", "position": [1, 5, 0],
     "components": [{"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
                    {"type": "FixedJoint", "connectedBody": "#hook/Rigidbody"}]}]})");
  tw.step_seconds(1.0, 0.02f);
  EXPECT_NEAR(pos("Load").y, 5.0f, 0.1f);
  EXPECT_NEAR(pos("Load").x, 1.0f, 0.1f);

  // Moving the hook carries the load along.
  tw.component<Rigidbody>("Hook")->MovePosition(Vec3(0, 6, 0));
  tw.step_seconds(0.5, 0.02f);
  EXPECT_NEAR(pos("Load").y, 6.0f, 0.15f);

  tw.world().destroy(*tw.component<FixedJoint>("Load"));
  tw.step_seconds(1.0, 0.02f);
  EXPECT_LT(pos("Load").y, 2.0f);

  // A joint added by code and connected afterwards (the usual order) holds too.
  tw.component<Rigidbody>("Load")->MovePosition(Vec3(1, 6, 0));
  tw.component<Rigidbody>("Load")->set_velocity(Vec3(0));
  auto* j = tw.find("Load")->add_component<FixedJoint>();
  j->connectedBody = tw.component<Rigidbody>("Hook");
  tw.step_seconds(1.0, 0.02f);
  EXPECT_NEAR(pos("Load").y, 6.0f, 0.1f);
}

TEST_F(PhysicsComponents, JointKindsHangAndSwingAsTheyShould) {
  // A bob 2 m beside its pin, let go: a point joint or a hinge about z swings
  // it down through the bottom of its arc keeping the length; a hinge about
  // x (the swing's own direction) and a fixed joint hold it level.
  struct Case {
    const char* joint;
    float lowest_min, lowest_max;
  };
  for (Case c : {Case{R"({"type": "CharacterJoint", "anchor": [-2, 0, 0]})", 2.85f, 3.15f},
                 Case{R"({"type": "HingeJoint", "anchor": [-2, 0, 0], "axis": [0, 0, 1]})", 2.85f, 3.15f},
                 Case{R"({"type": "HingeJoint", "anchor": [-2, 0, 0], "axis": [1, 0, 0]})", 4.7f, 5.01f},
                 Case{R"({"type": "FixedJoint", "connectedBody": "#pin/Rigidbody"})", 4.7f, 5.01f}}) {
    SCOPED_TRACE(c.joint);
    TestWorld fresh;
    fresh.load_scene_text(std::string(R"({"objects": [
      {"id": "pin", "name": "Pin", "position": [0, 5, 0], "components": [{"type": "Rigidbody", "isKinematic": true}]},
      {"id": "bob", "name": "Bob", "position": [2, 5, 0],
       "components": [{"type": "Rigidbody", "mass": 5}, {"type": "SphereCollider", "radius": 0.2}, )") +
                          c.joint + "]}]}");
    Transform& bob = fresh.find("Bob")->transform();
    float lowest = 5;
    float longest = 0, shortest = 10;
    for (int i = 0; i < 100; ++i) {
      fresh.step(1, 0.02f);
      lowest = std::min(lowest, bob.position().y);
      const float r = glm::distance(bob.position(), Vec3(0, 5, 0));
      longest = std::max(longest, r);
      shortest = std::min(shortest, r);
    }
    EXPECT_GE(lowest, c.lowest_min);
    EXPECT_LE(lowest, c.lowest_max);
    EXPECT_NEAR(shortest, 2, 0.1f);
    EXPECT_NEAR(longest, 2, 0.1f) << "the link keeps its length";
  }
}

TEST_F(PhysicsComponents, ACharacterJointsSwingLimitStopsTheBendAtItsCone) {
  // A 2 m rod held level from one end (a limb from its shoulder): free, it
  // swings down past the vertical; within a 30 degree cone its middle stops
  // 0.5 m down.
  struct Case {
    const char* limits;
    float lowest_min, lowest_max;
  };
  for (Case c : {Case{"", 3.9f, 4.1f}, Case{R"(, "swingLimit": 30, "twistLimit": 10)", 4.4f, 4.6f}}) {
    SCOPED_TRACE(c.limits);
    TestWorld fresh;
    fresh.load_scene_text(std::string(R"({"objects": [
      {"id": "rod", "name": "Rod", "position": [1, 5, 0], "rotation": [0, 0, 90], "components": [
        {"type": "Rigidbody", "mass": 4}, {"type": "CapsuleCollider", "radius": 0.05, "height": 2},
        {"type": "CharacterJoint", "anchor": [0, 1, 0], "axis": [0, -1, 0])") +
                          c.limits + "}]}]}");
    float lowest = 5;
    for (int i = 0; i < 100; ++i) {
      fresh.step(1, 0.02f);
      lowest = std::min(lowest, fresh.find("Rod")->transform().position().y);
      ASSERT_NEAR(glm::distance(fresh.find("Rod")->transform().position(), Vec3(0, 5, 0)), 1, 0.1f) << "step " << i;
    }
    EXPECT_GE(lowest, c.lowest_min);
    EXPECT_LE(lowest, c.lowest_max);
  }
}

TEST_F(PhysicsComponents, AChainOfLinksHangsFromItsPin) {
  // Three 1 m links laid along x (capsules turned onto their side), the
  // first pinned to the world at the origin, each hung from the end of the
  // one before; the last by a hinge about z.
  tw.load_scene_text(R"({"objects": [
    {"id": "l1", "name": "Link1", "position": [0.5, 5, 0], "rotation": [0, 0, 90], "components": [
      {"type": "Rigidbody", "mass": 2}, {"type": "CapsuleCollider", "radius": 0.05, "height": 1},
      {"type": "CharacterJoint", "anchor": [0, 0.5, 0]}]},
    {"id": "l2", "name": "Link2", "position": [1.5, 5, 0], "rotation": [0, 0, 90], "components": [
      {"type": "Rigidbody", "mass": 2}, {"type": "CapsuleCollider", "radius": 0.05, "height": 1},
      {"type": "CharacterJoint", "anchor": [0, 0.5, 0], "connectedBody": "#l1/Rigidbody"}]},
    {"id": "l3", "name": "Link3", "position": [2.5, 5, 0], "rotation": [0, 0, 90], "components": [
      {"type": "Rigidbody", "mass": 5}, {"type": "CapsuleCollider", "radius": 0.05, "height": 1},
      {"type": "HingeJoint", "anchor": [0, 0.5, 0], "axis": [0, 0, 1], "connectedBody": "#l2/Rigidbody"}]}]})");
  float lowest = 5;
  for (int i = 0; i < 150; ++i) {
    tw.step(1, 0.02f);
    lowest = std::min(lowest, pos("Link3").y);
    ASSERT_LT(glm::distance(pos("Link1"), Vec3(0, 5, 0)), 0.6f) << "step " << i;
    ASSERT_LT(glm::distance(pos("Link2"), pos("Link1")), 1.1f) << "step " << i;
    ASSERT_LT(glm::distance(pos("Link3"), pos("Link2")), 1.1f) << "step " << i;
  }
  EXPECT_LT(lowest, 3.0f) << "the chain swings down from the pin";
}

TEST_F(PhysicsComponents, AJointWhoseConnectedBodyDiesLetsGoInsteadOfPinningToTheWorld) {
  tw.load_scene_text(R"({"objects": [
    {"id": "hook", "name": "Hook", "position": [0, 5, 0], "components": [{"type": "Rigidbody", "useGravity": false}]},
    {"id": "load", "name": "Load", "position": [1, 5, 0],
     "components": [{"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
                    {"type": "CharacterJoint", "connectedBody": "#hook/Rigidbody"}]}]})");
  tw.step_seconds(0.2, 0.02f);
  tw.world().destroy(*tw.find("Hook"));
  tw.step_seconds(1.0, 0.02f);
  EXPECT_LT(pos("Load").y, 1.5f) << "falls free";
}

TEST_F(PhysicsComponents, FixedJointAddedAtRunTimeBetweenKinematicAndDynamicBodies) {
  // The swing's case: a dynamic body joined to a kinematic one being moved,
  // then the joint destroyed and the hook taken away a frame later.
  tw.load_scene_text(R"({"objects": [
    {"id": "hook", "name": "Hook", "position": [0, 5, 0], "components": [{"type": "Rigidbody", "isKinematic": true}]},
    {"id": "hero", "name": "Hero", "position": [0, 3, 0],
     "components": [{"type": "Rigidbody", "mass": 70, "freezeRotation": true},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}]})");
  tw.step(1, 0.02f);
  auto* joint = tw.find("Hero")->add_component<FixedJoint>();
  joint->connectedBody = tw.component<Rigidbody>("Hook");
  for (int i = 1; i <= 25; ++i) {
    tw.component<Rigidbody>("Hook")->MovePosition(Vec3(i * 0.04f, 5, 0));
    tw.step(1, 0.02f);
  }
  EXPECT_NEAR(pos("Hero").x, 1.0f, 0.1f) << "carried along";
  EXPECT_NEAR(pos("Hero").y, 3.0f, 0.1f);
  tw.world().destroy(*joint);
  tw.step(1, 0.02f);
  tw.world().destroy(*tw.find("Hook"));
  tw.step_seconds(0.5, 0.02f);
  EXPECT_LT(pos("Hero").y, 2.0f) << "falls once released";
  EXPECT_EQ(PhysicsSystem::of(tw.world()).physics().body_count(), 1u) << "nothing left behind";
}

TEST_F(PhysicsComponents, HorizontalVelocityKeepsTheFallAndIgnoresBodiesThatAreNotDynamic) {
  tw.load_scene_text(R"({"objects": [
    {"id": "faller", "name": "Faller", "position": [0, 20, 0],
     "components": [{"type": "Rigidbody"}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]},
    {"id": "carried", "name": "Carried", "position": [5, 20, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]}]})");
  tw.step(10, 0.02f);
  struct Case {
    const char* name;
    bool dynamic;
  };
  for (const Case c : {Case{"Faller", true}, Case{"Carried", false}}) {
    SCOPED_TRACE(c.name);
    auto* rb = tw.component<Rigidbody>(c.name);
    const float fall = rb->velocity().y;
    if (c.dynamic) {
      ASSERT_LT(fall, -1.0f);
    }
    rb->set_horizontal_velocity(1.5f, -2.0f);
    const Vec3 v = rb->velocity();
    EXPECT_EQ(v.y, fall) << "the fall is kept as it was";
    EXPECT_EQ(v.x, c.dynamic ? 1.5f : 0.0f);
    EXPECT_EQ(v.z, c.dynamic ? -2.0f : 0.0f);
  }
  // An edit made just before is applied first, as by every rigid-body call.
  auto* rb = tw.component<Rigidbody>("Faller");
  rb->isKinematic = true;
  rb->set_horizontal_velocity(3.0f, 3.0f);
  EXPECT_EQ(physics().physics().kind(physics().body_of(*rb)), BodyKind::Kinematic);
  EXPECT_EQ(rb->velocity(), Vec3(0));
}

// A body moved or turned by code while kinematic (the hero crawling up a wall
// and round its edges) has a speed and a turn rate worked out from those moves.
// Handed back to physics it starts at rest: a hero who crawled over the top of
// the city's wall shot up at 50 m/s, and one put back on the street spun at
// 77 rad/s about his frozen axes, tumbled and bounced 50 m up.
TEST_F(PhysicsComponents, ABodyLeftKinematicKeepsNoSpeedFromItsMovesByCode) {
  struct Case {
    const char* name;
    Vec3 step;        // moved by code each physics step while kinematic
    float turn_deg;   // and turned about z
  };
  const Case cases[] = {
      {"a metre up in one step, as a crawl wrapping over an edge", {0, 1, 0}, 0},
      {"a quarter turn a step, as a crawl round corners", {0, 0, 0}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld fresh;
    fresh.load_scene_text(std::string(R"({"objects": [)") + kGround + R"(,
      {"id": "hero", "name": "Hero", "position": [0, 1, 0],
       "components": [{"type": "Rigidbody", "mass": 70, "freezeRotation": true},
                      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}]})");
    auto* rb = fresh.component<Rigidbody>("Hero");
    Transform& t = fresh.find("Hero")->transform();
    fresh.step(10, 0.02f);
    rb->isKinematic = true;
    for (int k = 0; k < 10; ++k) {
      t.set_position(t.position() + c.step);
      t.set_rotation(angle_axis_degrees(c.turn_deg, Vec3(0, 0, 1)) * t.rotation());
      fresh.step(1, 0.02f);
    }
    t.set_position_and_rotation(Vec3(0, 1.05f, 0), Quat(1, 0, 0, 0));
    rb->isKinematic = false;
    fresh.step(1, 0.02f);
    EXPECT_LT(glm::length(rb->velocity()), 0.5f) << "only a step of gravity";
    EXPECT_LT(glm::length(rb->angularVelocity()), 1e-3f);
    fresh.step_seconds(1, 0.02f);
    EXPECT_GT(t.up().y, 0.999f) << "still upright";
    EXPECT_NEAR(t.position().y, 1, 0.05f) << "standing on the slab, not flung off it";
  }
}

TEST_F(PhysicsComponents, CapsuleResizedAtRunTimeKeepsVelocity) {
  tw.load_scene_text(R"({"objects": [
    {"id": "hero", "name": "Hero", "position": [0, 0, 0],
     "components": [{"type": "Rigidbody", "useGravity": false, "freezeRotation": true},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}]})");
  auto* rb = tw.component<Rigidbody>("Hero");
  auto* capsule = tw.component<CapsuleCollider>("Hero");
  rb->set_velocity(Vec3(2, 0, 0));
  tw.step(5, 0.02f);
  capsule->height *= 0.5f;
  capsule->center *= 0.5f;
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);  // a read applies the edit first
  tw.step(5, 0.02f);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);
  EXPECT_NEAR(pos("Hero").x, 0.4f, 0.01f);
  const BodyId body = physics().body_of(*rb);
  ASSERT_TRUE(physics().physics().shape(body, 0));
  EXPECT_FLOAT_EQ(physics().physics().shape(body, 0)->height, 0.9f);
  EXPECT_FLOAT_EQ(physics().physics().shape(body, 0)->center.y, 0.45f);
  // The body's top is where the shrunk capsule ends.
  EXPECT_NEAR(physics().physics().aabb(body).max.y, 0.9f, 0.06f);
}

// Collider fields are plain numbers that game code edits between steps (a
// crouch halves the capsule); every one of them must reach the body at the
// next sync, however the system tells an unedited collider from an edited one.
TEST_F(PhysicsComponents, ColliderEditsReachTheirBodiesAtTheNextSync) {
  tw.load_scene_text(R"({"objects": [
    {"id": "pill", "name": "Pill", "position": [0, 0, 0],
     "components": [{"type": "Rigidbody", "useGravity": false},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]},
    {"id": "crate", "name": "Crate", "position": [5, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 3]}]},
    {"id": "orb", "name": "Orb", "position": [10, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]}]})");
  struct Case {
    const char* what;
    const char* object;
    std::function<void()> edit;
    std::function<void(const Shape&)> check;
  };
  auto* capsule = tw.component<CapsuleCollider>("Pill");
  auto* box = tw.component<BoxCollider>("Crate");
  auto* sphere = tw.component<SphereCollider>("Orb");
  const Case cases[] = {
      {"capsule height", "Pill", [&] { capsule->height = 0.9f; }, [](const Shape& s) { EXPECT_EQ(s.height, 0.9f); }},
      {"capsule radius", "Pill", [&] { capsule->radius = 0.4f; }, [](const Shape& s) { EXPECT_EQ(s.radius, 0.4f); }},
      {"capsule centre", "Pill", [&] { capsule->center = Vec3(0, 0.45f, 0); },
       [](const Shape& s) { EXPECT_EQ(s.center, Vec3(0, 0.45f, 0)); }},
      {"capsule laid along x", "Pill", [&] { capsule->direction = 0; },
       [](const Shape& s) { EXPECT_NEAR(glm::abs(glm::dot(s.rotation, glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1)))), 1.0f, 1e-6f); }},
      {"capsule along y again", "Pill", [&] { capsule->direction = 1; },
       [](const Shape& s) { EXPECT_EQ(s.rotation, Quat(1, 0, 0, 0)); }},
      {"box size", "Crate", [&] { box->size = Vec3(2, 2, 2); }, [](const Shape& s) { EXPECT_EQ(s.size, Vec3(2, 2, 2)); }},
      {"box size given negative", "Crate", [&] { box->size = Vec3(-3, 2, 2); },
       [](const Shape& s) { EXPECT_EQ(s.size, Vec3(3, 2, 2)); }},
      {"box centre", "Crate", [&] { box->center = Vec3(0, 1, 0); }, [](const Shape& s) { EXPECT_EQ(s.center, Vec3(0, 1, 0)); }},
      {"sphere radius", "Orb", [&] { sphere->radius = 1.25f; }, [](const Shape& s) { EXPECT_EQ(s.radius, 1.25f); }},
      {"sphere centre", "Orb", [&] { sphere->center = Vec3(0, 2, 0); }, [](const Shape& s) { EXPECT_EQ(s.center, Vec3(0, 2, 0)); }},
      // The object itself changing: a turn and a move leave the shape, a scale does not.
      {"the body's object turned and moved", "Pill",
       [&] { tw.find("Pill")->transform().set_position_and_rotation(Vec3(1, 0, 1), glm::angleAxis(0.5f, Vec3(0, 1, 0))); },
       [&](const Shape& s) { EXPECT_EQ(s.radius, capsule->radius); }},
      {"the body's object scaled", "Pill", [&] { tw.find("Pill")->transform().set_local_scale(Vec3(2)); },
       [&](const Shape& s) { EXPECT_EQ(s.radius, 2 * capsule->radius); }},
      {"and back to its size", "Pill", [&] { tw.find("Pill")->transform().set_local_scale(Vec3(1)); },
       [&](const Shape& s) { EXPECT_EQ(s.radius, capsule->radius); }},
  };
  tw.step(2, 0.02f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    physics().sync();
    const Collider* collider = tw.find(c.object)->get_component<Collider>();
    const Shape* shape = physics().physics().shape(physics().body_of(*collider), 0);
    ASSERT_TRUE(shape);
    c.check(*shape);
    tw.step(1, 0.02f);  // and nothing undoes it in a step
    shape = physics().physics().shape(physics().body_of(*collider), 0);
    ASSERT_TRUE(shape);
    c.check(*shape);
  }
}

// A rigid body gathers the solid colliders of its object and of the children
// without a body of their own into one body; triggers stay bodies of their
// own. The grouping is redone whenever colliders come and go.
TEST_F(PhysicsComponents, CollidersJoinAndLeaveTheirRigidBodyAsTheyComeAndGo) {
  tw.load_scene_text(R"({"objects": [
    {"id": "crate", "name": "Crate", "position": [0, 2, 0],
     "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]},
    {"id": "handle", "name": "Handle", "parent": "#crate", "position": [0, 1, 0],
     "components": [{"type": "SphereCollider", "radius": 0.2}]},
    {"id": "sensor", "name": "Sensor", "parent": "#crate", "position": [1, 0, 0],
     "components": [{"type": "SphereCollider", "radius": 0.3, "isTrigger": true}]},
    {"id": "wall", "name": "Wall", "position": [5, 0, 0], "components": [{"type": "BoxCollider"}]}]})");
  auto* rb = tw.component<Rigidbody>("Crate");
  auto* box = tw.component<BoxCollider>("Crate");
  auto* handle = tw.component<SphereCollider>("Crate/Handle");
  auto* sensor = tw.component<SphereCollider>("Crate/Sensor");
  auto* wall = tw.component<BoxCollider>("Wall");
  PhysicsWorld& pw = physics().physics();
  auto kinds = [&](BodyId body) {
    std::vector<ShapeKind> out;
    for (size_t i = 0; i < pw.shape_count(body); ++i) out.push_back(pw.shape(body, i)->kind);
    std::sort(out.begin(), out.end());
    return out;
  };
  using K = ShapeKind;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<ShapeKind> crate;  // the rigid body's shapes, sorted
    bool sensor_apart;             // the sensor is a body of its own
  };
  const Step steps[] = {
      {"as loaded", [] {}, {K::Box, K::Sphere}, true},
      {"the child's collider switched off", [&] { handle->set_enabled(false); }, {K::Box}, true},
      {"and on again", [&] { handle->set_enabled(true); }, {K::Box, K::Sphere}, true},
      {"the object's own collider off", [&] { box->set_enabled(false); }, {K::Sphere}, true},
      {"the sensor made solid", [&] { sensor->isTrigger = true, sensor->isTrigger = false; }, {K::Sphere, K::Sphere}, false},
      {"the own collider back", [&] { box->set_enabled(true); }, {K::Box, K::Sphere, K::Sphere}, false},
      {"the sensor a trigger again", [&] { sensor->isTrigger = true; }, {K::Box, K::Sphere}, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    physics().sync();
    const BodyId body = physics().body_of(*rb);
    ASSERT_TRUE(pw.is_valid(body));
    EXPECT_EQ(kinds(body), s.crate);
    EXPECT_EQ(physics().body_of(*sensor) != body, s.sensor_apart);
    EXPECT_NE(physics().body_of(*wall), body);
    EXPECT_EQ(pw.kind(physics().body_of(*wall)), BodyKind::Static);
  }
  // Without its colliders the rigid body still has a body (it can carry joints).
  for (Collider* c : std::initializer_list<Collider*>{box, handle, sensor}) c->set_enabled(false);
  physics().sync();
  EXPECT_TRUE(pw.is_valid(physics().body_of(*rb)));
  // Without the rigid body its colliders are level geometry of their own.
  box->set_enabled(true);
  handle->set_enabled(true);
  tw.world().destroy(*rb);
  tw.step(1, 0.02f);  // gone at the end of the frame
  physics().sync();
  const BodyId own_box = physics().body_of(*box), own_handle = physics().body_of(*handle);
  ASSERT_TRUE(pw.is_valid(own_box));
  ASSERT_TRUE(pw.is_valid(own_handle));
  EXPECT_NE(own_box, own_handle);
  EXPECT_EQ(kinds(own_box), std::vector<ShapeKind>{K::Box});
  EXPECT_EQ(pw.kind(own_handle), BodyKind::Static);
}

// A trigger is a body of its own; under a rigid body it rides along (moved,
// so it meets static colliders), on its own it is level geometry. Moving it
// in the hierarchy registers nothing anew, yet must switch what it is.
TEST_F(PhysicsComponents, ATriggerMovedUnderABodyAndOutAgainSwitchesBetweenRidingAndStatic) {
  tw.load_scene_text(R"({"objects": [
    {"id": "carrier", "name": "Carrier", "position": [0, 3, 0],
     "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.5}]},
    {"id": "sensor", "name": "Sensor", "position": [4, 3, 0],
     "components": [{"type": "SphereCollider", "radius": 0.3, "isTrigger": true}]}]})");
  auto* sensor = tw.component<SphereCollider>("Sensor");
  Transform& carrier = tw.find("Carrier")->transform();
  auto kind = [&] { return physics().physics().kind(physics().body_of(*sensor)); };
  tw.step(1, 0.02f);
  ASSERT_EQ(kind(), BodyKind::Static);
  sensor->transform().set_parent(&carrier);
  tw.step(1, 0.02f);
  EXPECT_EQ(kind(), BodyKind::Kinematic);
  sensor->transform().set_parent(nullptr);
  tw.step(1, 0.02f);
  EXPECT_EQ(kind(), BodyKind::Static);
}

// A number past float range in a scene file (a rotation or size of 1e39)
// must not reach Bullet: one such body once made every other body fall
// through the ground. The bad body is refused with one line; the rest plays.
TEST_F(PhysicsComponents, InfiniteSizeOrPoseIsRefusedAndOthersStillLand) {
  // Scene files refuse numbers past float range; code can still make them.
  tw.load_scene_text(std::string(R"({"objects": [)") + kGround + R"(,
    {"id": "spun", "name": "Spun", "position": [0, 3, 0],
     "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]},
    {"id": "huge", "name": "Huge", "position": [4, 3, 0],
     "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"id": "ball", "name": "Ball", "position": [2, 3, 0],
     "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}]})");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  tw.find("Spun")->transform().set_local_rotation(Quat(nan, nan, nan, nan));
  tw.component<BoxCollider>("Huge")->size = Vec3(std::numeric_limits<float>::infinity(), 1, 1);
  tw.step_seconds(2.0, 0.02f);
  EXPECT_NEAR(pos("Ball").y, 1.5f, 0.05f);
  EXPECT_EQ(tw.log().count("physics: a body with an infinite or NaN size or pose is refused"), 1);
  EXPECT_FALSE(physics().physics().is_valid(physics().body_of(*tw.component<Rigidbody>("Spun"))));
  EXPECT_FALSE(physics().physics().is_valid(physics().body_of(*tw.component<Rigidbody>("Huge"))));
}

}  // namespace
}  // namespace sky::test
