/*
 * Carries kinematic capsules in and out of a garage's trigger zones and checks what each zone
 * switches, logs, plays or removes. The whole scene is built as text around the visitors a test
 * asks for, and `open` has to load it before anything can be moved. From there `move` and `leave`
 * place a visitor and step the physics, so entries and exits have been handled when they return.
 * Results are read from the objects' active states, the ordered switch log, the world's log and
 * the audio system's record. The parking tests count physics steps instead of seconds, because the
 * bar fills by steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "jobs/trigger_tyre.h"
#include "jobs_scene.h"
#include "platform/audio/audio_source.h"
#include "platform/render/mesh_renderer.h"

namespace sky::test {
namespace {

// A visitor: a kinematic capsule that the test carries from zone to zone.
std::string visitor(const std::string& name, const std::string& tag, float x) {
  // Visitors wait at z = -20, while the zones reach only from z = -1 to 1, so none is inside a
  // zone at the start. The name doubles as the id and has to be unique within a scene.
  return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" +
         std::to_string(x) + R"(, 0, -20],
    "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]})";
}

std::string zone(const std::string& id, float x, const std::string& component) {
  // The box reaches 1 to each side of `x`. With a capsule radius of 0.3 and zones 10 apart, a
  // visitor can touch only one zone at a time.
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 2]}, )" + component + "]}";
}

std::string logged(const std::string& id, bool on = true) {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (on ? "true" : "false") +
         R"(, "components": [{"type": "SwitchLog"}]})";
}

// The garage's zones along x: tyres (0), next tyre (10), parking (20),
// doorway (30), single door (40), guide (50); far from each other.
std::string garage_scene(const std::string& visitors) {
  // `visitors` is one or more JSON objects joined by commas. It must not be empty or end in a
  // comma, since one is added after it. Door3 is wired to both the doorway and the single door,
  // which the door test relies on.
  return R"({"objects": [)" + visitors + "," +
         zone("TyreZone", 0, R"({"type": "TRIGGERTYRE", "ReplaceTyre": "#NewTyre", "ReplaceTyre1": "#NewTyre1",
           "ReplaceTyre2": "#NewTyre2", "ReplaceTyre3": "#NewTyre3", "OriginalTyr1": "#OldTyre1", "ori1": "#OldTyre2",
           "ori2": "#OldTyre3", "ori3": "#OldTyre4", "carmirior": "#Mirror", "panelMirror": "#MirrorPanel",
           "panelSuccess": "#SuccessPanel", "TyrePanel": "#TyrePanel",
           "newmirrir": "material:mirror_glass", "newmirrir2": "material:mirror_frame"})") + "," +
         logged("NewTyre", false) + "," + logged("NewTyre1", false) + "," + logged("NewTyre2", false) + "," +
         logged("NewTyre3", false) + "," + logged("OldTyre1") + "," + logged("OldTyre2") + "," + logged("OldTyre3") +
         "," + logged("OldTyre4") + R"(,
    {"id": "Mirror", "name": "Mirror", "components": [{"type": "MeshRenderer",
      "materials": ["material:mirror_old", "material:mirror_old", "material:car"]}]},
    {"id": "MirrorPanel", "name": "MirrorPanel", "active": false},
    {"id": "SuccessPanel", "name": "SuccessPanel", "active": false},
    {"id": "TyrePanel", "name": "TyrePanel", "active": false},
    )" + zone("NextTyreZone", 10, R"({"type": "NewTriggerForTyre", "NextTyreChange": "#NextStep", "Wheel2": "#Wheel2"})") +
         R"(,
    {"id": "NextStep", "name": "NextStep", "active": false}, {"id": "Wheel2", "name": "Wheel2"},
    )" + zone("ParkingSpot", 20, R"({"type": "ParkingDetector", "Background": "#BarBack", "Foreground": "#BarFill",
           "audioSource": "#Speaker/AudioSource", "carParkedAudio": "clip:parked",
           "LevelCompletePanel": "#CompletePanel", "OutPanel": "#OutPanel"})") +
         R"(,
    {"id": "BarBack", "name": "BarBack", "active": false},
    {"id": "BarFill", "name": "BarFill", "active": false, "components": [{"type": "Image"}]},
    {"id": "Speaker", "name": "Speaker", "components": [{"type": "AudioSource", "volume": 0.5}]},
    {"id": "CompletePanel", "name": "CompletePanel", "active": false},
    {"id": "OutPanel", "name": "OutPanel", "active": false},
    )" + zone("Doorway", 30, R"({"type": "Doorslider", "Door1": "#Door1", "Door2": "#Door2", "Door3": "#Door3"})") +
         R"(,
    {"id": "Door1", "name": "Door1"}, {"id": "Door2", "name": "Door2"}, {"id": "Door3", "name": "Door3"},
    )" + zone("SingleDoor", 40, R"({"type": "DoorTrigger", "TriggeredDoor": "#Door3"})") + "," +
         zone("Guide", 50, R"({"type": "guidlenies", "button": "#GuideButton"})") + R"(,
    {"id": "GuideButton", "name": "GuideButton"},
    {"id": "Leaving", "name": "LeavingButton", "components": [{"type": "newVantuScript"}]}
  ]})";
}

// One physics step, so 2.9 s is 145 steps.
constexpr float kStep = 0.02f;

// One load of the garage with the given visitors; the zones' switches are logged from then on.
struct GarageRun {
  void open(const std::string& visitors) {
    SwitchLog::install();
    tw.load_scene_text(garage_scene(visitors), "Garage");
    tw.step(1, kStep);
    // Armed after the first step, so the exact list compared in the tyre test holds only what the
    // visitor's entry caused.
    SwitchLog::arm();
  }
  /// Carries `who` to (x, 0, 0) and lets the physics see it.
  void move(const std::string& who, float x, float z = 0) {
    // The visitor jumps instead of travelling, so going from x = 0 to x = 50 enters none of the
    // zones between.
    tw.find(who)->transform().set_position(Vec3(x, 0, z));
    tw.step(2, kStep);
  }
  // Keeps x and goes back to the waiting line at z = -20, which takes the visitor out of whichever
  // zone it stood in.
  void leave(const std::string& who) { move(who, tw.find(who)->transform().position().x, -20); }
  TestWorld tw;
};

class Garage : public ::testing::Test, public GarageRun {};

TEST_F(Garage, TheTyreZonesKnowThePlayerByNameNotByTag) {
  struct Case {
    const char* name;
    const char* tag;
    bool changes;
  };
  // One visitor has the right name without the tag, the other the tag without the name, so a check
  // by tag would fail both rows.
  for (const Case& c : {Case{"FPS Player", "Untagged", true}, Case{"Mechanic", "Player", false}}) {
    SCOPED_TRACE(c.name);
    // A world of its own for each row, apart from the fixture's, so log counts and swapped tyres
    // do not carry over.
    GarageRun g;
    g.open(visitor(c.name, c.tag, 0));
    g.move(c.name, 0);
    EXPECT_EQ(g.tw.log().count("Carcollisondone"), c.changes ? 1 : 0);
    EXPECT_EQ(active(g.tw, "NewTyre"), c.changes);
    g.move(c.name, 10);
    EXPECT_EQ(active(g.tw, "NextStep"), c.changes);
    // Wheel2 starts on and the zone switches it off, hence the negation.
    EXPECT_EQ(active(g.tw, "Wheel2"), !c.changes);
    g.tw.step_seconds(3.1, kStep);
    EXPECT_EQ(active(g.tw, "TyrePanel"), c.changes);
  }
}

TEST_F(Garage, TheTyreChangeSwapsInOrderAndEveryEntryBringsThePanelAgain) {
  open(visitor("FPS Player", "Player", 0));
  move("FPS Player", 0);
  // Comparing the whole list fixes the order and also rules out any further switch. The first pair
  // is swapped before the other three new tyres appear and their old ones go.
  EXPECT_EQ(SwitchLog::lines(), (std::vector<std::string>{"NewTyre on", "OldTyre1 off", "NewTyre1 on", "NewTyre2 on",
                                                          "NewTyre3 on", "OldTyre2 off", "OldTyre3 off", "OldTyre4 off"}));
  // The two steps in `move` add 0.04 s, so the checks fall about 2.94 s and 3.14 s after the
  // visitor is placed, either side of a 3 s wait.
  tw.step_seconds(2.9, kStep);
  EXPECT_FALSE(active(tw, "TyrePanel"));
  tw.step_seconds(0.2, kStep);
  EXPECT_TRUE(active(tw, "TyrePanel"));

  // Put away by hand, so that seeing it again can only be the work of the second entry.
  set_active(tw, "TyrePanel", false);
  leave("FPS Player");
  move("FPS Player", 0);
  EXPECT_EQ(tw.log().count("Carcollisondone"), 2);
  tw.step_seconds(3.1, kStep);
  EXPECT_TRUE(active(tw, "TyrePanel"));
}

TEST_F(Garage, TheMirrorControlFitsTheNewMaterialsAndShowsSuccessLater) {
  open(visitor("FPS Player", "Player", 0));
  auto* tyres = tw.component<TRIGGERTYRE>("TyreZone");
  // Called directly, as a button would; the visitor is still outside the zone.
  tyres->MirrorPAnel();
  EXPECT_TRUE(active(tw, "MirrorPanel"));
  tyres->mirrior();
  auto* look = tw.component<MeshRenderer>("Mirror");
  ASSERT_EQ(look->materials.size(), 3u);
  // The fields go in crosswise: newmirrir (mirror_glass) lands in slot 1 and newmirrir2
  // (mirror_frame) in slot 0.
  EXPECT_EQ(look->materials[0].name, "mirror_frame");
  EXPECT_EQ(look->materials[1].name, "mirror_glass");
  EXPECT_EQ(look->materials[2].name, "car") << "other slots keep theirs";
  tw.step_seconds(2.9, kStep);
  EXPECT_FALSE(active(tw, "SuccessPanel"));
  tw.step_seconds(0.2, kStep);
  EXPECT_TRUE(active(tw, "SuccessPanel"));
}

class Parking : public Garage {
protected:
  void SetUp() override {
    // The car waits at x = 20, in line with the spot, and the player 2 beside it, so the two
    // capsules do not overlap.
    open(visitor("parkcollider", "Untagged", 20) + "," + visitor("FPS Player", "Player", 22));
  }
  /// Steps frames of half a physics step until `n` more physics steps have run.
  void physics_steps(int n) {
    // Frames of half a step cannot carry the count past `until`. They also give about two frames
    // to each physics step, so a bar that filled per frame would run twice too fast and fail the
    // tests.
    const int64_t until = tw.world().clock().fixed_step_count() + n;
    while (tw.world().clock().fixed_step_count() < until) tw.step(1, kStep / 2);
  }
  /// Drives the car onto the spot; returns once its entry has been seen.
  void drive_in() {
    tw.find("parkcollider")->transform().set_position(Vec3(20, 0, 0));
    // Steps one at a time and stops at the entry, so the tests can count 250 from an empty bar;
    // the two steps of `move` could run past it. The guard ends the loop after 10 steps if the
    // entry never comes.
    for (int guard = 0; guard < 10 && !active(tw, "BarFill"); ++guard) physics_steps(1);
    ASSERT_TRUE(active(tw, "BarFill"));
  }
  float fill() { return tw.component<Image>("BarFill")->fillAmount(); }
  int parked_sounds() { return tw.world().system<AudioSystem>().count("parked"); }
};

TEST_F(Parking, TheBarFillsOncePerStepAndTheSpotCompletesOnExactlyThe250thStepInside) {
  // The player stays on the spot from here on, so the test also shows that a second visitor does
  // not disturb the count.
  move("FPS Player", 20);  // the player walking onto the spot is not the car
  EXPECT_FALSE(active(tw, "BarFill"));
  drive_in();
  EXPECT_EQ(tw.log().count("Parkedparkcollider"), 1);
  EXPECT_TRUE(active(tw, "BarBack"));
  EXPECT_EQ(fill(), 0);
  // Each step adds 1/250: 125 steps give 0.5, and 124 more give 249/250 = 0.996, one step short of
  // full.
  physics_steps(125);
  EXPECT_NEAR(fill(), 0.5f, 1e-6f);
  physics_steps(124);
  EXPECT_NEAR(fill(), 0.996f, 1e-6f);
  EXPECT_FALSE(active(tw, "CompletePanel"));
  EXPECT_TRUE(active(tw, "ParkingSpot"));
  EXPECT_EQ(parked_sounds(), 0);
  physics_steps(1);
  EXPECT_EQ(fill(), 1);
  EXPECT_TRUE(active(tw, "CompletePanel"));
  EXPECT_TRUE(active(tw, "OutPanel"));
  EXPECT_FALSE(active(tw, "BarFill"));
  EXPECT_FALSE(active(tw, "BarBack"));
  EXPECT_FALSE(active(tw, "ParkingSpot")) << "a finished spot ends itself";
  ASSERT_EQ(parked_sounds(), 1);
  // Taking the last entry is valid because the assertion above has ended the test if nothing was
  // played.
  const PlayedSound& s = tw.world().system<AudioSystem>().played().back();
  EXPECT_TRUE(s.one_shot);
  EXPECT_FLOAT_EQ(s.volume, 0.5f * 0.9f) << "the one-shot at 0.9 of the source's volume";
  physics_steps(100);
  EXPECT_EQ(parked_sounds(), 1);
}

TEST_F(Parking, LeavingBeforeTheBarIsFullStartsItAgainFromZero) {
  drive_in();
  // The bar stands at 200/250 = 0.8 here. Were it kept, the second visit would complete after 50
  // steps instead of 250.
  physics_steps(200);
  leave("parkcollider");
  EXPECT_EQ(fill(), 0);
  EXPECT_FALSE(active(tw, "BarFill"));
  EXPECT_FALSE(active(tw, "BarBack"));
  drive_in();
  EXPECT_EQ(fill(), 0);
  physics_steps(249);
  EXPECT_FALSE(active(tw, "CompletePanel")) << "the 200 steps before count for nothing";
  physics_steps(1);
  EXPECT_TRUE(active(tw, "CompletePanel"));
}

TEST_F(Garage, LeavingTheDoorwayClosesAllThreeDoorsAlsoThoseOthersOpened) {
  open(visitor("FPS Player", "Player", 30) + "," + visitor("Stranger", "Untagged", 32));
  move("Stranger", 30);
  // An active door is a shut one; opening it means switching it off.
  EXPECT_TRUE(active(tw, "Door1")) << "only the player opens doors";
  leave("Stranger");
  // The exit is checked for the player too, not just the entry.
  EXPECT_EQ(tw.log().count("door closed"), 0);

  move("FPS Player", 30);
  EXPECT_FALSE(active(tw, "Door1"));
  EXPECT_TRUE(active(tw, "Door2"));
  // Stands in for a door opened by something else, which the doorway's exit has to close as well.
  set_active(tw, "Door2", false);
  // Both zones act on Door3 in this one move: the doorway's exit switches it on and the single
  // door's entry switches it off. The expectation below therefore holds only if the exit is
  // handled before the entry.
  move("FPS Player", 40);  // out of the doorway, into the single door's zone
  EXPECT_EQ(tw.log().count("door closed"), 1);
  EXPECT_TRUE(active(tw, "Door1"));
  EXPECT_TRUE(active(tw, "Door2"));
  EXPECT_FALSE(active(tw, "Door3")) << "the single door opens it";
  leave("FPS Player");
  // The single door acts on entry only, so Door3 stays open once the player has gone.
  EXPECT_FALSE(active(tw, "Door3")) << "and nothing closes it again";

  move("Stranger", 50);
  EXPECT_TRUE(active(tw, "GuideButton"));
  move("FPS Player", 50);
  EXPECT_FALSE(active(tw, "GuideButton"));
}

TEST_F(Garage, TheSelfRemovingButtonGoesTwoSecondsAfterItsPress) {
  open(visitor("FPS Player", "Player", 0));
  // The press is made by method name on the object's first behaviour, which is the only component
  // the scene gives it.
  tw.world().call(*tw.find("LeavingButton")->get_components<Behaviour>().front(), "ButtonFunction");
  tw.step_seconds(1.9, kStep);
  EXPECT_NE(tw.find("LeavingButton"), nullptr);
  tw.step_seconds(0.2, kStep);
  // `find` also returns switched-off objects, so null means that the button has been removed, not
  // just hidden.
  EXPECT_EQ(tw.find("LeavingButton"), nullptr);
}

}  // namespace
}  // namespace sky::test
