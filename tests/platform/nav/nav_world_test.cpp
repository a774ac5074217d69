#include "platform/nav/nav_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/base/log.h"
#include "platform/nav/nav_geometry.h"

namespace sky {
namespace {

constexpr float kDt = 0.02f;

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

float path_length(const std::vector<glm::vec3>& corners) {
  float total = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

// Asking whether the way left is within a distance must answer as the
// measure itself would, before the measure is taken (pursuers ask first).
void expect_within_agrees(NavWorld& nav, AgentId id, int frame) {
  const float distances[] = {0.0f, 0.5f, 1.0f, 2.0f, 5.0f, 9.0f, 14.0f, 40.0f};
  bool within[std::size(distances)];
  for (size_t i = 0; i < std::size(distances); ++i) within[i] = nav.remaining_within(id, distances[i]);
  const float measured = nav.remaining_distance(id);
  for (size_t i = 0; i < std::size(distances); ++i)
    ASSERT_EQ(within[i], measured <= distances[i]) << "frame " << frame << ", within " << distances[i]
                                                   << " m of a way of " << measured << " m";
}

struct NavWorldTest : ::testing::Test {
  NavGeometry geometry;
  NavWorld nav;

  void build() { ASSERT_TRUE(nav.build(geometry.vertices, geometry.indices)); }

  // The way the enemy brain drives its agent: a destination every frame, then the step.
  void pursue(AgentId id, glm::vec3 target, float seconds) {
    for (float t = 0.0f; t < seconds; t += kDt) {
      nav.set_destination(id, target);
      nav.update(kDt);
    }
  }
};

// ------------------------------------------------------------ walking

struct WalkCase {
  const char* name;
  bool drag_by_own_velocity;  // the object moves itself and drags the agent, as root motion does
};

class NavWalkTest : public NavWorldTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(NavWalkTest, AgentOnAPlaneReachesItsDestination) {
  geometry.add_floor(-10, -10, 10, 10);
  build();
  const glm::vec3 goal{7.0f, 0.0f, 4.0f};
  AgentId id = nav.add_agent({-7.0f, 0.0f, -3.0f});
  glm::vec3 object = nav.position(id);
  for (int frame = 0; frame < 50 * 15; ++frame) {
    ASSERT_TRUE(nav.set_destination(id, goal));
    if (GetParam().drag_by_own_velocity) {
      object += nav.desired_velocity(id) * kDt;
      nav.set_position(id, object);
      EXPECT_LT(flat_distance(nav.position(id), object), 1e-3f) << "frame " << frame;
    }
    nav.update(kDt);
  }
  const glm::vec3 end = GetParam().drag_by_own_velocity ? object : nav.position(id);
  EXPECT_LT(flat_distance(end, goal), 0.3f);
  EXPECT_NEAR(end.y, 0.0f, 0.2f);
  EXPECT_LT(glm::length(nav.desired_velocity(id)), 0.3f);
  EXPECT_FALSE(nav.is_partial(id));
}

INSTANTIATE_TEST_SUITE_P(Modes, NavWalkTest,
                         ::testing::Values(WalkCase{"Simulated", false}, WalkCase{"DraggedByObject", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWorldTest, AgentGoesAroundAWall) {
  geometry.add_floor(-15, -15, 15, 15);
  geometry.add_box(glm::vec3{0.0f, 1.0f, 0.0f}, glm::vec3{0.3f, 1.0f, 6.0f});
  build();
  const glm::vec3 start{-5.0f, 0.0f, 0.0f}, goal{5.0f, 0.0f, 0.0f};

  const std::vector<glm::vec3> corners = nav.find_path(start, goal);
  ASSERT_GE(corners.size(), 3u);
  EXPECT_GT(path_length(corners), 14.0f);  // around the 12 m wall, not through it

  AgentId id = nav.add_agent(start);
  nav.set_destination(id, goal);
  for (int i = 0; i < 10; ++i) nav.update(kDt);
  EXPECT_GT(nav.remaining_distance(id), 13.0f);
  EXPECT_FALSE(nav.is_partial(id));

  for (int frame = 0; frame < 50 * 20; ++frame) {
    nav.set_destination(id, goal);
    nav.update(kDt);
    const glm::vec3 p = nav.position(id);
    if (std::abs(p.x) < 0.3f + 0.35f) {
      ASSERT_GT(std::abs(p.z), 6.0f) << "crossed the wall at frame " << frame;
    }
  }
  EXPECT_LT(flat_distance(nav.position(id), goal), 0.3f);
}

TEST_F(NavWorldTest, RemainingDistanceShrinksToTheStoppingDistance) {
  geometry.add_floor(-10, -10, 10, 10);
  geometry.add_box(glm::vec3{0.0f, 1.0f, -2.0f}, glm::vec3{0.5f, 1.0f, 4.0f});  // a bend makes it a real path
  build();
  NavAgentParams params;
  params.stopping_distance = 2.0f;
  const glm::vec3 goal{6.0f, 0.0f, -2.0f};
  AgentId id = nav.add_agent({-6.0f, 0.0f, -2.0f}, params);
  EXPECT_EQ(nav.stopping_distance(id), 2.0f);
  nav.set_destination(id, goal);
  nav.update(kDt);

  float last = nav.remaining_distance(id);
  EXPECT_GT(last, 13.0f);
  bool walked = false;
  for (int frame = 0; frame < 50 * 15; ++frame) {
    nav.set_destination(id, goal);
    walked = walked || glm::length(nav.desired_velocity(id)) > 1.0f;
    nav.update(kDt);
    const float now = nav.remaining_distance(id);
    ASSERT_LE(now, last + 0.02f) << "frame " << frame;
    last = now;
  }
  EXPECT_TRUE(walked);
  EXPECT_NEAR(last, 2.0f, 0.25f);
  EXPECT_EQ(nav.desired_velocity(id), glm::vec3(0.0f));
  EXPECT_LT(glm::length(nav.velocity(id)), 0.05f);
  // Standing at the stopping distance, not at the goal.
  EXPECT_GT(flat_distance(nav.position(id), goal), 1.5f);
}

TEST_F(NavWorldTest, UnreachableIslandGivesAPartialPathToTheNearestPoint) {
  geometry.add_floor(-10, -10, 10, 10);
  geometry.add_floor(14, -2, 18, 2);
  build();
  AgentId id = nav.add_agent({-5.0f, 0.0f, 0.0f});
  const glm::vec3 island{16.0f, 0.0f, 0.0f};
  EXPECT_TRUE(nav.set_destination(id, island));
  pursue(id, island, 12.0f);

  EXPECT_TRUE(nav.has_path(id));
  EXPECT_TRUE(nav.is_partial(id));
  const glm::vec3 p = nav.position(id);
  // The border of the walkable area lies a radius inside the floor edge (x = 10);
  // the agent rests a radius short of that border.
  EXPECT_GT(p.x, 10.0f - 3 * 0.4f);
  EXPECT_LT(p.x, 10.0f);
  EXPECT_NEAR(p.z, 0.0f, 0.5f);
  EXPECT_LT(nav.remaining_distance(id), 0.4f + 0.1f);
  EXPECT_EQ(nav.desired_velocity(id), glm::vec3(0.0f));  // at rest, not pacing along the border
  EXPECT_LT(glm::length(nav.velocity(id)), 0.05f);
}

// The path to an island ends on the near shore, far in a straight line from
// the destination: arriving there is within reach of the corridor's end.
TEST_F(NavWorldTest, WithinADistanceOfAPartialPathCountsToItsEnd) {
  geometry.add_floor(-10, -10, 10, 10);
  geometry.add_floor(14, -2, 18, 2);
  build();
  AgentId id = nav.add_agent({-5.0f, 0.0f, 0.0f});
  const glm::vec3 island{16.0f, 0.0f, 0.0f};
  for (int frame = 0; frame < 50 * 8; ++frame) {
    ASSERT_TRUE(nav.set_destination(id, island));
    expect_within_agrees(nav, id, frame);
    nav.update(kDt);
  }
  EXPECT_TRUE(nav.is_partial(id));
  EXPECT_TRUE(nav.remaining_within(id, 0.5f));
}

// A target that keeps moving behind a long wall, the agent starting in a
// pocket that opens away from it: every frame's destination must not restart
// the search, or the agent follows a short partial path into the pocket's
// closed end instead of the whole way around.
TEST_F(NavWorldTest, PursuesAMovingTargetTheLongWayAround) {
  geometry.add_floor(-40, -40, 40, 40);
  geometry.add_box(glm::vec3{0.0f, 1.5f, 3.0f}, glm::vec3{30.0f, 1.5f, 0.3f});   // the long wall
  geometry.add_box(glm::vec3{-2.5f, 1.5f, 0.0f}, glm::vec3{0.3f, 1.5f, 3.0f});   // the pocket's sides
  geometry.add_box(glm::vec3{2.5f, 1.5f, 0.0f}, glm::vec3{0.3f, 1.5f, 3.0f});
  for (int i = 0; i < 12; ++i)  // clutter, so the way round crosses many polygons
    geometry.add_box(glm::vec3{-27.0f + i * 5.0f, 1.0f, -6.0f}, glm::vec3{1.0f, 1.0f, 1.0f});
  build();
  NavAgentParams params;
  params.speed = 5.0f;
  params.stopping_distance = 1.5f;
  AgentId id = nav.add_agent({0.0f, 0.0f, 0.0f}, params);
  glm::vec3 target{0.0f, 0.0f, 8.0f};
  bool caught = false;
  for (int frame = 0; frame < 50 * 60 && !caught; ++frame) {
    target.x = 3.0f * std::sin(frame * kDt);  // paces behind the wall
    ASSERT_TRUE(nav.set_destination(id, target));
    caught = nav.remaining_distance(id) <= nav.stopping_distance(id) &&
             flat_distance(nav.position(id), target) < 2.5f;
    nav.update(kDt);
  }
  EXPECT_TRUE(caught);
}

// The remaining distance is the way still to walk round the wall, frame by
// frame, also while the corner ahead stays the same and what lies past it
// changes: the target sliding on or jumping away behind the wall, or the
// agent dragged along by its object as root motion does.
struct WayLeftCase {
  const char* name;
  glm::vec3 (*target)(int frame);
  bool dragged;
};

class NavWayLeftTest : public NavWorldTest, public ::testing::WithParamInterface<WayLeftCase> {};

TEST_P(NavWayLeftTest, RemainingDistanceIsTheWayRoundTheWall) {
  geometry.add_floor(-15, -15, 15, 15);
  geometry.add_box(glm::vec3{0.0f, 1.0f, 0.0f}, glm::vec3{8.0f, 1.0f, 0.3f});
  build();
  AgentId id = nav.add_agent({3.0f, 0.0f, -6.0f});
  glm::vec3 object = nav.position(id);
  int checked = 0;
  for (int frame = 0; frame < 50 * 8; ++frame) {
    ASSERT_TRUE(nav.set_destination(id, GetParam().target(frame)));
    if (GetParam().dragged) {
      object += nav.desired_velocity(id) * kDt;
      nav.set_position(id, object);
    }
    nav.update(kDt);
    if (nav.path_pending(id)) continue;
    const float way = path_length(nav.find_path(nav.position(id), nav.destination(id)));
    ASSERT_NEAR(nav.remaining_distance(id), way, 0.05f) << "frame " << frame;
    ++checked;
  }
  EXPECT_GT(checked, 300);
  EXPECT_LT(nav.remaining_distance(id), 0.5f);  // it got there
}

TEST_P(NavWayLeftTest, WithinADistanceAgreesWithTheMeasure) {
  geometry.add_floor(-15, -15, 15, 15);
  geometry.add_box(glm::vec3{0.0f, 1.0f, 0.0f}, glm::vec3{8.0f, 1.0f, 0.3f});
  build();
  AgentId id = nav.add_agent({3.0f, 0.0f, -6.0f});
  glm::vec3 object = nav.position(id);
  for (int frame = 0; frame < 50 * 8; ++frame) {
    ASSERT_TRUE(nav.set_destination(id, GetParam().target(frame)));
    expect_within_agrees(nav, id, frame);
    if (GetParam().dragged) {
      object += nav.desired_velocity(id) * kDt;
      nav.set_position(id, object);
    }
    nav.update(kDt);
    expect_within_agrees(nav, id, frame);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, NavWayLeftTest,
    ::testing::Values(WayLeftCase{"TargetStandsBehindTheWall", [](int) { return glm::vec3(4, 0, 5); }, false},
                      WayLeftCase{"TargetSlidesOnBehindTheWall",
                                  [](int f) {
                                    const float t = static_cast<float>(std::min(f, 300));
                                    return glm::vec3(4 + 0.01f * t, 0, 3 + 0.015f * t);
                                  },
                                  false},
                      WayLeftCase{"TargetJumpsAwayBehindTheWall",
                                  [](int f) { return f < 60 ? glm::vec3(4, 0, 3) : glm::vec3(6, 0, 10); }, false},
                      WayLeftCase{"AgentDraggedByItsObject", [](int) { return glm::vec3(4, 0, 5); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------------- moving the agent

TEST_F(NavWorldTest, DraggingIntoAWallKeepsTheAgentOnTheMesh) {
  geometry.add_floor(-10, -10, 10, 10);
  geometry.add_box(glm::vec3{3.0f, 1.0f, 0.0f}, glm::vec3{0.5f, 1.0f, 5.0f});
  build();
  AgentId id = nav.add_agent({0.0f, 0.0f, 0.0f});
  for (float x = 0.0f; x < 3.0f; x += 0.05f) nav.set_position(id, {x, 0.5f, 0.0f});
  const glm::vec3 p = nav.position(id);
  EXPECT_LT(p.x, 2.5f - 0.3f);  // the wall face, less most of the agent radius
  EXPECT_GT(p.x, 1.5f);
  EXPECT_NEAR(p.y, 0.0f, 0.2f);  // on the floor, not at the object's height

  // A teleport across the wall is a warp, and the agent walks on from there.
  nav.set_position(id, {6.0f, 0.0f, 0.0f});
  EXPECT_LT(flat_distance(nav.position(id), {6.0f, 0.0f, 0.0f}), 0.01f);
  EXPECT_TRUE(nav.warp(id, {-6.0f, 0.0f, 6.0f}));
  pursue(id, {-6.0f, 0.0f, -6.0f}, 8.0f);
  EXPECT_LT(flat_distance(nav.position(id), {-6.0f, 0.0f, -6.0f}), 0.3f);
}

// -------------------------------------------------------------- handles

TEST_F(NavWorldTest, HandlesOfRemovedAgentsReadInvalid) {
  geometry.add_floor(-10, -10, 10, 10);
  build();
  AgentId a = nav.add_agent({1.0f, 0.0f, 1.0f});
  AgentId b = nav.add_agent({-1.0f, 0.0f, -1.0f});
  EXPECT_TRUE(nav.is_valid(a));
  EXPECT_FALSE(nav.is_valid(AgentId{}));
  nav.remove_agent(a);
  EXPECT_FALSE(nav.is_valid(a));
  AgentId c = nav.add_agent({2.0f, 0.0f, 2.0f});  // reuses a's slot with a new generation
  EXPECT_EQ(c.index, a.index);
  EXPECT_NE(c, a);
  EXPECT_FALSE(nav.is_valid(a));
  EXPECT_FALSE(nav.set_destination(a, {5.0f, 0.0f, 5.0f}));
  EXPECT_FALSE(nav.has_path(a));
  EXPECT_EQ(nav.remaining_distance(a), NavWorld::kNoDistance);
  nav.remove_agent(a);  // a stale handle must not remove its successor
  EXPECT_TRUE(nav.is_valid(c));
  EXPECT_TRUE(nav.is_valid(b));
  EXPECT_LT(flat_distance(nav.position(c), {2.0f, 0.0f, 2.0f}), 0.01f);
}

// --------------------------------------------------------- build failures

struct BadGeometry {
  const char* name;
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
};

class NavBuildFailureTest : public ::testing::TestWithParam<BadGeometry> {};

TEST_P(NavBuildFailureTest, ReportsOnceAndLeavesAgentsStanding) {
  NavWorld nav;
  LogCapture log;
  EXPECT_FALSE(nav.build(GetParam().vertices, GetParam().indices));
  int lines = 0;
  for (char ch : log.text()) lines += ch == '\n';
  EXPECT_EQ(lines, 1) << log.text();
  EXPECT_EQ(log.text().rfind("Navmesh build failed: ", 0), 0u) << log.text();
  EXPECT_FALSE(nav.has_mesh());

  AgentId id = nav.add_agent({1.0f, 0.0f, 1.0f});
  EXPECT_TRUE(nav.is_valid(id));
  EXPECT_FALSE(nav.set_destination(id, {5.0f, 0.0f, 5.0f}));
  nav.update(kDt);
  EXPECT_EQ(nav.desired_velocity(id), glm::vec3(0.0f));
  EXPECT_EQ(nav.position(id), glm::vec3(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(nav.remaining_distance(id), NavWorld::kNoDistance);
  EXPECT_FALSE(nav.closest_point_on_mesh({1.0f, 0.0f, 1.0f}).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NavBuildFailureTest,
    ::testing::Values(BadGeometry{"Empty", {}, {}},
                      BadGeometry{"IndexOutOfRange", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 7}},
                      // a floor wound upside down faces the ground: nothing to walk on
                      BadGeometry{"NoWalkableArea", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, {0, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWorldTest, RebuildAfterFailurePlacesExistingAgents) {
  EXPECT_FALSE(nav.build({}, {}));
  AgentId id = nav.add_agent({1.0f, 0.3f, 1.0f});
  geometry.add_floor(-10, -10, 10, 10);
  build();
  EXPECT_NEAR(nav.position(id).y, 0.0f, 0.2f);
  pursue(id, {6.0f, 0.0f, 6.0f}, 6.0f);
  EXPECT_LT(flat_distance(nav.position(id), {6.0f, 0.0f, 6.0f}), 0.3f);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// Where the player stands for a crowd case: nowhere, beside the agents or far off.
struct FocusCase {
  const char* name;
  std::optional<glm::vec3> focus;
};

// Two agents walking head-on down a 3 m wide street must step round each
// other and both arrive, whether they avoid at full quality (near the
// focus, or with none) or with the cheaper sampling far from it.
TEST_F(NavWorldTest, AgentsFarFromTheFocusStillAvoidEachOther) {
  geometry.add_floor(-20, -1.5f, 20, 1.5f);
  build();
  const FocusCase cases[] = {
      {"no focus", std::nullopt},
      {"focus beside them", glm::vec3(0, 0, 0)},
      {"focus far away", glm::vec3(500, 0, 0)},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    nav.set_focus(c.focus);
    NavAgentParams params;
    params.radius = 0.4f;
    AgentId a = nav.add_agent({-15, 0, 0}, params), b = nav.add_agent({15, 0, 0.1f}, params);
    float closest = 100;
    for (float t = 0; t < 20; t += kDt) {
      nav.set_destination(a, {15, 0, 0});
      nav.set_destination(b, {-15, 0, 0});
      nav.update(kDt);
      closest = std::min(closest, flat_distance(nav.position(a), nav.position(b)));
    }
    // Avoiding, they step aside before they meet; merely pushed apart on
    // contact they would pass at 0.8 m, touching.
    EXPECT_GT(closest, 0.85f) << closest;
    EXPECT_LT(flat_distance(nav.position(a), {15, 0, 0}), 0.5f);
    EXPECT_LT(flat_distance(nav.position(b), {-15, 0, 0}), 0.5f);
    nav.remove_agent(a);
    nav.remove_agent(b);
  }
}

// Far from the focus the crowd steers an agent only every other step; it
// must still keep its pace and arrive when an agent near the focus does.
TEST_F(NavWorldTest, AgentsFarFromTheFocusKeepTheirPace) {
  geometry.add_floor(-20, -1.5f, 20, 1.5f);
  geometry.add_box(glm::vec3{0.0f, 1.0f, -0.8f}, glm::vec3{1.0f, 1.0f, 0.7f});  // a bend on the way
  build();
  const FocusCase cases[] = {
      {"no focus", std::nullopt},
      {"focus beside it", glm::vec3(-15, 0, 0)},
      {"focus far away", glm::vec3(500, 0, 0)},
  };
  int frames_near = 0;
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    nav.set_focus(c.focus);
    AgentId id = nav.add_agent({-15, 0, 0});
    const glm::vec3 goal{15, 0, 0};
    int frames = 0;
    while (flat_distance(nav.position(id), goal) > 0.3f && frames < 50 * 30) {
      nav.set_destination(id, goal);
      nav.update(kDt);
      ++frames;
    }
    EXPECT_LT(flat_distance(nav.position(id), goal), 0.3f);
    if (frames_near == 0) frames_near = frames;
    EXPECT_NEAR(frames, frames_near, frames_near / 20) << "frames to arrive";
    nav.remove_agent(id);
  }
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// A city fight can hold a thousand pursuers: every one of them must walk, not
// only the first few hundred the crowd had room for.
TEST_F(NavWorldTest, AThousandAgentsAllWalk) {
  geometry.add_floor(-60, -60, 60, 60);
  build();
  constexpr int kAgents = 1000;
  std::vector<AgentId> ids;
  std::vector<glm::vec3> starts;
  {
    LogCapture log;
    for (int i = 0; i < kAgents; ++i) {
      starts.push_back({-50.0f + static_cast<float>(i % 40) * 2.5f, 0.0f, -50.0f + static_cast<float>(i / 40) * 2.5f});
      ids.push_back(nav.add_agent(starts.back()));
    }
    EXPECT_EQ(log.text().find("crowd is full"), std::string::npos) << log.text();
  }
  for (int frame = 0; frame < 25; ++frame) {
    for (AgentId id : ids) nav.set_destination(id, {0, 0, 58});
    nav.update(kDt);
  }
  int standing = 0;
  for (int i = 0; i < kAgents; ++i)
    if (flat_distance(nav.position(ids[i]), starts[i]) < 0.05f) ++standing;
  EXPECT_EQ(standing, 0) << "agents that never moved";
}

}  // namespace
}  // namespace sky
