// The hero's action buttons in a real Bullet world with the character
// animator: the dispatcher, punch and kick, the web shot (a miss, a wall, a
// pulled body), crawling over edges, the rope swing and the message label.
#include "player/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "combat/health_manager.h"
#include "platform/kit/follow_camera.h"
#include "platform/kit/roaming_character.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/rect_transform.h"
#include "player/fall_recovery.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// The player at the origin facing +z, the camera 3 m behind it at eye
// height looking the same way, the buttons and label of its HUD, and
// whatever the test adds (`extra`: objects; `table`: the action rows).
std::string action_scene(const std::string& extra, const std::string& table = "") {
  const std::string rows = !table.empty() ? table : R"([
      {"ButtonName": "Punch", "AnimationName": "Punch1", "layer": 1, "CoroutineName": "Punch"},
      {"ButtonName": "Grab", "AnimationName": "Grab", "layer": 1, "CoroutineName": "Grab"},
      {"ButtonName": "kick", "AnimationName": "Kick", "layer": 1, "CoroutineName": "kick"},
      {"ButtonName": "Swing", "CoroutineName": "Swing"}])";
  return R"({"objects": [
    {"id": "floor", "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
    {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 1.6, -3],
     "components": [{"type": "Camera"}, {"type": "FollowCamera", "target": "#player/Transform", "distance": 3,
                    "pitch": 0, "smoothing": 0, "targetOffset": [0, 1.6, 0]}]},
    {"id": "player", "name": "Player", "tag": "Player", "layer": "Player", "components": [
      {"type": "Rigidbody", "mass": 70, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "Animator", "controller": "animator:character"},
      {"type": "ThirdPersonCharacter", "GroundLayer": ["Ground"], "m_GroundCheckDistance": 0.3},
      {"type": "ThirdPersonUserControl"},
      {"type": "Actions", "AllActions": )" + rows + R"(,
       "EnemyLayer": ["Enemy"], "WebLine": "#web", "ShootPoint": "#hand/Transform",
       "ShootLayer": ["Default", "Ground", "Enemy", "Wall"],
       "Dock": "#dock", "Jump": "#jump", "Drop": "#drop", "Grb": "#grb", "Grxb": "#grxb/Text",
       "Rope": "template:rope", "RefPoint": "#ref/Transform", "Swingbtn": "#swing"}]},
    {"id": "hand", "name": "ShootPoint", "parent": "#player", "position": [0.3, 1.4, 0.2]},
    {"id": "ref", "name": "RefPoint", "parent": "#player", "position": [0, 6, 3]},
    {"id": "web", "name": "WebLine", "active": false,
     "components": [{"type": "LineRenderer", "positionCount": 2}]},
    {"id": "hud", "name": "HUD"},
    {"id": "dock", "name": "Dock", "parent": "#hud"},
    {"id": "jump", "name": "Jump", "parent": "#hud"},
    {"id": "drop", "name": "Drop", "parent": "#hud", "active": false},
    {"id": "grb", "name": "Grb", "parent": "#hud"},
    {"id": "swing", "name": "Swingbtn", "parent": "#hud"},
    {"id": "grxb", "name": "Grxb", "parent": "#hud", "components": [{"type": "Text"}]})" +
         (extra.empty() ? "" : ",\n" + extra) + "]}";
}

// A character that punches can strike: health, a capsule and a body.
std::string enemy(const std::string& id, Vec3 at, float health = 30, const std::string& more = "") {
  char pos[96];
  std::snprintf(pos, sizeof pos, "[%g, %g, %g]", at.x, at.y, at.z);
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "layer": "Enemy", "position": )" + pos +
         R"(, "components": [{"type": "Rigidbody", "mass": 70, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "HealthManager", "Health": )" + std::to_string(health) + "}" + more + "]}";
}

// A block on the Wall layer; `size` and `center` in metres.
std::string block(const std::string& id, Vec3 center, Vec3 size) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                R"({"id": "%s", "name": "%s", "layer": "Wall", "position": [%g, %g, %g],
                    "components": [{"type": "BoxCollider", "size": [%g, %g, %g]}]})",
                id.c_str(), id.c_str(), center.x, center.y, center.z, size.x, size.y, size.z);
  return buf;
}

class ActionsTest : public ::testing::Test {
protected:
  void load(const std::string& extra, const std::string& table = "") {
    ASSERT_TRUE(tw.load_scene_text(action_scene(extra, table)));
    tw.step(2, kFrame);
    actions = tw.component<Actions>("Player");
    player = &tw.find("Player")->transform();
  }
  /// Presses `button` and steps `seconds` of frames.
  void press(const std::string& button, double seconds = kFrame) {
    tw.press(button);
    tw.step_seconds(seconds, kFrame);
  }
  bool shown(const std::string& path) { return tw.find(path)->active_self(); }
  std::string message() { return tw.component<Text>("HUD/Grxb")->text; }
  /// The buttons Drop, Jump, Dock, Grb, Swingbtn as a string of 0/1.
  std::string buttons() {
    std::string s;
    for (const char* b : {"HUD/Drop", "HUD/Jump", "HUD/Dock", "HUD/Grb", "HUD/Swingbtn"}) s += shown(b) ? '1' : '0';
    return s;
  }
  float health(const std::string& id) { return tw.component<HealthManager>(id)->health; }

  TestWorld tw;
  Actions* actions = nullptr;
  Transform* player = nullptr;
};

// ------------------------------------------------------------ dispatcher

TEST_F(ActionsTest, RowsFireOnTheirButtonOnlyAndEveryRowSharingItFires) {
  // Row 0 never fires (no button); rows 1 and 2 share "Both": the punch and
  // the animation both run; row 3 names a button but nothing to do.
  load(enemy("E1", {0, 0, 1.5f}), R"([
      {"ButtonName": "", "AnimationName": "Kick", "layer": 1, "CoroutineName": "Punch"},
      {"ButtonName": "Both", "AnimationName": "Punch1", "layer": 1},
      {"ButtonName": "Both", "CoroutineName": "Punch"},
      {"ButtonName": "Idle"}])");
  auto* animator = tw.component<Animator>("Player");
  press("Idle");
  EXPECT_EQ(health("E1"), 30) << "a row with no animation or sequence does nothing";
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("None"));
  press("Both");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Punch1")) << "the first row sharing the button";
  EXPECT_EQ(health("E1"), 20) << "the second row sharing the button";
  EXPECT_EQ(tw.log().count("name: E1"), 1) << "one press fires each row once";
  tw.press("");
  tw.step(1, kFrame);
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(1).IsName("Kick")) << "a row with an empty button never fires";
}

TEST_F(ActionsTest, PressesOnSuccessiveFramesRunTwoSequencesSideBySide) {
  load(block("Wall", {0, 3, 8}, {6, 6, 1}));
  press("Swing");
  press("Swing");
  EXPECT_EQ(tw.world().find_objects_of_type<FixedJoint>().size(), 2u) << "two swings, each with its own joint";
  int ropes = 0;
  for (GameObject* g : tw.world().all_objects()) ropes += g->name() == "Rope";
  EXPECT_EQ(ropes, 2);
}

// ------------------------------------------------------------ punch and kick

class Strike : public ActionsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Strike, StrikesTheFirstLivingCharacterInReachAndFacesIt) {
  load(enemy("Dead", {0, 0, -1}, 30) + ",\n" + enemy("Left", {-1.2f, 0, 1}) + ",\n" + enemy("Right", {1.2f, 0, 1}) +
       ",\n" + enemy("Far", {0, 0, 6}));
  tw.component<HealthManager>("Dead")->Dead = true;
  // Who comes first is the physics query's order, whatever it is.
  std::string first;
  for (Collider* c : PhysicsSystem::of(tw.world()).overlap_sphere(player->position(), 2, LayerMask{1u << 10}))
    if (!c->get_component<HealthManager>()->Dead) {
      first = c->game_object().name();
      break;
    }
  ASSERT_FALSE(first.empty());
  const std::string other = first == "Left" ? "Right" : "Left";
  press(GetParam());
  EXPECT_EQ(health(first), 20);
  EXPECT_EQ(health(other), 30) << "only one character is struck";
  EXPECT_EQ(health("Dead"), 30) << "a dead one is skipped";
  EXPECT_EQ(health("Far"), 30);
  EXPECT_TRUE(tw.log().contains("name: " + first));
  const Vec3 to = tw.find(first)->transform().position() - player->position();
  const float turn = player->euler_angles().y - glm::degrees(std::atan2(to.x, to.z));
  EXPECT_NEAR(std::remainder(turn, 360.0f), 0, 0.5) << "faces the struck one";
  EXPECT_NEAR(player->euler_angles().x, 0, 1e-3) << "pitch kept";
}

INSTANTIATE_TEST_SUITE_P(PunchAndKick, Strike, ::testing::Values("Punch", "kick"));

TEST_F(ActionsTest, ALandedBlowFlashesAndSparksAKickShakesTheCameraAKnockOutBurstsBigger) {
  struct Case {
    const char* button;
    float health;
    size_t particles_at_least;
    bool shakes;
  };
  for (Case c : {Case{"Punch", 30, 18, false}, Case{"kick", 30, 26, true}, Case{"Punch", 10, 58, true}}) {
    SCOPED_TRACE(std::string(c.button) + (c.health <= 10 ? ", knock-out" : ""));
    TestWorld fresh;
    ASSERT_TRUE(fresh.load_scene_text(action_scene(enemy("E1", {0, 0, 1.5f}, c.health))));
    fresh.step(2, kFrame);
    ParticleSystem& particles = RenderSystem::of(fresh.world()).particles();
    ASSERT_EQ(particles.alive(), 0u);
    fresh.press(c.button);
    fresh.step(1, kFrame);
    EXPECT_GE(particles.alive(), c.particles_at_least);
    EXPECT_EQ(fresh.component<FollowCamera>("Camera")->shaking(), c.shakes);
    fresh.step_seconds(1.5, kFrame);
    EXPECT_EQ(particles.alive(), 0u) << "a burst is over in a moment";
  }
}

TEST_F(ActionsTest, PunchWithNothingInReachChangesNothingNotEvenTheFacing) {
  load(enemy("Far", {0, 0, 4}));
  player->set_euler_angles({0, 37, 0});
  tw.step(1, kFrame);
  press("Punch");
  EXPECT_EQ(health("Far"), 30);
  EXPECT_NEAR(player->euler_angles().y, 37, 1e-3);
  EXPECT_EQ(tw.log().text().find("name: "), std::string::npos);
}

// ------------------------------------------------------------ grab

TEST_F(ActionsTest, ShotAtOpenSkyShowsNotInRangeAndEndsTheRun) {
  load("");
  const size_t idle = tw.world().sequence_count();
  press("Grab");
  EXPECT_EQ(buttons(), "00000");
  EXPECT_EQ(message(), " In Range ");
  tw.step_seconds(0.45, kFrame);
  EXPECT_EQ(buttons(), "01111") << "a miss brings the buttons back (not Drop)";
  EXPECT_EQ(message(), "Not In Range");
  EXPECT_FALSE(shown("WebLine"));
  EXPECT_NEAR(glm::length(player->position()), 0, 0.05) << "the player stays";
  EXPECT_EQ(tw.log().count("got hit"), 0);
  EXPECT_EQ(actions->live_grabs(), 0) << "the run ended with its miss";
  EXPECT_EQ(tw.world().sequence_count(), idle);

  // A wall appears in the line of sight: the run that missed is gone, so
  // the animation alone shoots nothing; the next press does.
  tw.world().create_object("Late").add_component<BoxCollider>()->size = Vec3{6, 6, 1};
  tw.find("Late")->transform().set_position({0, 3, 8});
  tw.find("Late")->set_layer(11);
  tw.component<Animator>("Player")->Play("Grab", 1, 0);
  tw.step_seconds(0.5, kFrame);
  EXPECT_EQ(tw.log().count("got hit"), 0) << "no run is left waiting for a hit";
  tw.step_seconds(1.0, kFrame);
  press("Grab");
  tw.step_seconds(0.5, kFrame);
  EXPECT_GT(tw.log().count("got hit"), 0);
}

TEST_F(ActionsTest, MissesBeforeAHitStartOneFlightAndOneCrawl) {
  // Three misses at open sky, then a wall: one crawl, which creeps at its
  // own speed (four crawls would creep and turn four times as fast).
  load("");
  for (int i = 0; i < 3; ++i) {
    press("Grab");
    tw.step_seconds(1.0, kFrame);
    ASSERT_EQ(message(), "Not In Range");
  }
  EXPECT_EQ(actions->live_grabs(), 0);
  tw.world().create_object("Late").add_component<BoxCollider>()->size = Vec3{6, 6, 1};
  tw.find("Late")->transform().set_position({0, 3, 8});
  tw.find("Late")->set_layer(11);
  press("Grab");
  tw.step_seconds(2.1, kFrame);
  ASSERT_TRUE(tw.component<Animator>("Player")->GetCurrentAnimatorStateInfo(1).IsName("Crawl"));
  EXPECT_EQ(actions->live_grabs(), 0);
  const float y = player->position().y;
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(1, kFrame);
  EXPECT_NEAR(player->position().y - y, 0.5f, 0.05f) << "one crawl: 0.5 m/s up the wall";
}

TEST_F(ActionsTest, AShotCutShortByAnotherAnimationEndsItsRun) {
  load("");
  press("Grab");
  tw.component<Animator>("Player")->Play("None", 1, 0);  // a hit reaction, a jump: the shot never goes
  tw.step_seconds(1.0, kFrame);
  EXPECT_EQ(actions->live_grabs(), 0);
  EXPECT_EQ(buttons(), "01111") << "the buttons come back";
}

TEST_F(ActionsTest, HitOnAWallFliesThePlayerThereInASecondAndStartsCrawling) {
  load(block("Wall", {0, 3, 8}, {6, 6, 1}));
  press("Grab");
  tw.step_seconds(1.3, kFrame);
  ASSERT_GT(tw.log().count("got hit"), 0);
  EXPECT_TRUE(shown("WebLine"));
  EXPECT_TRUE(tw.component<Rigidbody>("Player")->isKinematic);
  const Vec3 half_way = player->position();
  EXPECT_GT(half_way.z, 1.0f);
  EXPECT_LT(half_way.z, 6.5f) << "the flight takes about a second";
  tw.step_seconds(0.7, kFrame);
  EXPECT_NEAR(player->position().z, 7.5f, 0.02f);
  EXPECT_NEAR(player->position().y, 1.6f, 0.05f);
  EXPECT_NEAR(glm::dot(player->up(), Vec3(0, 0, -1)), 1, 1e-3) << "up turned to the wall's normal";
  EXPECT_TRUE(tw.component<Animator>("Player")->GetCurrentAnimatorStateInfo(1).IsName("Crawl"));
  EXPECT_FALSE(shown("WebLine"));
  EXPECT_TRUE(actions->finish_update_rope());
  EXPECT_TRUE(shown("HUD/Drop"));
  EXPECT_FALSE(tw.component<ThirdPersonUserControl>("Player")->enabled());
  EXPECT_EQ(tw.component<FollowCamera>("Camera")->targetOffset, Vec3(0, 0, 0));
  EXPECT_TRUE(tw.component<Rigidbody>("Player")->isKinematic) << "it stays on the wall";

  // Every web-line sequence has stopped within a frame of the end.
  tw.step(1, kFrame);
  const int lines = tw.log().count("Update: ");
  tw.step(3, kFrame);
  EXPECT_EQ(tw.log().count("Update: "), lines);
}

TEST_F(ActionsTest, EveryHitOfOneShotMovesItsOneWebLine) {
  // The aim shoots on every pass past the shot time; each hit moves the end
  // of the same line, so one line sequence writes one line a frame.
  struct Case {
    const char* name;
    std::string target;
    const char* line;  // what the line writes each frame
  };
  const Case cases[] = {
      {"a wall", block("Wall", {0, 3, 8}, {6, 6, 1}), "Update: "},
      {"a body", enemy("Thug", {0, 0, 9}), "Updating Rope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld fresh;
    ASSERT_TRUE(fresh.load_scene_text(action_scene(c.target)));
    fresh.step(2, kFrame);
    const size_t idle = fresh.world().sequence_count();
    fresh.press("Grab");
    fresh.step_seconds(0.75, kFrame);  // shooting since 0.4 s, the flight not yet begun
    ASSERT_GT(fresh.log().count("got hit"), 3) << "several hits of the one shot";
    EXPECT_EQ(fresh.world().sequence_count(), idle + 2) << "the shot and its one line";
    const int before = fresh.log().count(c.line);
    fresh.step(5, kFrame);
    EXPECT_EQ(fresh.log().count(c.line) - before, 5) << "one line a frame";
  }
}

TEST_F(ActionsTest, HitOnABodyPullsItInFrontOfThePlayerAndDropsItIntoARagdoll) {
  load(enemy("Thug", {0, 0, 9}, 30, R"(, {"type": "RoamingCharacter"})"));
  press("Grab");
  tw.step_seconds(0.8, kFrame);
  ASSERT_GT(tw.log().count("got hit"), 0);
  EXPECT_TRUE(tw.component<Rigidbody>("Thug")->isKinematic) << "kinematic during the flight";
  tw.step_seconds(1.2, kFrame);
  Transform& thug = tw.find("Thug")->transform();
  EXPECT_NEAR(thug.position().z, 2, 0.05) << "2 units in front of the player";
  EXPECT_EQ(buttons(), "01111");
  EXPECT_EQ(message(), "Not In Range");
  EXPECT_NEAR(glm::length(player->position()), 0, 0.05) << "the player stays";
  EXPECT_FALSE(shown("WebLine"));
  auto* roamer = tw.component<RoamingCharacter>("Thug");
  ASSERT_TRUE(roamer->IsRagdoll());
  std::vector<Rigidbody*> parts = roamer->parts();
  ASSERT_FALSE(parts.empty());
  const float head_start = parts[2]->position().y;
  tw.step_seconds(2, kFrame);
  EXPECT_LT(parts[2]->position().y, head_start - 0.5f) << "the ragdoll falls under physics";
  EXPECT_GT(parts[2]->position().y, -0.5f) << "onto the floor, not through it";
}

TEST_F(ActionsTest, APulledBodyThatDiesInFlightEndsTheGrabCleanly) {
  load(enemy("Thug", {0, 0, 9}));
  press("Grab");
  tw.step_seconds(0.9, kFrame);
  ASSERT_GT(tw.log().count("got hit"), 0);
  tw.world().destroy(*tw.find("Thug"));
  tw.step_seconds(0.2, kFrame);
  EXPECT_EQ(buttons(), "01111");
  EXPECT_FALSE(shown("WebLine"));
  EXPECT_TRUE(actions->finish_update_rope());
  EXPECT_FALSE(tw.component<Rigidbody>("Player")->isKinematic);
  press("Punch");  // the player goes on playing
}

TEST_F(ActionsTest, ATargetReplacedByALaterHitIsNotLeftFrozen) {
  // The shots go on until the flight starts; when what they hit changes,
  // the last hit decides, and the one it replaced goes back to physics.
  struct Case {
    const char* name;
    bool body_first;  // else the wall is in sight first and the body steps in later
  };
  for (Case c : {Case{"body, then the wall behind it", true}, Case{"wall, then a body in front of it", false}}) {
    SCOPED_TRACE(c.name);
    TestWorld fresh;
    ASSERT_TRUE(fresh.load_scene_text(action_scene(block("Wall", {0, 3, 12}, {6, 6, 1}) + ",\n" +
                                                   enemy("Thug", c.body_first ? Vec3(0, 0, 6) : Vec3(4, 0, 6)))));
    fresh.step(2, kFrame);
    Transform& thug = fresh.find("Thug")->transform();
    fresh.press("Grab");
    fresh.step_seconds(0.5, kFrame);  // shooting since 0.4
    ASSERT_GT(fresh.log().count("got hit"), 0);
    thug.set_position(c.body_first ? Vec3(4, 0, 6) : Vec3(0, 0, 6));  // out of the line of sight, or into it
    fresh.step_seconds(2, kFrame);
    const Vec3 hero = fresh.find("Player")->transform().position();
    if (c.body_first) {
      EXPECT_NEAR(hero.z, 11.5f, 0.05f) << "flew to the wall";
      EXPECT_FALSE(fresh.component<Rigidbody>("Thug")->isKinematic) << "the body first hit is free again";
    } else {
      EXPECT_NEAR(thug.position().z, 2, 0.1f) << "pulled the body";
      EXPECT_NEAR(hero.z, 0, 0.05f);
      EXPECT_FALSE(fresh.component<Rigidbody>("Player")->isKinematic) << "the hero is not left stuck";
    }
  }
}

// ------------------------------------------------------------ crawl

class CrawlTest : public ActionsTest {
protected:
  /// Grabs the wall in front and waits until crawling has begun.
  void reach_wall(const std::string& wall) {
    load(wall);
    press("Grab");
    tw.step_seconds(2.1, kFrame);
    ASSERT_TRUE(tw.component<Animator>("Player")->GetCurrentAnimatorStateInfo(1).IsName("Crawl"));
    ASSERT_TRUE(shown("HUD/Drop"));
  }
  void expect_crawl_ended() {
    EXPECT_FALSE(shown("HUD/Drop"));
    EXPECT_TRUE(shown("HUD/Jump"));
    EXPECT_EQ(tw.component<FollowCamera>("Camera")->targetOffset, Vec3(0, 2.6f, 0));
    EXPECT_TRUE(tw.component<ThirdPersonUserControl>("Player")->enabled());
    EXPECT_FALSE(tw.component<Rigidbody>("Player")->isKinematic);
    EXPECT_NEAR(player->euler_angles().x, 0, 1e-3);
    EXPECT_NEAR(player->euler_angles().z, 0, 1e-3);
    EXPECT_TRUE(tw.component<Animator>("Player")->GetCurrentAnimatorStateInfo(1).IsName("None"));
  }
};

TEST_F(CrawlTest, TheStickCreepsAndTurnsThePlayerOnTheWall) {
  reach_wall(block("Wall", {0, 3, 8}, {6, 6, 1}));
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(1, kFrame);
  EXPECT_NEAR(player->position().y, 2.1f, 0.05f) << "0.5 m/s up the wall";
  EXPECT_FLOAT_EQ(tw.component<Animator>("Player")->GetFloat("Forward"), 1) << "undamped";
  tw.set_axis("VerticalJoystick", 0);
  tw.set_axis("HorizontalJoystick", 1);
  const Vec3 forward = player->forward();
  tw.step_seconds(1, kFrame);
  EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(forward, player->forward()), -1.0f, 1.0f))), 64, 2);
  EXPECT_NEAR(glm::dot(player->up(), Vec3(0, 0, -1)), 1, 1e-3) << "turning keeps it on the face";
}

TEST_F(CrawlTest, OverAConvexEdgeThePlayerWrapsOntoTheNextFace) {
  reach_wall(block("Wall", {0, 1.5f, 8}, {6, 3, 1}));  // top face at y = 3
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(3.2, kFrame);  // the climb ends exactly on the edge line: 1.6 m + 168 frames of 1/120 m
  EXPECT_NEAR(glm::dot(player->up(), Vec3(0, 1, 0)), 1, 1e-3) << "on the top face";
  EXPECT_NEAR(player->position().y, 3, 0.05);
  EXPECT_GT(player->position().z, 7.5f);
  EXPECT_TRUE(shown("HUD/Drop")) << "still crawling";
}

TEST_F(CrawlTest, TheCameraSitsOffTheSurfaceAndNeverInsideTheBlockOverTheEdge) {
  reach_wall(block("Wall", {0, 1.5f, 8}, {6, 3, 1}));  // up the face, over the edge onto the top at y = 3
  Transform& cam = tw.find("Camera")->transform();
  EXPECT_TRUE(tw.component<FollowCamera>("Camera")->surface_view());
  tw.set_axis("VerticalJoystick", 1);
  int inside = 0;
  for (int i = 0; i < 240; ++i) {  // 4 s: up 1.6 m of face, then 0.4 m onto the 1 m deep top
    tw.step(1, kFrame);
    const Vec3 p = cam.position();
    inside += !PhysicsSystem::of(tw.world()).overlap_sphere(p, 0.1f, LayerMask{~0u}, QueryTriggers::Ignore).empty();
    // Off the surface: in front of the wall while on it, above the top once over.
    const float off = player->up().y > 0.5f ? p.y - 3 : 7.5f - p.z;
    if (i % 30 == 0) {
      EXPECT_GT(off, 0.3f) << "frame " << i;
    }
  }
  EXPECT_EQ(inside, 0) << "frames with the camera inside a collider";
  EXPECT_GT(glm::dot(player->up(), Vec3(0, 1, 0)), 0.99f) << "the crawl went over the edge";
  EXPECT_GT(glm::dot(cam.forward(), player->forward()), 0.5f) << "looking along the way the hero goes";
}

TEST_F(CrawlTest, OffAnEdgeWithNothingBehindTheCrawlEndsAndThePlayerFalls) {
  // A thin sign hanging 1 m above the street: crawling down past its lower
  // edge finds nothing to wrap onto.
  reach_wall(block("Sign", {0, 2, 7.55f}, {6, 2, 0.1f}));
  tw.set_axis("VerticalJoystick", -1);
  while (shown("HUD/Drop") && tw.world().clock().time() < 10) tw.step(1, kFrame);
  EXPECT_NEAR(player->position().y, 1, 0.05) << "the crawl ends at the edge";
  tw.step(1, kFrame);
  expect_crawl_ended();
  tw.set_axis("VerticalJoystick", 0);
  tw.step_seconds(0.6, kFrame);
  EXPECT_LT(player->position().y, 0.3f) << "falls to the street";
}

TEST_F(CrawlTest, DropEndsTheCrawlAtTheNextPassAndTheStickWalksAgain) {
  reach_wall(block("Wall", {0, 3, 8}, {6, 6, 1}));
  press("Drop");
  EXPECT_FALSE(shown("HUD/Drop")) << "the crawl-end row at once";
  tw.step(1, kFrame);
  expect_crawl_ended();
  tw.step_seconds(2, kFrame);  // down to the floor
  const Vec3 at = player->position();
  tw.set_axis("HorizontalJoystick", 1);  // along the wall
  tw.step_seconds(1, kFrame);
  EXPECT_GT(glm::length(player->position() - at), 0.5f) << "the stick drives walking";
}

// ------------------------------------------------------------ swing

TEST_F(ActionsTest, SwingReleasesAfterOneAndAHalfSecondsAndTheRopeGoesAFrameLater) {
  load("");
  press("Swing");
  const double started = tw.world().clock().time();
  EXPECT_EQ(buttons(), "00010") << "Grb is left as it was";
  EXPECT_TRUE(shown("WebLine"));
  ASSERT_EQ(tw.world().find_objects_of_type<FixedJoint>().size(), 1u);
  press("Drop");  // no early release, whatever the player presses
  press("Jump");
  tw.step_seconds(1.3, kFrame);
  EXPECT_EQ(tw.world().find_objects_of_type<FixedJoint>().size(), 1u);
  EXPECT_GT(glm::length(tw.component<Rigidbody>("Player")->velocity()), 0.5f) << "the rope swings the player";
  while (!shown("HUD/Drop")) tw.step(1, kFrame);
  EXPECT_NEAR(tw.world().clock().time() - started, 1.4, 1.5 * kFrame);
  EXPECT_EQ(buttons(), "11111");
  EXPECT_FALSE(shown("WebLine"));
  auto state = tw.component<Animator>("Player")->GetCurrentAnimatorStateInfo(1);
  EXPECT_TRUE(state.IsName("Swing Roll And Jump"));
  EXPECT_NEAR(state.normalizedTime, 0.3f, 0.05f);
  EXPECT_NE(tw.find("Rope"), nullptr) << "the rope stays for one more frame";
  tw.step(1, kFrame);
  EXPECT_EQ(tw.find("Rope"), nullptr);
  EXPECT_TRUE(tw.world().find_objects_of_type<FixedJoint>().empty());
  const int lines = tw.log().count("Updating Rope");
  tw.step(2, kFrame);
  EXPECT_EQ(tw.log().count("Updating Rope"), lines) << "the web line stopped with the release";
}

TEST_F(ActionsTest, ASwingFromTheStreetSwingsWhereverTheRopeIsTied) {
  // In open sky the rope hangs from the usual point, raised until the arc
  // clears the street; under a ledge within reach it is tied to the ledge.
  struct Case {
    const char* name;
    std::string extra;
    float top_y;  // where the rope's top must be
  };
  const Case cases[] = {
      {"open sky", "", 7.0f},
      {"a ledge up ahead", block("Ledge", {0, 9, 6}, {6, 1, 6}), 8.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld fresh;
    ASSERT_TRUE(fresh.load_scene_text(action_scene(c.extra)));
    fresh.step(2, kFrame);
    Transform& hero = fresh.find("Player")->transform();
    const Vec3 start = hero.position();
    fresh.press("Swing");
    fresh.step(1, kFrame);
    GameObject* top = fresh.find("Rope/Top");
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->transform().position().y, c.top_y, 0.1f);
    float lowest = 100, travelled = 0;
    Vec3 last = hero.position();
    for (int i = 0; i < 80; ++i) {
      fresh.step(1, kFrame);
      lowest = std::min(lowest, hero.position().y);
      travelled += glm::length(hero.position() - last);
      last = hero.position();
    }
    EXPECT_GT(travelled, 2.0f) << "the hero swings (a rope whose arc dips under the street holds him still)";
    EXPECT_GT(glm::length(hero.position() - start), 1.5f);
    EXPECT_GT(lowest, -0.05f) << "never below the street";
  }
}

TEST_F(ActionsTest, ParallelSwingsEachRemoveOnlyTheirOwnRopeAndJoint) {
  load("");
  press("Swing");
  tw.step_seconds(0.5, kFrame);
  press("Swing");
  tw.step_seconds(1.0, kFrame);  // the first has released, the second hangs on
  EXPECT_EQ(tw.world().find_objects_of_type<FixedJoint>().size(), 1u);
  int ropes = 0;
  for (GameObject* g : tw.world().all_objects()) ropes += g->name() == "Rope";
  EXPECT_EQ(ropes, 1);
  tw.step_seconds(0.5, kFrame);
  EXPECT_TRUE(tw.world().find_objects_of_type<FixedJoint>().empty());
}

// ------------------------------------------------------------ message label

TEST_F(ActionsTest, AMessageStaysTwoSecondsAfterItsLastWriteThenClears) {
  load("");
  press("Grab");  // " In Range " now, "Not In Range" at the missed shot 0.4 s later
  tw.step_seconds(1.0, kFrame);
  ASSERT_EQ(message(), "Not In Range");
  press("Grab");  // a second shot writes both again, 1 s after the first
  tw.step_seconds(1.5, kFrame);
  EXPECT_EQ(message(), "Not In Range") << "the first shot's calls must not clear a newer message";
  tw.step_seconds(1.0, kFrame);
  EXPECT_EQ(message(), "") << "2 s after the last shot";
}

// ------------------------------------------------------------ the player template

TEST(PlayerTemplate, CarriesTheActionTableTheHudAndTheWebLine) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [{"id": "floor", "name": "Floor", "layer": "Ground",
    "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})"));
  GameObject* hero = tw.world().instantiate(TemplateRef{{"player"}}, Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(hero, nullptr);
  tw.step(2, kFrame);
  auto* actions = hero->get_component<Actions>();
  ASSERT_NE(actions, nullptr);
  ASSERT_GE(actions->AllActions.size(), 2u);
  const Action& web_row = actions->AllActions[Actions::kWebShotRow];
  EXPECT_EQ(web_row.AnimationName, "Grab");
  EXPECT_EQ(web_row.layer, 1);
  std::string sequences;
  for (const Action& row : actions->AllActions) sequences += row.CoroutineName + ";";
  EXPECT_EQ(sequences, "Punch;;kick;Grab;Swing;");
  for (GameObject* button : {actions->Dock.get(), actions->Jump.get(), actions->Drop.get(), actions->Grb.get(),
                             actions->Swingbtn.get()}) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->transform().is_child_of(&hero->transform())) << button->name() << " is the hero's own";
    EXPECT_NE(button->get_component<RectTransform>(), nullptr) << button->name() << " is laid out on the HUD";
  }
  EXPECT_FALSE(actions->Drop->active_self()) << "Drop only shows while crawling";
  // Grb sits at the middle of the screen, which the camera points just over
  // the hero's head: drawn, it is a white square floating above him.
  ASSERT_NE(actions->Grb->get_component<Image>(), nullptr);
  EXPECT_EQ(actions->Grb->get_component<Image>()->color.a, 0) << "nothing drawn over the hero";
  EXPECT_NE(hero->get_component<FallRecovery>(), nullptr) << "a hero lost out of the city comes back";
  ASSERT_TRUE(actions->Grxb);
  ASSERT_TRUE(actions->WebLine);
  EXPECT_EQ(actions->WebLine->get_component<LineRenderer>()->positionCount(), 2);
  EXPECT_FALSE(actions->WebLine->active_self());
  EXPECT_EQ(actions->ShootPoint->game_object().name(), "ShootPoint");
  EXPECT_GT(actions->RefPoint->position().y, 2) << "the rope hangs from above the hero";

  // The web button plays the web-shooting state on layer 1 and starts the grab.
  tw.press("Dock");
  tw.step(2, kFrame);
  EXPECT_TRUE(hero->get_component<Animator>()->GetCurrentAnimatorStateInfo(1).IsName("Grab"));
  EXPECT_EQ(actions->Grxb->text, " In Range ");
}

}  // namespace
}  // namespace sky::test
