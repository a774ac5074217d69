#include <gtest/gtest.h>

#include <limits>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// A 20 x 20 floor with its top at y = 0, split at z = 0 by a wall from
// x = -10 to x = 4 (the way round is past its end), and an island floor far
// off that no path reaches. A loose crate with a rigid body must not count.
std::string scene(const std::string& agent_fields, const std::string& navigation = R"({"agentRadius": 0.4})") {
  return R"({"navigation": )" + navigation + R"(, "objects": [
    {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "wall", "name": "Wall", "position": [-3, 1, 0], "components": [{"type": "BoxCollider", "size": [14, 2, 0.5]}]},
    {"id": "island", "name": "Island", "position": [40, -0.5, 0], "components": [{"type": "BoxCollider", "size": [6, 1, 6]}]},
    {"id": "crate", "name": "Crate", "position": [-6, 0.5, 5],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"id": "walker", "name": "Walker", "position": [0, 0, -5],
     "components": [{"type": "NavMeshAgent", "speed": 4, "acceleration": 20)" + agent_fields + R"(}]}]})";
}

class NavComponents : public ::testing::Test {
protected:
  NavMeshAgent& agent() { return *tw.component<NavMeshAgent>("Walker"); }
  Vec3 walker() { return tw.find("Walker")->transform().position(); }
  TestWorld tw;
};

float flat_distance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

TEST_F(NavComponents, AgentWalksAroundTheWallToItsDestination) {
  tw.load_scene_text(scene(""));
  ASSERT_TRUE(NavSystem::of(tw.world()).nav().has_mesh());
  const Vec3 goal(0, 0, 5);
  ASSERT_TRUE(agent().SetDestination(goal));
  float max_x = 0, last_remaining = NavWorld::kNoDistance;
  int decreases = 0, samples = 0;
  for (int i = 0; i < 60 * 10; ++i) {
    tw.step(1, 1.0f / 60);
    max_x = std::max(max_x, walker().x);
    if (i % 30 == 29 && flat_distance(walker(), goal) > 1) {
      const float r = agent().remainingDistance();
      ++samples;
      if (r < last_remaining) ++decreases;
      last_remaining = r;
    }
  }
  EXPECT_LT(flat_distance(walker(), goal), 0.3f);
  EXPECT_GT(max_x, 4.0f);  // went past the end of the wall
  EXPECT_GT(samples, 3);
  EXPECT_EQ(decreases, samples);
  EXPECT_FALSE(agent().isPathPartial());
  EXPECT_LT(agent().remainingDistance(), 0.3f);
  // It faces where it last walked: toward -x, back along the wall to the goal.
  EXPECT_LT(tw.find("Walker")->transform().forward().x, 0.0f);
}

TEST_F(NavComponents, WithoutUpdatePositionOnlyTheSimulatedAgentMoves) {
  tw.load_scene_text(scene(R"(, "updatePosition": false, "updateRotation": false)"));
  ASSERT_TRUE(agent().SetDestination(Vec3(8, 0, -5)));
  tw.step(60, 1.0f / 60);
  EXPECT_EQ(walker(), Vec3(0, 0, -5));
  EXPECT_EQ(tw.find("Walker")->transform().rotation(), Quat(1, 0, 0, 0));
  EXPECT_GT(agent().nextPosition().x, 2.0f);
  EXPECT_GT(glm::length(agent().desiredVelocity()), 1.0f);
}

TEST_F(NavComponents, ObjectMovedByOthersDragsTheAgentAndStaysOnTheMesh) {
  tw.load_scene_text(scene(R"(, "isStopped": true)"));
  // Root motion (here: a hand) moves the object; the agent follows it.
  for (int i = 0; i < 30; ++i) {
    tw.find("Walker")->transform().translate(Vec3(0.1f, 0, 0));
    tw.step(1, 1.0f / 60);
  }
  EXPECT_NEAR(walker().x, 3.0f, 0.05f);
  EXPECT_NEAR(agent().nextPosition().x, 3.0f, 0.05f);
  // Pushed against the floor's edge it is held on the mesh (radius 0.4 in).
  for (int i = 0; i < 100; ++i) {
    tw.find("Walker")->transform().translate(Vec3(0.1f, 0, 0));
    tw.step(1, 1.0f / 60);
  }
  EXPECT_LT(walker().x, 10.0f);
  EXPECT_GT(walker().x, 9.0f);
}

TEST_F(NavComponents, UnreachableDestinationGivesPartialPathToNearestPoint) {
  tw.load_scene_text(scene(""));
  ASSERT_TRUE(agent().SetDestination(Vec3(40, 0, 0)));
  tw.step(60 * 6, 1.0f / 60);
  EXPECT_TRUE(agent().isPathPartial());
  EXPECT_GT(walker().x, 9.0f);  // at the floor's edge nearest the island
  EXPECT_LT(glm::length(agent().velocity()), 0.1f);
}

TEST_F(NavComponents, SceneSettingsAndRebuildForObjectsMadeByCode) {
  // A value past its range would make voxelising take forever instead of failing.
  tw.load_scene_text(R"({"navigation": {"agentRadius": "wide", "agentHeight": 1e9}, "objects": []})");
  auto& nav = NavSystem::of(tw.world());
  EXPECT_FALSE(nav.rebuild());  // nothing to walk on yet
  EXPECT_TRUE(tw.log().contains("navigation: \"agentRadius\" must be a number above 0 and at most 10; using 0.400000"));
  EXPECT_TRUE(tw.log().contains("navigation: \"agentHeight\" must be a number above 0 and at most 20; using 1.800000"));
  GameObject& floor = tw.world().create_object("Floor");
  floor.add_component<BoxCollider>()->size = Vec3(10, 1, 10);
  floor.transform().set_position(Vec3(0, -0.5f, 0));
  EXPECT_TRUE(nav.rebuild());
  GameObject& w = tw.world().create_object("Walker");
  auto* a = w.add_component<NavMeshAgent>();
  ASSERT_TRUE(a->SetDestination(Vec3(3, 0, 3)));
  tw.step(60 * 3, 1.0f / 60);
  EXPECT_LT(flat_distance(w.transform().position(), Vec3(3, 0, 3)), 0.3f);
}

// An infinite size (scene files refuse one; code can still set it) once
// crashed the navmesh build: the collider is left out with one line, the rest is walkable.
TEST_F(NavComponents, ColliderOfInfiniteSizeIsLeftOutOfTheNavmesh) {
  tw.load_scene_text(R"({"objects": [
    {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
    {"id": "beam", "name": "Beam", "position": [50, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"id": "walker", "name": "Walker", "components": [{"type": "NavMeshAgent"}]}]})");
  tw.component<BoxCollider>("Beam")->size = Vec3(std::numeric_limits<float>::infinity(), 1, 1);
  ASSERT_TRUE(NavSystem::of(tw.world()).rebuild());
  EXPECT_TRUE(tw.log().contains("navigation: \"Beam\" has an infinite or NaN size or position; left out"));
  ASSERT_TRUE(agent().SetDestination(Vec3(3, 0, 3)));
  tw.step(60 * 3, 1.0f / 60);
  EXPECT_LT(flat_distance(walker(), Vec3(3, 0, 3)), 0.3f);
}

}  // namespace
}  // namespace sky::test
