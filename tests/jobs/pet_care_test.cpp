/*
 * Checks which objects a pet-care job shows and hides as the player enters tagged zones. Each test
 * builds a scene with up to two tagged zones and one object per job field, moves the player into
 * the zones and reads which objects are active. The starting state comes from shown_at_start(),
 * which both the scene and the comparison use, so the two cannot drift apart. Success after a bowl
 * comes with a delay, so the tests that look for it also count simulated time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs_scene.h"

namespace sky::test {
namespace {

// Each entry serves as the component's field name and as the id and name of the object wired to
// it, so it must match the field exactly. The order counts as well: changed() reports in this
// order, and the rows of the zone table below are written to match it.
const char* const kFields[] = {"AdoptPanel",   "RfpsCanvas", "PetfoodPanel", "feedthepets",     "Dogbowl",
                               "Dogbowl1",     "Dogbowl2",   "handfood",     "SuccessPanel",    "DrinkPanel",
                               "D1",           "D2",         "D3",           "handDrink",       "drinkthepet",
                               "ShowerpetsPanel", "Leavethepet", "LeavethePet1", "LeavethePet2"};
// What the player holds or sees when the job starts; everything else is hidden.
bool shown_at_start(const std::string& field) { return field == "RfpsCanvas" || field == "handfood" || field == "handDrink"; }

// The player carrying the job, one object per field (named after it), and
// two zones at x = 5 and x = 10 with the given tags.
std::string pet_scene(const std::string& tag_a, const std::string& tag_b = "Untagged") {
  // Both texts put a comma before each entry, because `fields` continues the component after its
  // "type" and `objects` continues the array after zone b.
  std::string fields, objects;
  for (const char* f : kFields) {
    fields += std::string(", \"") + f + "\": \"#" + f + "\"";
    objects += std::string(",\n{\"id\": \"") + f + "\", \"name\": \"" + f + "\", \"active\": " +
               (shown_at_start(f) ? "true" : "false") + "}";
  }
  return R"({"objects": [
    {"id": "player", "name": "Player", "tag": "Player", "position": [0, 0, -20], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
      {"type": "VantuTrigger")" + fields + R"(}]},
    {"id": "a", "name": "ZoneA", "tag": ")" + tag_a + R"(", "position": [5, 0, 0],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 2]}]},
    {"id": "b", "name": "ZoneB", "tag": ")" + tag_b + R"(", "position": [10, 0, 0],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 2]}]})" +
         objects + "]}";
}

constexpr float kStep = 0.02f;

struct PetRun {
  explicit PetRun(const std::string& tag_a, const std::string& tag_b = "Untagged") {
    tw.load_scene_text(pet_scene(tag_a, tag_b), "Garage");
    tw.step(1, kStep);
  }
  // Sets the position outright, without crossing the ground between. Zone A spans x = 4 to 6 and
  // zone B x = 9 to 11, so walk_to(10) after walk_to(5) leaves the first and enters the second.
  // With z = -20 the player stands outside both.
  void walk_to(float x, float z = 0) {
    tw.find("Player")->transform().set_position(Vec3(x, 0, z));
    tw.step(2, kStep);
  }
  /// The fields whose objects differ from the start of the job.
  std::vector<std::string> changed() {
    std::vector<std::string> out;
    for (const char* f : kFields)
      if (active(tw, f) != shown_at_start(f)) out.push_back(f);
    return out;
  }
  TestWorld tw;
};

TEST(PetCare, EachZoneTagDoesItsRowAndTheBowlsShowSuccessThreeSecondsLater) {
  struct Row {
    const char* tag;
    std::vector<std::string> changed;  // at once, in the table's field order
    bool bowl;
  };
  // The last two rows must change nothing: "showrpos1" differs from the first row's tag only in
  // case, so tags have to match exactly.
  const Row rows[] = {
      {"ShowRPos1", {"AdoptPanel", "RfpsCanvas"}, false},
      {"BarginPanel", {"RfpsCanvas", "PetfoodPanel"}, false},
      {"StartPoss", {"feedthepets"}, false},
      {"SalePanel", {"Dogbowl", "handfood"}, true},
      {"AdPanel", {"Dogbowl1", "handfood"}, true},
      {"VipCarPanel", {"Dogbowl2", "handfood"}, true},
      {"AdsBtn", {"RfpsCanvas", "DrinkPanel"}, false},
      {"UpgradeBtn", {"D1", "handDrink"}, true},
      {"DialogueCube", {"D2", "handDrink"}, true},
      {"DialogueCubeL3", {"D3", "handDrink"}, true},
      {"DialogueCubeL4", {"drinkthepet"}, false},
      {"OrbekCube", {"RfpsCanvas", "ShowerpetsPanel"}, false},
      {"DoorColl", {"Leavethepet"}, false},
      {"EOil", {"LeavethePet1"}, false},
      {"Screw", {"LeavethePet2"}, false},
      {"Player", {}, false},
      {"showrpos1", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    PetRun r(row.tag);
    r.walk_to(5);
    EXPECT_EQ(r.changed(), row.changed);
    // walk_to() has already used 0.04 s, so the panel is looked for at about 2.94 s and again at
    // about 3.14 s, on either side of the three-second delay.
    r.tw.step_seconds(2.9, kStep);
    EXPECT_FALSE(active(r.tw, "SuccessPanel"));
    r.tw.step_seconds(0.2, kStep);
    EXPECT_EQ(active(r.tw, "SuccessPanel"), row.bowl);
    if (row.bowl) {
      // The bowl rows do not list RfpsCanvas among the immediate changes, so it is the success
      // step that hides it.
      EXPECT_FALSE(active(r.tw, "RfpsCanvas")) << "success leaves the controls hidden";
    }
  }
}

TEST(PetCare, TwoBowlsWithinThreeSecondsShowTheSuccessPanelTwice) {
  PetRun r("SalePanel", "UpgradeBtn");
  r.walk_to(5);
  r.tw.step_seconds(1, kStep);
  r.walk_to(10);
  // The first bowl is reached at the start and the second a little over 1 s later. This wait ends
  // at about 3.08 s, after the first success but before the second, which is due at about 4.1 s.
  r.tw.step_seconds(2.0, kStep);
  ASSERT_TRUE(active(r.tw, "SuccessPanel"));
  // Both objects are put back by hand; otherwise the second success would change nothing that the
  // checks could see.
  set_active(r.tw, "SuccessPanel", false);
  set_active(r.tw, "RfpsCanvas", true);
  r.tw.step_seconds(1.1, kStep);
  EXPECT_TRUE(active(r.tw, "SuccessPanel")) << "the second bowl's own Completed";
  EXPECT_FALSE(active(r.tw, "RfpsCanvas"));
  r.tw.step_seconds(5, kStep);
  EXPECT_FALSE(active(r.tw, "RfpsCanvas")) << "nothing in the job gives the controls back";
}

TEST(PetCare, AZonesPanelClosesTheOneLeftOpenByTheZoneBefore) {
  struct Case {
    const char* first;
    const char* second;
    const char* closed;  // the first zone's panel
    const char* open;    // the second zone's
  };
  const Case cases[] = {
      {"ShowRPos1", "BarginPanel", "AdoptPanel", "PetfoodPanel"},
      {"BarginPanel", "ShowRPos1", "PetfoodPanel", "AdoptPanel"},
      {"AdsBtn", "OrbekCube", "DrinkPanel", "ShowerpetsPanel"},
      {"OrbekCube", "BarginPanel", "ShowerpetsPanel", "PetfoodPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    PetRun r(c.first, c.second);
    r.walk_to(5);
    ASSERT_TRUE(active(r.tw, c.closed));
    r.walk_to(10);  // walked on, the first question unanswered
    EXPECT_FALSE(active(r.tw, c.closed));
    EXPECT_TRUE(active(r.tw, c.open));
    EXPECT_FALSE(active(r.tw, "RfpsCanvas"));
  }
  // A prompt in the HUD is no panel: the open question stays.
  PetRun r("ShowRPos1", "StartPoss");
  r.walk_to(5);
  r.walk_to(10);
  EXPECT_TRUE(active(r.tw, "AdoptPanel"));
  EXPECT_TRUE(active(r.tw, "feedthepets"));
}

TEST(PetCare, APromptClosesOnceItsStepIsDone) {
  struct Case {
    const char* first;
    const char* second;
    const char* closed;  // the first zone's prompt, done or replaced by the second zone
    const char* shown;   // what the second zone shows
  };
  // The last three rows form a ring: each of the three leave prompts is replaced by the next, and
  // the third by the first.
  const Case cases[] = {
      {"StartPoss", "AdPanel", "feedthepets", "Dogbowl1"},
      {"DialogueCubeL4", "DialogueCube", "drinkthepet", "D2"},
      {"DoorColl", "EOil", "Leavethepet", "LeavethePet1"},
      {"EOil", "Screw", "LeavethePet1", "LeavethePet2"},
      {"Screw", "DoorColl", "LeavethePet2", "Leavethepet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    PetRun r(c.first, c.second);
    r.walk_to(5);
    ASSERT_TRUE(active(r.tw, c.closed));
    // Only 0.04 s pass here, so the prompt must close on entering the zone and not with the
    // success panel three seconds later.
    r.walk_to(10);
    EXPECT_FALSE(active(r.tw, c.closed)) << "the prompt stayed up after its step";
    EXPECT_TRUE(active(r.tw, c.shown));
  }
  // A water bowl is not the food the feeding prompt asks for.
  PetRun r("StartPoss", "UpgradeBtn");
  r.walk_to(5);
  r.walk_to(10);
  EXPECT_TRUE(active(r.tw, "feedthepets"));
}

TEST(PetCare, EveryEntryRepeatsItsRow) {
  PetRun r("ShowRPos1");
  r.walk_to(5);
  set_active(r.tw, "AdoptPanel", false);
  set_active(r.tw, "RfpsCanvas", true);
  // The player has to leave first, since the row runs on entering a zone. Panel and controls were
  // reset by hand just before, so a change seen after the return can only come from the second
  // entry.
  r.walk_to(5, -20);
  EXPECT_FALSE(active(r.tw, "AdoptPanel")) << "leaving does nothing";
  r.walk_to(5);
  EXPECT_TRUE(active(r.tw, "AdoptPanel"));
  EXPECT_FALSE(active(r.tw, "RfpsCanvas"));
}

}  // namespace
}  // namespace sky::test
