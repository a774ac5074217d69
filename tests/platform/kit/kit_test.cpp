// The city kit in scenes: the input controller feeding the character once per
// physics step, the follow camera, the game interface's minimap plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/reflection.h"
#include "platform/kit/character_mover.h"
#include "platform/kit/follow_camera.h"
#include "platform/kit/game_interface.h"
#include "platform/kit/roaming_character.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/kit/zone_events.h"
#include "platform/anim/animator.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/character_look.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "support/fixture.h"

namespace sky {
namespace {

using test::TestWorld;

/// A character that records every Move it is handed.
class RecordingMover : public Behaviour, public CharacterMover {
public:
  struct Call {
    Vec3 move;
    bool crouch;
    bool jump;
    // Taken from the clock at the moment of the call, so a test can tell a Move sent from a
    // physics step from one sent by an ordinary frame update.
    bool in_physics_step;
  };
  std::vector<Call> calls;
  void Move(const Vec3& move, bool crouch, bool jump) override {
    calls.push_back({move, crouch, jump, time().in_fixed_step()});
  }
};

/// The player with the controller; a main camera facing +x, pitched down, when `with_camera`.
void load_player(TestWorld& tw, bool with_camera, const char* mode = "Joystick") {
  // The static's initialiser runs on the first call and not again, however many scenes a test
  // loads. It has to come before the load, because the scene text names RecordingMover as a
  // component type.
  static bool registered = [] {
    register_component<RecordingMover>("RecordingMover");
    return true;
  }();
  (void)registered;
  std::string scene = R"({"objects": [
    {"id": "p", "name": "Player", "tag": "Player",
     "components": [{"type": "ThirdPersonUserControl", "controlMode": ")" + std::string(mode) + R"("},
                    {"type": "RecordingMover"}]})";
  // Yaw 90 turns the camera's forward from +z to +x and its right from +x to -z. The pitch of 30
  // is there so that a move taken from the tilted forward would show up as too short or not level.
  if (with_camera)
    scene += R"(, {"id": "cam", "name": "Cam", "tag": "MainCamera", "rotation": [30, 90, 0],
                  "components": [{"type": "Camera"}]})";
  scene += "]}";
  // ASSERT_TRUE returns from the function it stands in, so this helper must return void, and a
  // failed load ends the helper but not the test that called it.
  ASSERT_TRUE(tw.load_scene_text(scene));
  tw.step(1, 0.02f);  // Start; physics steps reach the controller from the next frame
}

/// Presses `button` inside the next frame, after input polling, as the runner's script and
/// the devices do (a press made between frames is cleared by the next frame's polling).
void press_next_frame(TestWorld& tw, const std::string& button) {
  // The hook stays registered after this function returns and runs again in later frames. The
  // shared flag outlives the call and drops to false after the first run, which makes this a
  // single press.
  auto pending = std::make_shared<bool>(true);
  // The button name is captured by copy because the caller's string may be a temporary, gone
  // before the frame runs. The world is captured by reference, so the TestWorld must outlive the
  // hook.
  tw.world().add_frame_hook(FramePhase::AfterInput, [&tw, button, pending] {
    if (*pending) tw.world().input().press(button);
    *pending = false;
  });
}

// Each case loads a fresh world, sets both pairs of axes and compares every recorded Move with one
// expected vector. Giving one pair a value and leaving the other at zero shows which pair the mode
// reads.
TEST(ThirdPersonUserControl, MovesOncePerPhysicsStepRelativeToTheCamera) {
  struct Case {
    const char* name;
    bool camera;
    const char* mode;
    float h, v;             // joystick axes
    float key_h, key_v;     // keyboard axes
    bool crouch;
    Vec3 expected;
  };
  // One over the square root of two. A stick at (1, 1) has length 1.414, so clamping it to length
  // 1 leaves 0.7071 on each axis.
  const float d = 0.70710678f;
  const Case cases[] = {
      {"stick forward goes along the camera heading", true, "Joystick", 0, 1, 0, 0, false, {1, 0, 0}},
      {"stick right goes to the camera's right", true, "Joystick", 1, 0, 0, 0, false, {0, 0, -1}},
      {"diagonal is clamped to length 1", true, "Joystick", 1, 1, 0, 0, false, {d, 0, -d}},
      {"no camera: world axes", false, "Joystick", 1, 1, 0, 0, false, {d, 0, d}},
      {"keyboard mode ignores the stick", false, "Keyboard", 1, 0, 0, -1, true, {0, 0, -1}},
      {"crouch is held", false, "Joystick", 0, 0, 0, 0, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    load_player(tw, c.camera, c.mode);
    auto* mover = tw.component<RecordingMover>("Player");
    tw.set_axis("HorizontalJoystick", c.h);
    tw.set_axis("VerticalJoystick", c.v);
    tw.set_axis("Horizontal", c.key_h);
    tw.set_axis("Vertical", c.key_v);
    tw.world().input().set_button("Crouch", c.crouch);
    // Counting starts after the axes are set, so a call recorded while loading could not upset the
    // total or the expected vector.
    mover->calls.clear();

    tw.step(5, 0.02f);  // one physics step each
    tw.step(4, 0.01f);  // one every other frame
    // Five frames of 0.02 s give five physics steps; four of 0.01 s add up to 0.04 s and give two
    // more. One Move per frame would make nine calls instead of seven.
    ASSERT_EQ(mover->calls.size(), 7u);
    for (const auto& call : mover->calls) {
      EXPECT_TRUE(call.in_physics_step);
      // With the camera pitched 30 degrees, the level part of its forward is only cos 30 = 0.866
      // long. Expecting a full 1 here means the heading is flattened and brought back to unit
      // length before the stick is applied.
      EXPECT_NEAR(call.move.x, c.expected.x, 1e-5f);
      EXPECT_NEAR(call.move.y, 0, 1e-5f);
      EXPECT_NEAR(call.move.z, c.expected.z, 1e-5f);
      EXPECT_EQ(call.crouch, c.crouch);
      EXPECT_FALSE(call.jump);
    }
  }
}

// A press is seen in a frame update but used in a physics step, and the two do not line up. The
// frame lengths here put a frame without a physics step between them, so a jump that lasted just
// one frame would be lost.
TEST(ThirdPersonUserControl, JumpIsLatchedToTheNextPhysicsStepOnce) {
  TestWorld tw;
  load_player(tw, true);
  auto* mover = tw.component<RecordingMover>("Player");
  mover->calls.clear();

  press_next_frame(tw, "Jump");
  tw.step(1, 0.02f);  // the step runs before Update sees the press
  tw.step(1, 0.005f);  // no physics step: the jump waits
  tw.step(4, 0.02f);
  // The first frame gives one call and the 0.005 s frame none. The last four frames bring the time
  // to 0.085 s, enough for four more steps, so five calls in total.
  ASSERT_EQ(mover->calls.size(), 5u);
  EXPECT_FALSE(mover->calls[0].jump);
  EXPECT_TRUE(mover->calls[1].jump);
  // The latch must be cleared by the step that uses it; otherwise one press would jump again on
  // each following step.
  for (size_t i = 2; i < mover->calls.size(); ++i) EXPECT_FALSE(mover->calls[i].jump) << i;
}

TEST(ThirdPersonUserControl, SwitchedOffItSendsNothing) {
  TestWorld tw;
  load_player(tw, true);
  auto* control = tw.component<ThirdPersonUserControl>("Player");
  auto* mover = tw.component<RecordingMover>("Player");
  tw.set_axis("VerticalJoystick", 1);
  control->set_enabled(false);
  mover->calls.clear();
  // The hook fires in the first of the ten frames below, while the control is off, so nine more
  // frames pass before it is switched on again.
  press_next_frame(tw, "Jump");
  tw.step(10, 0.02f);
  EXPECT_TRUE(mover->calls.empty());

  control->set_enabled(true);
  tw.step(3, 0.02f);
  // The list was just found empty, so it needs no clearing: three frames of 0.02 s must give
  // exactly three calls.
  ASSERT_EQ(mover->calls.size(), 3u);
  EXPECT_FALSE(mover->calls[0].jump) << "a press while off is not kept";
  // The stick was pushed before the control was switched off and never released. The first step
  // after switching on already carries it, along the camera's +x heading: held axes are read
  // afresh, while the earlier press is dropped.
  EXPECT_NEAR(mover->calls[0].move.x, 1, 1e-5f);
}

TEST(FollowCamera, KeepsBehindTheTargetOffsetAndMapPlaneIsReadFromTheScene) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "p", "name": "Player", "position": [10, 0, 5]},
    {"id": "cam", "name": "Cam", "tag": "MainCamera",
     "components": [{"type": "Camera"},
                    {"type": "FollowCamera", "target": "#p/Transform", "targetOffset": [0, 2, 0],
                     "distance": 4, "yaw": 0, "pitch": 0, "smoothing": 5}]},
    {"id": "plane", "name": "MapPlane", "position": [0, 40, 0]},
    {"id": "gi", "name": "Game", "components": [{"type": "GameInterface",
       "mapSettings": {"minimapPlane": "#plane/Transform"}}]}
  ]})"));
  tw.step(1);
  Transform& cam = tw.find("Cam")->transform();
  // The point looked at is the target plus its offset, (10, 0, 5) + (0, 2, 0) = (10, 2, 5). With
  // yaw and pitch 0 the camera sits 4 m behind it along z, at (10, 2, 1).
  EXPECT_NEAR(glm::distance(cam.position(), Vec3(10, 2, 1)), 0, 1e-4f) << "the first frame snaps";
  EXPECT_NEAR(glm::dot(cam.forward(), Vec3(0, 0, 1)), 1, 1e-4f);

  tw.find("Player")->transform().set_position({10, 0, 15});
  tw.step(1);
  const float z = cam.position().z;
  // The target moved from z = 5 to z = 15, so the wanted camera z goes from 1 to 15 - 4 = 11.
  // After one frame it must have left 1 without reaching 11.
  EXPECT_GT(z, 1);
  EXPECT_LT(z, 11) << "eases toward the target";
  tw.step_seconds(3);
  EXPECT_NEAR(cam.position().z, 11, 1e-3f);

  auto* gi = tw.world().find_object_of_type<GameInterface>();
  // Checks both pointers before the next line follows them: the component must exist, and its
  // "#plane/Transform" reference must have been resolved to an object.
  ASSERT_TRUE(gi && gi->minimap_plane());
  EXPECT_FLOAT_EQ(gi->minimap_plane()->position().y, 40);
}


// ------------------------------------------------------------------ zones and scene links

/// A zone at the origin that shows "Zone/Sign" while a "Player" is inside; a
/// player-tagged body and a stranger, both starting 6 m away.
const char* kZoneScene = R"({"objects": [
  {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"id": "zone", "name": "Zone", "position": [0, 1, 0], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
    {"type": "ZoneEvents", "tag": "Player",
     "onEnter": [{"target": "#sign/Transform", "call": "SetActive", "arg": true}],
     "onExit": [{"target": "#sign/Transform", "call": "SetActive", "arg": false}]}]},
  {"id": "sign", "name": "Sign", "parent": "#zone", "active": false},
  {"id": "p", "name": "Walker", "tag": "Player", "position": [6, 1, 0],
   "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false}, {"type": "SphereCollider", "radius": 0.4}]},
  {"id": "s", "name": "Stranger", "position": [-6, 1, 0],
   "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false}, {"type": "SphereCollider", "radius": 0.4}]}
]})";

TEST(ZoneEvents, RunsItsBindingsWhenTheTaggedObjectEntersAndLeaves) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(kZoneScene));
  tw.step(3);
  // Looks the sign up afresh at each call and reads its own switch, which is what the bindings
  // set, not whether its parent is active.
  auto sign = [&] { return tw.find("Zone/Sign")->active_self(); };
  EXPECT_FALSE(sign());
  // The trigger reaches from x = -1.5 to 1.5, so a body at the origin is well inside. The stranger
  // differs from the walker in having no tag, which leaves the tag as the reason nothing happens.
  tw.component<Rigidbody>("Stranger")->MovePosition(Vec3(0, 1, 0));
  tw.step(3);
  EXPECT_FALSE(sign()) << "an object without the tag is nobody to the zone";
  tw.component<Rigidbody>("Walker")->MovePosition(Vec3(0.5f, 1, 0));
  tw.step(3);
  EXPECT_TRUE(sign());
  // Takes the walker back to its start, 4.5 m beyond the zone's edge, which must run the onExit
  // binding. The test never sends the stranger back out.
  tw.component<Rigidbody>("Walker")->MovePosition(Vec3(6, 1, 0));
  tw.step(3);
  EXPECT_FALSE(sign());
}

TEST(ZoneEvents, AZoneSwitchedOnAroundThePlayerCountsItAsEntering) {
  // A target that appears where the player already stands (its objective began
  // there) must still show its button.
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(kZoneScene));
  tw.find("Zone")->set_active(false);
  tw.step(3);
  // The walker goes in while the zone is off and stands still afterwards, so no later movement
  // across the edge can be what triggers onEnter.
  tw.component<Rigidbody>("Walker")->MovePosition(Vec3(0.5f, 1, 0));
  tw.step(3);
  tw.find("Zone")->set_active(true);
  tw.step(3);
  // The sign's own switch is false in the scene, and turning its parent on does not change that.
  // Only the onEnter binding can have made it true.
  EXPECT_TRUE(tw.find("Zone/Sign")->active_self());
}

TEST(SceneLink, LoadsItsSceneAtTheEndOfTheFrameAndRefusesAnUnknownName) {
  struct Case {
    const char* scene;
    const char* active_after;
    // Null for the case that should load, where no message is looked for.
    const char* log;
  } const cases[] = {
      {"Arena", "Arena", nullptr},
      {"Nowhere", "Test", "scene \"Nowhere\" is not in the build list"},
      {"", "Test", "SceneLink on \"Door\" names no scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    TestWorld tw;
    ASSERT_TRUE(tw.load_scene_text(std::string(R"({"objects": [{"id": "d", "name": "Door", "components": [)") +
                                   R"({"type": "SceneLink", "scene": ")" + c.scene + R"("}]}]})"));
    tw.step(1);
    // The call itself succeeds in the failing cases too: a scene that cannot be loaded shows in
    // the log and in the active scene's name, not in this result.
    ASSERT_TRUE(tw.world().call(*tw.component<SceneLink>("Door"), "Load"));
    EXPECT_EQ(tw.world().scenes().active_name(), "Test") << "the switch waits for the end of the frame";
    tw.step(1);
    EXPECT_EQ(tw.world().scenes().active_name(), c.active_after);
    if (c.log) {
      EXPECT_TRUE(tw.log().contains(c.log)) << c.log;
    }
  }
}

TEST(RoamingCharacter, StartRagdollHandsTheBodyToJointedPartsThatFallOnce) {
  TestWorld tw;
  // Separate from the static in load_player, which this test does not call, so the type is
  // registered even when this test is run by itself.
  static bool registered = [] {
    register_component<RecordingMover>("RecordingMover");
    return true;
  }();
  (void)registered;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "thug", "name": "Thug", "position": [0, 3, 0], "rotation": [0, 90, 0], "components": [
      {"type": "Rigidbody", "mass": 70, "freezeRotation": true, "isKinematic": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "Animator", "controller": "animator:character"},
      {"type": "MeshRenderer", "mesh": "mesh:capsule"},
      {"type": "RecordingMover"},
      {"type": "RoamingCharacter"}]}]})"));
  tw.step(2, 0.02f);
  auto* thug = tw.component<RoamingCharacter>("Thug");
  EXPECT_TRUE(thug->parts().empty());
  // The body is kinematic in the scene so that it hangs at y = 3 during the first two frames. It
  // is released here so that the later check for kinematic proves StartRagdoll set it. No frame
  // runs in between, so it has not begun to fall.
  tw.component<Rigidbody>("Thug")->isKinematic = false;
  thug->StartRagdoll();
  thug->StartRagdoll();  // once only
  EXPECT_EQ(tw.world().find_objects_of_type<RoamingCharacter>().size(), 1u);
  // The list is a copy but the bodies belong to the world, so these pointers must not be used
  // after the thug is destroyed. The checks below rely on the order: pelvis first, then torso,
  // then head.
  std::vector<Rigidbody*> parts = thug->parts();
  ASSERT_EQ(parts.size(), 7u);
  EXPECT_FALSE(tw.component<Animator>("Thug")->enabled()) << "the animation lets go";
  EXPECT_FALSE(tw.component<RecordingMover>("Thug")->enabled()) << "nothing steers it";
  EXPECT_FALSE(tw.component<CapsuleCollider>("Thug")->enabled());
  EXPECT_FALSE(tw.component<MeshRenderer>("Thug")->enabled()) << "the parts draw it now";
  EXPECT_TRUE(tw.component<Rigidbody>("Thug")->isKinematic);
  // Counted over all objects because a lookup by name would be satisfied by one ragdoll even if
  // the second StartRagdoll had made another.
  int roots = 0;
  for (GameObject* g : tw.world().all_objects()) roots += g->name() == "Thug Ragdoll";
  EXPECT_EQ(roots, 1);
  // The thug stands at y = 3 and his pelvis is 0.95 above his feet, giving 3.95. This is checked
  // before the next step, so the fall has no part in it.
  EXPECT_NEAR(parts.front()->position().y, 3.95f, 0.01f) << "the pelvis starts where the body's pelvis was";

  // A free fall of 3.95 m takes about 0.9 s under normal gravity, which leaves about a second for
  // the parts to settle.
  tw.step_seconds(2, 0.02f);
  for (Rigidbody* part : thug->parts()) {
    // The floor's top is at y = 0: its centre is at -0.5 and it is 1 thick. A part's centre may
    // rest up to 0.8 above that, and the small negative limit below allows for slight sinking.
    EXPECT_LT(part->position().y, 0.8f) << part->game_object().name() << " lies on the floor";
    EXPECT_GT(part->position().y, -0.1f) << part->game_object().name() << " not through it";
  }
  const Vec3 pelvis = thug->parts().front()->position();
  EXPECT_NEAR(tw.find("Thug")->transform().position().x, pelvis.x, 1e-3) << "its object follows the body";
  EXPECT_NEAR(tw.find("Thug")->transform().position().z, pelvis.z, 1e-3);
  // Kept together: the head stays near the torso.
  EXPECT_LT(glm::distance(parts[2]->position(), parts[1]->position()), 0.6f);

  tw.world().destroy(*tw.find("Thug"));
  // Destroying takes effect at the end of a frame, so one must run before the ragdoll is looked
  // up.
  tw.step(1, 0.02f);
  EXPECT_EQ(tw.find("Thug Ragdoll"), nullptr) << "the parts go with the character";
}

// A thug with a skinned body keeps it when it falls: the body, not capsules, is what lies
// on the floor, each joint carried by its part (the head where the head part went).
TEST(RoamingCharacter, ASkinnedBodyIsCarriedByTheRagdollsParts) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene_text(R"({"objects": [
    {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "thug", "name": "Thug", "position": [0, 2, 0], "rotation": [0, 90, 0], "components": [
      {"type": "Rigidbody", "mass": 70, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "Animator", "controller": "animator:character"},
      {"type": "CharacterLook", "body": "mesh:body_heavy.glb", "suit": "material:thug_clothes"},
      {"type": "RoamingCharacter"}]}]})"));
  tw.step(2, 0.02f);
  auto* thug = tw.component<RoamingCharacter>("Thug");
  auto* look = tw.component<CharacterLook>("Thug");
  thug->StartRagdoll();
  EXPECT_TRUE(look->enabled()) << "the body stays";
  EXPECT_TRUE(look->following());
  for (Rigidbody* part : thug->parts())
    EXPECT_EQ(part->transform().child_count(), 0u) << part->game_object().name() << " draws no capsule of its own";
  // The test reads the same mesh file itself to get at the joint names and rest positions, which
  // it needs to work out where the drawn head is.
  MeshCache meshes(test::source_content_dir() / "meshes");
  auto body = meshes.get("body_heavy.glb");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->skin, nullptr);
  const auto head = static_cast<size_t>(std::find(body->skin->joint_names.begin(), body->skin->joint_names.end(), "Head") -
                                        body->skin->joint_names.begin());
  // When the name is not found, the search returns the end and the index equals the number of
  // joints, so this must hold before the index is used.
  ASSERT_LT(head, body->skin->joint_names.size());
  // The joint sits at the base of the head while the part's position is its middle, so a point
  // 0.12 above the joint is compared.
  const Vec3 crown_at_rest = body->skin->rest_position(head) + Vec3(0, 0.12f, 0);  // the middle of the head
  std::vector<glm::mat4> joints;
  // The matrices carry a point of the rest pose to where it is drawn in the world, so the result
  // can be compared directly with a part's position. No step has run since StartRagdoll, so this
  // tests the hand-over alone.
  look->skin_matrices(look->current_pose(), *body->skin, joints);
  const Vec3 head_part = thug->parts()[2]->position();
  EXPECT_LT(glm::distance(Vec3(joints[head] * Vec4(crown_at_rest, 1)), head_part), 0.08f) << "at the hand-over";
  tw.step_seconds(2, 0.02f);
  // The matrices are a snapshot of one pose, so they must be computed again after the fall.
  look->skin_matrices(look->current_pose(), *body->skin, joints);
  const Vec3 fallen_head = Vec3(joints[head] * Vec4(crown_at_rest, 1));
  EXPECT_LT(glm::distance(fallen_head, thug->parts()[2]->position()), 0.08f) << "the head goes where its part went";
  // Staying close to its part would also hold if neither had moved. Comparing with the height
  // saved at the hand-over shows that the body really fell.
  EXPECT_LT(fallen_head.y, head_part.y - 1.5f) << "it came down";
}

}  // namespace
}  // namespace sky
