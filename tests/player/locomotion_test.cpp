// The root-motion characters in a real Bullet world with the character
// animator: walking, turning, jumping, falling, crouching under ceilings,
// footsteps, the player's zone triggers and an enemy following a navmesh path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflection.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "player/third_person_character.h"
#include "player/third_person_character_two.h"
#include "support/fixture.h"

namespace sky {
namespace {

using test::TestWorld;

// Drives the character components through physics steps and checks what the body, capsule and
// animator do in answer. Most tests build a scene as JSON text, load it into a fresh TestWorld,
// set fields on MoveDriver and step the world; the driver turns those fields into Move calls, and
// the results are read back through Hero. Driver fields stay in force until a test changes them,
// so a wish set once keeps the character walking. The test components must be registered before a
// scene that names them is loaded. The last tests use the player template and virtual buttons
// instead of the driver.
constexpr float kStep = 0.02f;  // one frame = one physics step, unless a test says otherwise

/// Hands a fixed wish to the character of its object: every physics step, as
/// the player's input controller does, or every frame, as the enemy brain does.
class MoveDriver : public Behaviour {
public:
  Vec3 wish{0, 0, 0};
  bool crouch = false;
  int jump_moves = 0;  ///< how many of the next moves ask for a jump
  bool per_frame = false;
  int moves = -1;      ///< moves left to send; -1 = no limit

  void FixedUpdate() override {
    if (!per_frame) drive();
  }
  void Update() override {
    if (per_frame) drive();
  }

private:
  // Once the count of moves is used up, Move is not called at all, which differs from sending a
  // zero wish. With moves = 1 the first call sends and lowers the count to 0, and later calls
  // return before they touch jump_moves. A negative count skips both tests and so never runs out.
  void drive() {
    if (moves == 0) return;
    if (moves > 0) --moves;
    const bool jump = jump_moves > 0;
    if (jump) --jump_moves;
    // Looked up by the base class, so one driver serves the player and the enemy type alike.
    if (auto* c = get_component<CharacterLocomotion>()) c->Move(wish, crouch, jump);
  }
};

/// Feeds the agent's desired velocity to the enemy's character every frame.
class AgentFeeder : public Behaviour {
public:
  Vec3 target{0, 0, 0};
  // The destination is set once, so target must already hold its value from the scene when Start
  // runs.
  void Start() override { get_component<NavMeshAgent>()->SetDestination(target); }
  void Update() override {
    // Both components must sit on the same object, as neither lookup is checked for null.
    get_component<ThirdPersonCharacterTwo>()->Move(get_component<NavMeshAgent>()->desiredVelocity(), false, false);
  }
};

void register_test_types() {
  // The static's initializer runs once per process, so any number of tests can call this without
  // registering a type twice.
  static bool done = [] {
    register_component<MoveDriver>("MoveDriver");
    // Exposing the field by name lets the scene text set it, as the wall test does with [0, 0,
    // 10].
    register_component<AgentFeeder>("AgentFeeder").field("target", &AgentFeeder::target);
    return true;
  }();
  (void)done;
}

// The box is 1 m thick and centred at y = -0.5, so its top is at y = 0 and a standing character's
// position has y near 0. It reaches 30 m from the origin along x and z.
const char* kGround =
    R"({"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]})";

/// A character of `type` standing at `position` with a driver, `settings` added to
/// its component, and `extra` objects in the scene.
std::string character_scene(const std::string& type, const std::string& settings = "",
                            const std::string& extra = "", const std::string& position = "[0, 0, 0]",
                            const std::string& more_components = "") {
  // The added strings are pasted in raw straight after a finished value or object, so each
  // non-empty one has to begin with its own comma.
  return R"({"objects": [)" + std::string(kGround) + R"(,
    {"id": "hero", "name": "Hero", "tag": "Player", "layer": "Player", "position": )" + position + R"(,
     "components": [
       {"type": "Rigidbody", "mass": 1},
       {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
       {"type": "Animator", "controller": "animator:character"},
       {"type": "AudioSource"},
       {"type": ")" + type + R"(", "GroundLayer": ["Ground"], "HeadLayer": ["Head"],
        "m_GroundCheckDistance": 0.3)" + settings + R"(},
       {"type": "MoveDriver"})" + more_components + R"(]})" + extra + "]}";
}

// Looks the object up by name on every call instead of keeping component pointers. None of the
// accessors checks for null, so they may be used only while the hero exists; a test that lets it
// be destroyed asks the world directly.
struct Hero {
  TestWorld& tw;
  GameObject& object() { return *tw.find("Hero"); }
  CharacterLocomotion& character() { return *object().get_component<CharacterLocomotion>(); }
  MoveDriver& driver() { return *object().get_component<MoveDriver>(); }
  Rigidbody& body() { return *object().get_component<Rigidbody>(); }
  Animator& animator() { return *object().get_component<Animator>(); }
  CapsuleCollider& capsule() { return *object().get_component<CapsuleCollider>(); }
  Vec3 position() { return object().transform().position(); }
  float yaw() { return object().transform().euler_angles().y; }
};

/// Loads the scene and lets the character start and settle on the ground.
Hero load(TestWorld& tw, const std::string& scene, double settle = 0.5) {
  // Registration comes first because the scene text refers to MoveDriver by name.
  register_test_types();
  // A fatal ASSERT cannot be used here, since it needs a function that returns void.
  EXPECT_TRUE(tw.load_scene_text(scene));
  tw.step_seconds(settle, kStep);
  return Hero{tw};
}

// Wraps a difference of two angles in degrees into -180 up to but not including 180, so headings
// on both sides of north compare as close. For a = 10 and b = 350: -340 + 540 = 200, the remainder
// is 200, and the result is 20. As fmod keeps the sign of its argument, a - b must not be below
// -540.
float angle_difference(float a, float b) {
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return d;
}

TEST(CharacterLocomotion, WalksForwardAtTheRootMotionSpeed) {
  struct Case {
    const char* name;
    const char* type;
    bool per_frame;
    float frame;          // real seconds per frame
    const char* settings;
    // The plain walk is 4 m/s; a move multiplier of 0.5 gives 2 and an animation multiplier of 1.5
    // gives 6.
    float speed;          // expected m/s
  };
  const Case cases[] = {
      {"player, every physics step", "ThirdPersonCharacter", false, kStep, "", 4.0f},
      {"enemy, every frame at 60 fps", "ThirdPersonCharacterTwo", true, 1.0f / 60, "", 4.0f},
      {"move speed multiplier", "ThirdPersonCharacter", false, kStep, R"(, "m_MoveSpeedMultiplier": 0.5)", 2.0f},
      {"animation speed multiplier plays the clip faster", "ThirdPersonCharacter", false, kStep,
       R"(, "m_AnimSpeedMultiplier": 1.5)", 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    Hero hero = load(tw, character_scene(c.type, c.settings));
    ASSERT_TRUE(hero.character().m_IsGrounded);
    hero.driver().per_frame = c.per_frame;
    hero.driver().wish = {0, 0, 1};
    tw.step_seconds(1.0, c.frame);  // "Forward" damps in
    // Measuring starts only after the first second, so the slow start does not pull the average
    // down.
    const Vec3 from = hero.position();
    tw.step_seconds(2.0, c.frame);
    const Vec3 walked = hero.position() - from;
    // The distance covers two seconds, hence the division. The tolerance scales with the case:
    // 0.12 m/s at 4 m/s, 0.06 at 2.
    EXPECT_NEAR(walked.z / 2.0f, c.speed, 0.03f * c.speed);  // ground friction takes a little
    EXPECT_NEAR(walked.x, 0.0f, 0.01f);
    EXPECT_NEAR(hero.position().y, 0.0f, 0.05f);
    EXPECT_TRUE(hero.character().m_IsGrounded);
    EXPECT_NEAR(hero.character().m_ForwardAmount, 1.0f, 1e-5f);
    EXPECT_NEAR(hero.animator().GetFloat("Forward"), 1.0f, 0.01f);
  }
}

TEST(ThirdPersonCharacter, TheKitInputControllerDrivesIt) {
  TestWorld tw;
  Hero hero = load(tw, character_scene("ThirdPersonCharacter", "", "", "[0, 0, 0]",
                                       R"(, {"type": "ThirdPersonUserControl", "controlMode": "Keyboard"})"));
  // Silences the driver, which would otherwise send a zero wish every physics step and compete
  // with the input controller.
  hero.driver().moves = 0;
  tw.set_axis("Vertical", 1);  // no camera: world axes, so forward is +z
  tw.step_seconds(1.5, kStep);
  // Full speed for 1.5 s would give 6 m, so 3 m leaves room for the damped start.
  EXPECT_GT(hero.position().z, 3.0f);
  EXPECT_NEAR(hero.position().x, 0.0f, 0.01f);
  EXPECT_NEAR(hero.animator().GetFloat("Forward"), 1.0f, 0.01f);
}

TEST(CharacterLocomotion, LongWishMovesExactlyAsTheUnitOne) {
  // About (0.447, 0, 0.894), a heading of some 26.6 degrees from +z. The second run doubles the
  // length and keeps the direction, each in its own world, so length is the only difference
  // between them.
  const Vec3 unit = glm::normalize(Vec3(1, 0, 2));
  Vec3 end[2];
  float yaw[2];
  const Vec3 wishes[2] = {unit, unit * 2.0f};
  for (int i = 0; i < 2; ++i) {
    TestWorld tw;
    Hero hero = load(tw, character_scene("ThirdPersonCharacter"));
    hero.driver().wish = wishes[i];
    tw.step_seconds(2.0, kStep);
    end[i] = hero.position();
    yaw[i] = hero.yaw();
  }
  // Guards the comparison below: two characters that never moved would also end at the same place.
  EXPECT_GT(glm::length(end[0]), 3.0f);
  EXPECT_NEAR(glm::distance(end[0], end[1]), 0.0f, 1e-4f);
  EXPECT_NEAR(yaw[0], yaw[1], 1e-3f);
  // It turned toward the wish: the last leg of the walk heads along it.
  EXPECT_NEAR(angle_difference(yaw[0], glm::degrees(std::atan2(unit.x, unit.z))), 0.0f, 2.0f);
}

TEST(CharacterLocomotion, ZeroWishLetsTheAnimatorSettleToIdle) {
  TestWorld tw;
  Hero hero = load(tw, character_scene("ThirdPersonCharacter"));
  hero.driver().wish = {0, 0, 1};
  tw.step_seconds(1.0, kStep);
  // The driver goes on calling Move with a zero wish, which is what brings the amounts back to
  // zero.
  hero.driver().wish = {0, 0, 0};
  tw.step_seconds(1.0, kStep);
  // Taken after a second of slowing down, so the distance checked below is only what is left of
  // the motion at rest.
  const Vec3 from = hero.position();
  tw.step_seconds(1.0, kStep);
  // The amounts must be exactly zero, while the animator's "Forward" is damped toward its target
  // and gets a tolerance.
  EXPECT_EQ(hero.character().m_TurnAmount, 0.0f);
  EXPECT_EQ(hero.character().m_ForwardAmount, 0.0f);
  EXPECT_NEAR(hero.animator().GetFloat("Forward"), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(hero.position(), from), 0.0f, 0.01f);
}

TEST(CharacterLocomotion, OneMoveTurnsByTheBlendedTurnSpeed) {
  // The turn amount is the angle of the wish from straight ahead, and the turn speed goes from 180
  // to 360 degrees per second with the forward part of the wish. For forward-right that part is
  // 0.7071, giving 180 + 180 * 0.7071 = 307.3. A wish that points backward does not lower the
  // speed below the standing one.
  const float pi = 3.14159265f, d = 0.70710678f;
  struct Case {
    const char* name;
    Vec3 wish;
    const char* settings;
    float turn;      // radians
    float speed;     // degrees per second the turn is read at
  };
  const Case cases[] = {
      {"right while standing", {1, 0, 0}, "", pi / 2, 180},
      {"left while standing", {-1, 0, 0}, "", -pi / 2, 180},
      {"forward-right blends toward the moving speed", {d, 0, d}, "", pi / 4, 180 + 180 * d},
      {"back-right turns at the standing speed", {d, 0, -d}, "", 3 * pi / 4, 180},
      {"straight ahead does not turn", {0, 0, 1}, "", 0, 360},
      {"own speeds", {d, 0, d}, R"(, "m_StationaryTurnSpeed": 90, "m_MovingTurnSpeed": 100)", pi / 4,
       90 + 10 * d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    Hero hero = load(tw, character_scene("ThirdPersonCharacter", c.settings));
    const float before = hero.yaw();
    hero.driver().wish = c.wish;
    // One move only, so the yaw change comes from a single call.
    hero.driver().moves = 1;
    tw.step(1, kStep);
    EXPECT_NEAR(hero.character().m_TurnAmount, c.turn, 1e-4f);
    // The turn amount in radians acts as a plain factor on speed times step, and the two
    // conversions cancel out. Right while standing gives 1.5708 * 180 * 0.02 = 5.65 degrees;
    // forward-right gives 0.7854 * 307.3 * 0.02 = 4.83.
    EXPECT_NEAR(angle_difference(hero.yaw(), before), glm::degrees(c.turn * glm::radians(c.speed * kStep)), 1e-3f);
  }
}

TEST(CharacterLocomotion, JumpsOnlyFromTheGroundedState) {
  enum class Setup { Standing, CrouchHeld, InTheAir, OtherState };
  struct Case {
    const char* name;
    Setup setup;
    bool jumps;
  };
  const Case cases[] = {
      {"standing in Grounded", Setup::Standing, true},
      {"crouch held in the same move", Setup::CrouchHeld, false},
      {"airborne", Setup::InTheAir, false},
      {"layer 0 playing Crouching", Setup::OtherState, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    const bool air = c.setup == Setup::InTheAir;
    // The airborne case starts 6 m up and settles for only 0.2 s, so it is still well clear of the
    // ground when the jump is asked for.
    Hero hero = load(tw, character_scene("ThirdPersonCharacter", "", "", air ? "[0, 6, 0]" : "[0, 0, 0]"), 0.2);
    // Leaves the character on the ground but puts the animator in another state, so the refusal
    // has to come from the state and not from the ground check.
    if (c.setup == Setup::OtherState) hero.animator().Play("Crouching", 0);
    hero.driver().crouch = c.setup == Setup::CrouchHeld;
    hero.driver().jump_moves = 1;
    // An airborne hero is already falling, so the jump is judged against the velocity it had just
    // before the move.
    const float vy_before = hero.body().velocity().y;
    tw.step(1, kStep);
    const float vy = hero.body().velocity().y;
    if (c.jumps) {
      EXPECT_GT(vy, 10.0f);
      // The jump must clear the grounded flag and root motion in the same step that sets the
      // upward speed.
      EXPECT_FALSE(hero.character().m_IsGrounded);
      EXPECT_FALSE(hero.animator().applyRootMotion);
      tw.step_seconds(0.3, kStep);
      EXPECT_GT(hero.position().y, 2.0f);
      tw.step_seconds(3.0, kStep);  // lands again
      EXPECT_TRUE(hero.character().m_IsGrounded);
      EXPECT_TRUE(hero.animator().applyRootMotion);
      EXPECT_NEAR(hero.position().y, 0.0f, 0.05f);
    } else {
      // A refused jump may neither add noticeable upward speed nor leave the body rising; the
      // second bound covers a hero that stood still.
      EXPECT_LT(vy, vy_before + 1.0f);
      EXPECT_LT(vy, 1.0f);
    }
  }
}

TEST(CharacterLocomotion, FallingKeepsItsVerticalVelocityUnderExtraGravity) {
  TestWorld tw;
  // No settling time here, as the fall itself is what gets measured. From 30 m, a second at twice
  // gravity drops about 10 m, so the ground stays out of reach.
  Hero hero = load(tw, character_scene("ThirdPersonCharacter", "", "", "[0, 30, 0]"), 0.0);
  hero.driver().wish = {0, 0, 1};
  tw.step(1, kStep);  // Start
  // Time is read from the world's clock, so the expected velocity uses the span that was really
  // simulated.
  const float t0 = static_cast<float>(tw.world().clock().time());
  const float vy0 = hero.body().velocity().y;
  tw.step_seconds(1.0, kStep);
  const float t = static_cast<float>(tw.world().clock().time()) - t0;
  const Vec3 v = hero.body().velocity();
  // Root motion leaves an airborne body alone: no forward speed, and twice gravity downward.
  EXPECT_NEAR(v.x, 0.0f, 1e-3f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
  // After one second the change should be about -19.6 m/s, with 5 percent, or roughly 1 m/s,
  // allowed either way.
  EXPECT_NEAR(v.y - vy0, -2 * 9.81f * t, 0.05f * 2 * 9.81f * t);
  EXPECT_FALSE(hero.character().m_IsGrounded);
  // The animator's value may be one physics step behind the body, which at twice gravity is 2 *
  // 9.81 * 0.02 = 0.39 m/s.
  EXPECT_NEAR(hero.animator().GetFloat("Jump"), v.y, 2 * 9.81f * kStep + 1e-3f);
  // With no ground below, the normal falls back to straight up.
  EXPECT_EQ(hero.character().m_GroundNormal, kUp);
}

TEST(CharacterLocomotion, APerchOnALedgesEdgeIsNotATrap) {
  // The capsule's rim rests on the edge of a 1 m block while its centre is
  // just past it, so the ground ray misses: the character must still be able
  // to walk on, walk off and jump, not hang there airborne for good.
  const std::string block = R"(, {"id": "block", "name": "Block", "layer": "Ground", "position": [0, 0.5, 14],
      "components": [{"type": "BoxCollider", "size": [4, 1, 20]}]})";
  enum class Then { Forward, Back, Jump };
  struct Case {
    const char* name;
    const char* type;
    Then then;
  };
  const Case cases[] = {
      {"player walks on to the top", "ThirdPersonCharacter", Then::Forward},
      {"player walks back off it", "ThirdPersonCharacter", Then::Back},
      {"player jumps", "ThirdPersonCharacter", Then::Jump},
      {"enemy walks back off it", "ThirdPersonCharacterTwo", Then::Back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    // The block runs from z = 4 to z = 24 with its top at y = 1. Starting at z = 3.97 puts the
    // capsule's centre 3 cm outside the edge while its 0.3 m radius still overlaps the block, and
    // the hero drops 2 cm onto it.
    Hero hero = load(tw, character_scene(c.type, "", block, "[0, 1.02, 3.97]"), 1.0);
    // Both checks are fatal because the cases mean nothing if the hero slid off or ended up on top
    // while settling.
    ASSERT_NEAR(hero.position().y, 1.0f, 0.05f) << "not perched on the edge";
    ASSERT_LT(hero.position().z, 4.0f) << "not perched on the edge";
    float highest = hero.position().y;
    if (c.then == Then::Jump) {
      // Asks on 50 moves in a row, a full second, so the jump need not be accepted on the very
      // first one.
      hero.driver().jump_moves = 50;
    } else {
      hero.driver().wish = {0, 0, c.then == Then::Forward ? 1.0f : -1.0f};
    }
    for (int i = 0; i < 150; ++i) {
      tw.step(1, kStep);
      // The peak is kept step by step, because after three seconds a jumping hero may be down
      // again.
      highest = std::max(highest, hero.position().y);
    }
    switch (c.then) {
      case Then::Forward:
        EXPECT_GT(hero.position().z, 4.5f);
        EXPECT_NEAR(hero.position().y, 1.0f, 0.05f);
        break;
      case Then::Back:
        EXPECT_LT(hero.position().z, 3.5f);
        EXPECT_NEAR(hero.position().y, 0.0f, 0.05f);
        break;
      case Then::Jump:
        // Half a metre above the block's top, which settling or sliding on the edge would not
        // reach.
        EXPECT_GT(highest, 1.5f);
        break;
    }
    // Releases the controls in every case, so the check for ground below is made on a hero that is
    // no longer being driven.
    hero.driver().wish = {0, 0, 0};
    hero.driver().jump_moves = 0;
    tw.step_seconds(3.0, kStep);  // lands wherever the move took it
    EXPECT_TRUE(hero.character().m_IsGrounded);
  }
}

TEST(CharacterLocomotion, CrouchHalvesTheCapsuleWhereTheVariantSaysSo) {
  struct Case {
    const char* type;
    const char* settings;
    bool scales;
  };
  const Case cases[] = {
      {"ThirdPersonCharacter", "", false},
      {"ThirdPersonCharacter", R"(, "UseScaleCapsuleForCrouch": true)", true},
      {"ThirdPersonCharacterTwo", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + c.settings);
    TestWorld tw;
    Hero hero = load(tw, character_scene(c.type, c.settings));
    hero.driver().crouch = true;
    tw.step_seconds(0.5, kStep);
    // Half a second of crouching is about 25 moves, yet the height must be halved once and not
    // again on each move.
    EXPECT_EQ(hero.capsule().height, c.scales ? 0.9f : 1.8f);
    // The centre is halved along with the height, which keeps the capsule's bottom at the feet:
    // 0.9 - 1.8 / 2 and 0.45 - 0.9 / 2 are both 0.
    EXPECT_EQ(hero.capsule().center.y, c.scales ? 0.45f : 0.9f);
    // A variant that does not scale its capsule ignores the crouch wish altogether, so its flag
    // and the animator's stay false.
    EXPECT_EQ(hero.character().m_Crouching, c.scales);
    EXPECT_EQ(hero.animator().GetBool("Crouch"), c.scales);
    hero.driver().crouch = false;
    tw.step_seconds(0.5, kStep);
    EXPECT_EQ(hero.capsule().height, 1.8f);
    EXPECT_FALSE(hero.character().m_Crouching);
  }
}

TEST(CharacterLocomotion, CeilingOnHeadLayerKeepsTheCapsuleSmallUntilItIsGone) {
  struct Case {
    const char* type;
    const char* settings;
    const char* ceiling_layer;
    bool held_down;
  };
  const Case cases[] = {
      {"ThirdPersonCharacter", R"(, "UseScaleCapsuleForCrouch": true, "UsePreventStandingInLowHead": true)", "Head",
       true},
      {"ThirdPersonCharacterTwo", "", "Head", true},
      {"ThirdPersonCharacterTwo", "", "Default", false},  // not in HeadLayer: no ceiling for the cast
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " under a ceiling on " + c.ceiling_layer);
    TestWorld tw;
    // The slab's underside is at 1.3 - 0.1 = 1.2 m: above the crouched capsule's 0.9 m but below
    // the standing 1.8 m. It starts inactive because the hero spawns standing and would overlap
    // it.
    const std::string ceiling = R"(, {"id": "ceiling", "name": "Ceiling", "layer": ")" + std::string(c.ceiling_layer) +
                                R"(", "active": false, "position": [0, 1.3, 0],
        "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]})";
    Hero hero = load(tw, character_scene(c.type, c.settings, ceiling));
    hero.driver().crouch = true;
    tw.step_seconds(0.3, kStep);
    ASSERT_EQ(hero.capsule().height, 0.9f);
    // The ceiling must be there before crouch is released, or the hero would stand up first.
    tw.find("Ceiling")->set_active(true);
    hero.driver().crouch = false;
    tw.step_seconds(1.0, kStep);
    EXPECT_EQ(hero.capsule().height, c.held_down ? 0.9f : 1.8f);
    EXPECT_EQ(hero.character().m_Crouching, c.held_down);
    EXPECT_EQ(hero.animator().GetBool("Crouch"), c.held_down);
    // No new input is sent from here on; taking the ceiling away has to be enough for the hero to
    // stand up.
    tw.find("Ceiling")->set_active(false);
    tw.step_seconds(0.3, kStep);
    EXPECT_EQ(hero.capsule().height, 1.8f);
    EXPECT_FALSE(hero.animator().GetBool("Crouch"));
  }
}

TEST(ThirdPersonCharacter, LowHeadroomAloneMarksTheCharacterCrouching) {
  // A ceiling just above the standing head: in reach of the upward cast, not touching.
  const std::string ceiling = R"(, {"id": "ceiling", "name": "Ceiling", "layer": "Head", "position": [0, 1.95, 0],
      "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]})";
  // The slab's underside is at 1.85 m, 5 cm over the 1.8 m capsule. The driver sends no crouch
  // wish, so a set flag can come only from the headroom test.
  for (bool prevent : {true, false}) {
    SCOPED_TRACE(prevent ? "UsePreventStandingInLowHead" : "no headroom test");
    TestWorld tw;
    Hero hero = load(tw, character_scene("ThirdPersonCharacter",
                                         prevent ? R"(, "UsePreventStandingInLowHead": true)" : "", ceiling));
    EXPECT_EQ(hero.character().m_Crouching, prevent);
    EXPECT_EQ(hero.animator().GetBool("Crouch"), prevent);
    EXPECT_EQ(hero.capsule().height, 1.8f);  // shrinking is the other setting's job
  }
}

TEST(CharacterLocomotion, FootstepsNeverRepeatAClip) {
  TestWorld tw;
  Hero hero = load(tw, character_scene("ThirdPersonCharacter", R"(, "footsSoundActive": true, "m_StepInterval": 0.1,
      "m_FootstepSounds": ["clip:step1", "clip:step2", "clip:step3", "clip:step4"])"));
  auto& audio = tw.world().system<AudioSystem>();
  // Drops whatever was played while the hero settled, so only sounds from the walk are counted.
  audio.clear_played();
  hero.driver().wish = {0, 0, 1};
  tw.step_seconds(4.0, kStep);
  const auto& played = audio.played();
  // Enough steps to make the comparison of neighbours meaningful; an empty list would pass it.
  ASSERT_GE(played.size(), 20u);
  std::set<std::string> used;
  for (size_t i = 0; i < played.size(); ++i) {
    used.insert(played[i].clip);
    if (i > 0) {
      EXPECT_NE(played[i].clip, played[i - 1].clip) << "step " << i;
    }
  }
  // Swapping between two clips would satisfy the check on neighbours, so at least three of the
  // four must turn up.
  EXPECT_GE(used.size(), 3u);
  // Choosing clips must leave the list complete, with none lost or doubled.
  EXPECT_EQ(hero.character().m_FootstepSounds.size(), 4u);
}

// The tag also serves as the id and, with "Zone" added, as the name. The trigger is a 3 m cube, so
// one centred at z = 4 spans z = 2.5 to 5.5.
std::string zone(const std::string& tag, const std::string& position) {
  return R"(, {"id": ")" + tag + R"(", "name": ")" + tag + R"(Zone", "tag": ")" + tag + R"(", "position": )" +
         position + R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]}]})";
}

// The first three objects start hidden and the bags start shown, so whatever a zone does to them
// shows as a change.
const char* kZoneObjects = R"(,
    {"id": "lot", "name": "ParkingLot", "active": false},
    {"id": "enemies", "name": "ActiveEnemies", "active": false},
    {"id": "on", "name": "EnemyOn", "active": false},
    {"id": "bags", "name": "MoneyBags"})";
// A "#" reference names an object by its id, not its name: "#lot" is the object called ParkingLot.
const char* kZoneRefs =
    R"(, "parkinglot": "#lot", "ActiveEnemies": "#enemies", "enemyon": "#on", "MoneyBags": "#bags")";

TEST(ThirdPersonCharacter, ParkingHidesTheMoneyBagsThreeSecondsLaterEvenAfterLeaving) {
  TestWorld tw;
  // The scene is loaded without load(), so the types have to be registered here.
  register_test_types();
  ASSERT_TRUE(tw.load_scene_text(
      character_scene("ThirdPersonCharacter", kZoneRefs, std::string(kZoneObjects) + zone("Parking", "[0, 1, 4]"))));
  auto* hero_obj = tw.find("Hero");
  hero_obj->get_component<MoveDriver>()->wish = {0, 0, 1};  // walks into the zone and out the far side
  while (!tw.find("ActiveEnemies")->active_self() && tw.world().clock().time() < 5) tw.step(1, kStep);
  // The loop above also ends after 5 s without a trigger; this tells the two endings apart.
  ASSERT_TRUE(tw.find("ActiveEnemies")->active_self());
  EXPECT_TRUE(tw.find("EnemyOn")->active_self());
  const double entered = tw.world().clock().time();
  // Stops just short of three seconds, when the bags must still be there; the 0.2 s further on
  // takes the time past the limit.
  tw.step_seconds(2.9, kStep);
  // The zone ends at z = 5.5 and the capsule's radius is 0.3, so beyond 6 the two no longer touch.
  EXPECT_GT(hero_obj->transform().position().z, 6.0f);  // left the zone by now
  EXPECT_TRUE(tw.find("MoneyBags")->active_self());
  tw.step_seconds(0.2, kStep);
  EXPECT_FALSE(tw.find("MoneyBags")->active_self());
  EXPECT_GE(tw.world().clock().time() - entered, 3.0);
}

TEST(ThirdPersonCharacter, ZoneTriggersByTag) {
  struct Case {
    const char* type;
    const char* tag;
    bool lot_shown, destroyed;
  };
  const Case cases[] = {
      {"ThirdPersonCharacter", "ShowroomBuy", true, false},
      {"ThirdPersonCharacter", "Offit", false, true},
      {"ThirdPersonCharacter", "Untagged", false, false},
      {"ThirdPersonCharacterTwo", "Offit", false, false},  // enemies have no zone triggers
      {"ThirdPersonCharacterTwo", "ShowroomBuy", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " in " + c.tag);
    TestWorld tw;
    const bool player = std::string(c.type) == "ThirdPersonCharacter";
    // The zone surrounds the spawn point, so the trigger can already fire while the scene settles.
    // The returned Hero is dropped because one case destroys the object behind it.
    load(tw, character_scene(c.type, player ? kZoneRefs : "",
                                         std::string(kZoneObjects) + zone(c.tag, "[0, 1, 0]")));
    tw.step(2, kStep);
    EXPECT_EQ(tw.find("ParkingLot")->active_self(), c.lot_shown);
    // A destroyed hero can no longer be found by name, so a null result stands for destruction.
    EXPECT_EQ(tw.find("Hero") == nullptr, c.destroyed);
    EXPECT_TRUE(tw.find("MoneyBags")->active_self());
  }
}

TEST(ThirdPersonCharacterTwo, EngagedFollowsTheStrikingRange) {
  TestWorld tw;
  Hero hero = load(tw, character_scene("ThirdPersonCharacterTwo"));
  auto& enemy = *hero.object().get_component<ThirdPersonCharacterTwo>();
  // No step is taken between the call and the check, so the animator's flag has to change at once.
  enemy.InRangeEnemy();
  EXPECT_TRUE(hero.animator().GetBool("Engaged"));
  enemy.OutOfEnemyRange();
  EXPECT_FALSE(hero.animator().GetBool("Engaged"));
}

TEST(ThirdPersonCharacterTwo, FollowsTheAgentAroundAWallToItsDestination) {
  TestWorld tw;
  register_test_types();
  // A long wall between the enemy and its destination; the way round is past its end at x = 6.
  const std::string wall = R"(, {"id": "wall", "name": "Wall", "position": [0, 1, 5],
      "components": [{"type": "BoxCollider", "size": [12, 2, 0.5]}]})";
  const std::string agent = R"(, {"type": "NavMeshAgent", "updateRotation": false, "speed": 3.5,
      "stoppingDistance": 0.3, "radius": 0.4}, {"type": "AgentFeeder", "target": [0, 0, 10]})";
  ASSERT_TRUE(tw.load_scene_text(character_scene("ThirdPersonCharacterTwo", "", wall, "[0, 0, 0]", agent)));
  tw.find("Hero")->get_component<MoveDriver>()->moves = 0;  // the feeder drives this one
  float widest = 0;
  // Gives up after 1200 frames, 20 s at 60 per second, and stops early once the enemy is within
  // 0.8 m of its destination.
  for (int i = 0; i < 60 * 20 && glm::distance(tw.find("Hero")->transform().position(), Vec3(0, 0, 10)) > 0.8f; ++i) {
    tw.step(1, 1.0f / 60);
    // The absolute value accepts a way round either end of the wall.
    widest = std::max(widest, std::abs(tw.find("Hero")->transform().position().x));
  }
  const Vec3 end = tw.find("Hero")->transform().position();
  // Height is left out of the distance, as the agent may lift the object a little.
  EXPECT_LT(glm::distance(Vec3(end.x, 0, end.z), Vec3(0, 0, 10)), 0.8f);
  EXPECT_GT(widest, 6.0f);  // went round the wall's end
  // On the ground all the way (the agent may lift the object to the mesh's height, about 0.1).
  EXPECT_NEAR(end.y, 0.0f, 0.15f);
  EXPECT_TRUE(tw.find("Hero")->get_component<CharacterLocomotion>()->m_IsGrounded);
}


// The shipped templates, driven through the virtual buttons as a player
// drives them: a jump that feels like a hop, not a flight, and a crouch.
/// A copy of the game's player template standing on the ground.
GameObject* template_player(TestWorld& tw) {
  // Failure is returned as null, which the callers turn into a fatal check before using the
  // player.
  if (!tw.load_scene_text(std::string(R"({"objects": [)") + kGround + "]}")) return nullptr;
  return tw.world().instantiate(TemplateRef{{"player"}}, Vec3(0), Quat(1, 0, 0, 0));
}

TEST(Templates, PlayerJumpsAboutAMetreAndLandsInAboutASecond) {
  TestWorld tw;
  GameObject* g = template_player(tw);
  ASSERT_NE(g, nullptr);
  tw.step_seconds(1, kStep);
  // The resting height is measured after a second of settling, so the jump is judged from where
  // the template really stands.
  const float floor_y = g->transform().position().y;
  tw.press("Jump");
  float top = floor_y;
  double airborne = 0;
  bool left = false;
  // At most 300 steps, or 6 s, so a jump that never starts or never lands cannot hang the test.
  for (int i = 0; i < 300; ++i) {
    tw.step(1, kStep);
    const float y = g->transform().position().y;
    top = std::max(top, y);
    // The 2 cm margin keeps small contact movement from counting as flight. Each step above it
    // adds 0.02 s, so the 0.8 to 1.2 s allowed below means about 40 to 60 steps.
    if (y > floor_y + 0.02f) {
      left = true;
      airborne += kStep;
    } else if (left) {
      // Ends at the first step back near the floor, but only once the hero has left it; the steps
      // before take-off just go on.
      break;
    }
  }
  ASSERT_TRUE(left) << "the jump never left the ground";
  EXPECT_GE(top - floor_y, 1.0f);
  EXPECT_LE(top - floor_y, 1.5f);
  EXPECT_GE(airborne, 0.8);
  EXPECT_LE(airborne, 1.2);
}

TEST(Templates, PlayerCrouchesWhileTheButtonIsHeld) {
  TestWorld tw;
  GameObject* g = template_player(tw);
  ASSERT_NE(g, nullptr);
  tw.step_seconds(0.5, kStep);
  auto& capsule = *g->get_component<CapsuleCollider>();
  // Read from the template, so the test holds for whatever height it is given.
  const float standing = capsule.height;
  // The button stays down until it is set to false, so the crouch has to last through the whole
  // half second.
  tw.world().input().set_button("Crouch", true);
  tw.step_seconds(0.5, kStep);
  EXPECT_FLOAT_EQ(capsule.height, standing / 2);
  EXPECT_TRUE(g->get_component<Animator>()->GetBool("Crouch"));
  tw.world().input().set_button("Crouch", false);
  tw.step_seconds(0.5, kStep);
  EXPECT_FLOAT_EQ(capsule.height, standing);
}

}  // namespace
}  // namespace sky
