// The jobs' scenes are wired by hand. A reference left out must cost only
// the step that needs it: one line naming the component and the field, once,
// and the rest of the job goes on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jobs/trigger_tyre.h"
#include "jobs_scene.h"

namespace sky::test {
namespace {

// At 0.02 s a step, 50 steps make a second, so step(30, kStep) below plays 0.6 s and the two steps
// in carry() play 0.04 s.
constexpr float kStep = 0.02f;

/// Calls `op` on the component of "Job" that has it.
void call(TestWorld& tw, const std::string& op) {
  // Only the first component whose type lists the op is called, so an op name shared by two
  // components of "Job" reaches just the earlier one.
  for (auto& c : tw.find("Job")->components())
    if (c->type_info() && c->type_info()->find_op(op)) {
      tw.world().call(*c, op);
      return;
    }
  // ADD_FAILURE marks the test as failed without ending it, so after a mistyped op name the rest
  // of the case still plays.
  ADD_FAILURE() << "no component of Job has " << op;
}

// Puts the object straight at `to`, with no path in between, then runs two steps so that trigger
// zones can react before the next move. `who` must name an object of the case's scene.
void carry(TestWorld& tw, const std::string& who, const Vec3& to) {
  tw.find(who)->transform().set_position(to);
  tw.step(2, kStep);
}

// A piece of the objects array with no comma at either end, so the text a case puts before it must
// end in one. Both visitors start at z = -20, clear of a zone at the origin, and are kinematic, so
// they wait there until carry() moves them.
constexpr const char* kVisitors = R"(
  {"id": "car", "name": "parkcollider", "position": [0, 0, -20],
   "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
  {"id": "player", "name": "FPS Player", "tag": "Player", "position": [5, 0, -20],
   "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider"}]})";

// Each case loads a small scene, plays it and compares the whole log with the expected lines as
// one text. A missing line, a repeated one, an extra one or a different order therefore fails the
// case.
TEST(MissingReferences, AnEmptyReferenceSkipsItsStepWithOneLineAndTheRestGoesOn) {
  struct Case {
    const char* what;
    std::string objects;  // the component under test sits on "Job"
    std::function<void(TestWorld&)> play;
    // Listed in the order they are logged. Ordinary messages such as "Vehicle3" or "door closed"
    // must be listed too, because the whole log is compared.
    std::vector<std::string> lines;          // each exactly once
    // May be nullptr, as in the last case; it is then skipped.
    std::function<void(TestWorld&)> check;  // what still happened
  };
  const Case cases[] = {
      {"a conversation without its controls panel and first label",
       R"({"id": "job", "name": "Job", "components": [{"type": "textinputdialog", "a2": "#line/Text",
           "DialogueCollider": "#zone"}]},
          {"id": "line", "name": "Line", "components": [{"type": "Text"}]}, {"id": "zone", "name": "Zone"})",
       [](TestWorld& tw) {
         tw.step(30, kStep);
         // Twelve presses with no step between them take the conversation to its end, past the
         // five labels that are missing. The 30 steps that follow and the extra press must not
         // report any reference a second time.
         for (int k = 0; k < 12; ++k) call(tw, "L1");
         tw.step(30, kStep);  // resting at the end step
         call(tw, "L1");
         tw.step_seconds(2, kStep);
       },
       {"textinputdialog on Job: RFPSPanel is not set", "textinputdialog on Job: a1 is not set",
        "textinputdialog on Job: a3 is not set", "textinputdialog on Job: a4 is not set",
        "textinputdialog on Job: a5 is not set", "textinputdialog on Job: a6 is not set",
        "textinputdialog on Job: Character1 is not set", "textinputdialog on Job: Panels is not set",
        "textinputdialog on Job: Chat1 is not set"},
       [](TestWorld& tw) {
         // The labels before and after it, a1 and a3, are missing, yet a2 still gets its text.
         EXPECT_EQ(text_of(tw, "Line"), "Player: Hi");
         EXPECT_FALSE(active(tw, "Zone"));
       }},
      {"a car chooser with no cars, labels or controls",
       R"({"id": "job", "name": "Job", "components": [{"type": "VehicleSelect", "activeObjectIdx": 2}]})",
       [](TestWorld& tw) {
         tw.step(5, kStep);
         // activeObjectIdx 2 is the third car, which is why the expected lines speak of index [2]
         // in the lists but of Car3 and Vehicle3.
         for (const char* op : {"LeftFun", "RightFun", "BuyFun", "CamDelay"}) call(tw, op);
         tw.step_seconds(4.5, kStep);
         call(tw, "RightFun");
       },
       {"VehicleSelect on Job: vehicleList[2] is not set", "VehicleSelect on Job: Actual_Prices[2] is not set",
        "VehicleSelect on Job: Selling_Prices[2] is not set", "VehicleSelect on Job: Offer_Prices[2] is not set",
        "VehicleSelect on Job: totalEarningTxt is not set", "VehicleSelect on Job: leftButton is not set",
        "VehicleSelect on Job: rightButton is not set", "VehicleSelect on Job: playbtn is not set",
        "VehicleSelect on Job: buyBtn is not set", "VehicleSelect on Job: vehicleList is not set",
        // car 3 costs nothing (no price set), so the purchase goes through
        "VehicleSelect on Job: Car3 is not set", "Vehicle3", "VehicleSelect on Job: PlayCam is not set"},
       [](TestWorld& tw) {
         // The single BuyFun call buys car 3, so the 1 stored for car 1 does not come from a
         // purchase.
         EXPECT_EQ(tw.store().get_int("Vehicle1"), 1);
         EXPECT_EQ(tw.store().get_int("Vehicle3"), 1);
       }},
      {"a purchase screen whose price labels stop short of its cars",
       R"({"id": "job", "name": "Job", "components": [{"type": "CarSelection", "vehicleList": ["#c0", "#c1", "#c2"],
           "Car_Prices": ["#p0/Transform"], "Vehicle2Price": 10, "Vehicle3Price": 10}]},
          {"id": "c0", "name": "C0", "active": false}, {"id": "c1", "name": "C1", "active": false},
          {"id": "c2", "name": "C2", "active": false}, {"id": "p0", "name": "P0", "active": false})",
       [](TestWorld& tw) {
         tw.store().set_int("TotalEarning", 100);
         tw.step(1, kStep);
         // From car 0 two presses right lead to car 2, BuyFun takes its price of 10 (100 - 10 =
         // 90) and one press left goes back to car 1. Car_Prices holds entry 0 only, so cars 1 and
         // 2 lack a label, and car 1 is reported once although it is reached twice.
         call(tw, "RightFun");
         call(tw, "RightFun");
         call(tw, "BuyFun");
         call(tw, "LeftFun");
         tw.step(1, kStep);
       },
       {"CarSelection on Job: totalEarningTxt is not set", "CarSelection on Job: Car_Prices[1] is not set",
        "CarSelection on Job: Car_Prices[2] is not set", "CarSelection on Job: buyBtn is not set"},
       [](TestWorld& tw) {
         EXPECT_TRUE(active(tw, "C1"));
         EXPECT_EQ(tw.store().get_int("Vehicle3"), 1) << "the purchase itself goes through";
         EXPECT_EQ(tw.store().get_int("TotalEarning"), 90);
       }},
      {"the arrival zones with no doors, player or panels",
       R"({"id": "job", "name": "Job", "position": [0, 0, 20], "components": [
           {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider"},
           {"type": "gamecontrollertwo", "vehicleList": ["#c0"], "Car_Prices": ["#p0/Transform"], "C2": "#bare"}]},
          {"id": "c0", "name": "C0"}, {"id": "p0", "name": "P0"}, {"id": "bare", "name": "Bare"},
          {"id": "z3", "name": "Zone3", "tag": "Cube3", "position": [0, 0, 0],
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
          {"id": "z2", "name": "Zone2", "tag": "Cube2", "position": [10, 0, 0],
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]})",
       [](TestWorld& tw) {
         tw.step(1, kStep);
         // In this case "Job" itself moves: it starts at z = 20, outside both zones, and is put
         // first into the Cube3 zone, then into the Cube2 zone at x = 10. C2 points to an object
         // without a BoxCollider, so its line names the lacking component as well.
         carry(tw, "Job", Vec3(0, 0, 0));
         carry(tw, "Job", Vec3(10, 0, 0));
         tw.step_seconds(5, kStep);
       },
       {"gamecontrollertwo on Job: totalEarningTxt is not set", "gamecontrollertwo on Job: PricePanel is not set",
        "gamecontrollertwo on Job: C2 (its BoxCollider) is not set", "gamecontrollertwo on Job: D1 is not set",
        "gamecontrollertwo on Job: D2 is not set", "gamecontrollertwo on Job: C1 is not set",
        "gamecontrollertwo on Job: Plyr is not set", "gamecontrollertwo on Job: Cube1 is not set",
        "gamecontrollertwo on Job: RFPSpanel is not set", "gamecontrollertwo on Job: CarSalePanel is not set"},
       [](TestWorld& tw) { EXPECT_EQ(tw.store().get_int("Coins"), 500); }},
      {"a parking spot with nothing to show or play",
       std::string(R"({"id": "job", "name": "Job", "components": [{"type": "BoxCollider", "isTrigger": true},
           {"type": "ParkingDetector"}]},)") + kVisitors,
       [](TestWorld& tw) {
         tw.step(1, kStep);
         carry(tw, "parkcollider", Vec3(0, 0, 0));
         // Six seconds leave room for the spot to complete, which shows as "Job" being switched
         // off.
         tw.step_seconds(6, kStep);
       },
       {"Parkedparkcollider", "ParkingDetector on Job: Foreground is not set",
        "ParkingDetector on Job: Background is not set", "ParkingDetector on Job: audioSource is not set",
        "ParkingDetector on Job: LevelCompletePanel is not set", "ParkingDetector on Job: OutPanel is not set"},
       [](TestWorld& tw) { EXPECT_FALSE(active(tw, "Job")) << "the spot still completes"; }},
      {"a tyre job with no tyres, a mirror without a renderer",
       std::string(R"({"id": "job", "name": "Job", "components": [{"type": "BoxCollider", "isTrigger": true},
           {"type": "TRIGGERTYRE", "carmirior": "#mirror", "TyrePanel": "#panel"}]},
          {"id": "mirror", "name": "Mirror"}, {"id": "panel", "name": "Panel", "active": false},)") + kVisitors,
       [](TestWorld& tw) {
         tw.step(1, kStep);
         carry(tw, "FPS Player", Vec3(0, 0, 0));
         call(tw, "mirrior");
         // The second call meets the same mirror and must not name it again. carmirior itself is
         // set; the line is about the MeshRenderer its object lacks.
         call(tw, "mirrior");
         tw.step_seconds(3.5, kStep);
       },
       {"Carcollisondone", "TRIGGERTYRE on Job: ReplaceTyre is not set", "TRIGGERTYRE on Job: OriginalTyr1 is not set",
        "TRIGGERTYRE on Job: ReplaceTyre1 is not set", "TRIGGERTYRE on Job: ReplaceTyre2 is not set",
        "TRIGGERTYRE on Job: ReplaceTyre3 is not set", "TRIGGERTYRE on Job: ori1 is not set",
        "TRIGGERTYRE on Job: ori2 is not set", "TRIGGERTYRE on Job: ori3 is not set", "TRIGGERTYRE on Job: carmirior (its MeshRenderer) is not set",
        "TRIGGERTYRE on Job: panelSuccess is not set"},
       [](TestWorld& tw) { EXPECT_TRUE(active(tw, "Panel")); }},
      {"the pet zones with nothing set",
       R"({"id": "job", "name": "Job", "position": [0, 0, -20], "components": [
           {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider"}, {"type": "VantuTrigger"}]},
          {"id": "bowl", "name": "Bowl", "tag": "SalePanel",
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]})",
       [](TestWorld& tw) {
         tw.step(1, kStep);
         carry(tw, "Job", Vec3(0, 0, 0));
         // Going out and in again makes a second entry, which must not repeat the lines of the
         // first. The 4 s afterwards outlast the three seconds between a bowl and its success
         // panel.
         carry(tw, "Job", Vec3(0, 0, -20));
         carry(tw, "Job", Vec3(0, 0, 0));
         tw.step_seconds(4, kStep);
       },
       {"VantuTrigger on Job: Dogbowl is not set", "VantuTrigger on Job: handfood is not set",
        "VantuTrigger on Job: SuccessPanel is not set", "VantuTrigger on Job: RfpsCanvas is not set"},
       nullptr},
      {"doors and guides with nothing to open",
       std::string(R"({"id": "job", "name": "Job", "components": [{"type": "BoxCollider", "isTrigger": true},
           {"type": "Doorslider"}, {"type": "DoorTrigger"}, {"type": "guidlenies"}, {"type": "NewTriggerForTyre"}]},)") +
           kVisitors,
       [](TestWorld& tw) {
         tw.step(1, kStep);
         carry(tw, "FPS Player", Vec3(0, 0, 0));
         // The four components share the one trigger on "Job", so a single visitor exercises them
         // all; the second entry must bring no line twice.
         carry(tw, "FPS Player", Vec3(0, 0, -20));
         carry(tw, "FPS Player", Vec3(0, 0, 0));
       },
       {"Doorslider on Job: Door1 is not set", "DoorTrigger on Job: TriggeredDoor is not set",
        "guidlenies on Job: button is not set", "NewTriggerForTyre on Job: NextTyreChange is not set",
        "NewTriggerForTyre on Job: Wheel2 is not set", "door closed", "Doorslider on Job: Door2 is not set",
        "Doorslider on Job: Door3 is not set"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    // A case gives only the content of the objects array. ASSERT_TRUE leaves the whole test, so a
    // scene that fails to load also keeps the later cases from running.
    ASSERT_TRUE(tw.load_scene_text("{\"objects\": [" + c.objects + "]}", "Garage"));
    c.play(tw);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    // A mismatch here does not end the case: check() still runs and tells whether the rest of the
    // job went on.
    EXPECT_EQ(tw.log().text(), expected);
    if (c.check) c.check(tw);
  }
}

}  // namespace
}  // namespace sky::test
