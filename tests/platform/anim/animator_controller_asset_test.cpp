/*
 * Follows a controller from JSON text to running states. Malformed documents go straight to
 * parse_animator_controller and must come back as a false load with a fixed error, while the cache
 * reads real files from a temporary folder with its log captured. The last two tests take the
 * shared "character" controller: one looks up its names and kinds, the other steps an
 * AnimatorRuntime over it, where each check depends on the time and parameters left by the steps
 * before.
 */
#include "platform/anim/animator_controller_asset.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "animator_test_support.h"
#include "platform/anim/animator_runtime.h"
#include "platform/base/log.h"

namespace sky {
namespace {

// A valid one-layer document with one spot to break.
std::string document(const std::string& parameters, const std::string& states, const std::string& transitions) {
  // Each argument is pasted in after an existing element, so a non-empty one must start with a
  // comma or the JSON breaks. The built-in parameter and transition take index 0, which is why an
  // added one is reported as "parameter 1" or "transition 1".
  return R"({ "parameters": [ { "name": "Go", "kind": "bool" })" + parameters + R"( ],
    "layers": [ { "name": "Base", "default_state": "A",
      "states": [ { "name": "A", "length": 1 }, { "name": "B", "length": 1 } )" + states + R"( ],
      "transitions": [ { "from": "A", "to": "B", "conditions": [ { "parameter": "Go", "op": "if" } ] } )" +
         transitions + R"( ] } ] })";
}

TEST(AnimatorControllerAsset, MalformedDocumentsGiveOneClearMessage) {
  struct Case {
    const char* label;
    std::string text;
    std::string message;  // the whole error, file name first
  } cases[] = {
      {"valid baseline", document("", "", ""), ""},
      {"bad JSON", R"({ "layers": [ )", "bad.json: bad JSON at byte 15: [json.exception.parse_error.101]"},
      {"unknown parameter kind", document(R"(, { "name": "Blend", "kind": "vector" })", "", ""),
       R"(bad.json: parameter 1 "Blend": unknown parameter kind "vector" (float, bool, int or trigger))"},
      {"transition to unknown state", document("", "", R"(, { "from": "B", "to": "C", "exit_time": 1 })"),
       R"(bad.json: layer "Base", transition 1 (B -> C): unknown state "C")"},
      {"transition from unknown state", document("", "", R"(, { "from": "Z", "to": "A", "exit_time": 1 })"),
       R"(bad.json: layer "Base", transition 1 (Z -> A): unknown state "Z")"},
      {"condition on unknown parameter",
       document("", "", R"(, { "from": "B", "to": "A", "conditions": [ { "parameter": "Stop", "op": "if" } ] })"),
       R"(bad.json: layer "Base", transition 1 (B -> A), condition 0: unknown parameter "Stop")"},
      {"op that does not fit the kind",
       document("", "", R"(, { "from": "B", "to": "A", "conditions": [ { "parameter": "Go", "op": "greater", "value": 1 } ] })"),
       R"(bad.json: layer "Base", transition 1 (B -> A), condition 0: op "greater" does not apply to bool parameter "Go")"},
      {"missing clip length", document("", R"(, { "name": "C", "loop": true })", ""),
       R"(bad.json: layer "Base", state "C": missing field "length")"},
      {"misspelt field", document("", R"(, { "name": "C", "lenght": 1 })", ""),
       R"(bad.json: layer "Base", state "C": unknown field "lenght")"},
      {"state name twice", document("", R"(, { "name": "A", "length": 1 })", ""),
       R"(bad.json: layer "Base", state "A": defined twice)"},
      {"scale by unknown parameter",
       document("", R"(, { "name": "C", "length": 1, "root_motion": { "velocity": [0, 0, 1], "scale_by": "Fwd" } })", ""),
       R"(bad.json: layer "Base", state "C", root_motion: unknown parameter "Fwd")"},
      {"transition that would always fire", document("", "", R"(, { "from": "B", "to": "A" })"),
       R"(bad.json: layer "Base", transition 1 (B -> A): needs conditions or an exit_time, or it would fire every frame)"},
      {"no layers", R"({ "parameters": [] })", R"(bad.json: missing field "layers")"},
      {"not an object", R"([1, 2])", "bad.json: expected an object"},
      {"wrong value type", R"({ "layers": [ { "name": "L", "default_state": "A", "states": [ { "name": "A", "length": "long" } ] } ] })",
       R"(bad.json: layer "L", state "A": field "length" must be a number)"},
  };
  for (const auto& c : cases) {
    AnimatorControllerLoad load = parse_animator_controller(c.text, "bad.json");
    // An empty message marks the case that must load. It shows that document() itself is valid, so
    // an error in a row built from it comes from the piece that row adds.
    if (c.message.empty()) {
      EXPECT_TRUE(load) << c.label << ": " << load.error;
      continue;
    }
    EXPECT_FALSE(load) << c.label;
    EXPECT_EQ(load.error.find('\n'), std::string::npos) << c.label;
    // string_view compares the text, where == on two char pointers would compare addresses. rfind
    // with position 0 returns 0 only when the error begins with the message. The input has 14
    // characters, so byte 15 is just past its end.
    if (std::string_view(c.label) == "bad JSON")
      EXPECT_EQ(load.error.rfind(c.message, 0), 0u) << load.error;  // the library's message follows
    else
      EXPECT_EQ(load.error, c.message) << c.label;
  }
}

TEST(AnimatorControllerAsset, FilesAreParsedOncePerNameAndFailuresLoggedOnce) {
  const auto dir = std::filesystem::temp_directory_path() / "sky_anim_cache_test";
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the cache reads it.
  std::ofstream(dir / "hero.json") << test::kTestController;
  std::ofstream(dir / "broken.json") << "{ nope";

  LogCapture log;
  AnimatorControllerCache cache(dir);
  AnimatorControllerLoad first = cache.get("hero");
  ASSERT_TRUE(first) << first.error;
  EXPECT_EQ(first.asset->name, "hero");
  std::ofstream(dir / "hero.json") << "changed on disk";  // not read again
  // The new content is not JSON, so a second read could not give a valid asset. Equal pointers
  // show that the object from the first call is handed out again.
  EXPECT_EQ(cache.get("hero").asset, first.asset);

  EXPECT_FALSE(cache.get("broken"));
  // The second call must fail too, yet add no log line, so a failure has to be remembered just as
  // a success is.
  EXPECT_FALSE(cache.get("broken"));
  AnimatorControllerLoad missing = cache.get("ghost");
  EXPECT_NE(missing.error.find("ghost.json: cannot read"), std::string::npos) << missing.error;
  // Finding the first and last occurrence at one position rules out a second line. Both searches
  // also agree when the text is absent, so the next check is needed to prove it was logged.
  EXPECT_EQ(log.text().find("broken.json: bad JSON"), log.text().rfind("broken.json: bad JSON"));  // one line
  EXPECT_NE(log.text().find("broken.json: bad JSON"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(CharacterController, ShippedControllerLoadsWithTheNamesTheGameUses) {
  AnimatorControllerLoad load = animator_controllers().get("character");
  ASSERT_TRUE(load) << load.error;
  const AnimatorControllerAsset& c = *load.asset;
  const std::pair<const char*, AnimatorParameterKind> parameters[] = {
      {"Forward", AnimatorParameterKind::Float}, {"Turn", AnimatorParameterKind::Float},
      {"Crouch", AnimatorParameterKind::Bool},   {"OnGround", AnimatorParameterKind::Bool},
      {"Jump", AnimatorParameterKind::Float},    {"JumpLeg", AnimatorParameterKind::Float},
      {"Engaged", AnimatorParameterKind::Bool},  {"HitNumber", AnimatorParameterKind::Int},
      {"Die", AnimatorParameterKind::Trigger}};
  for (const auto& [name, kind] : parameters) {
    // A name that is not found gives a negative number, and the assert stops the test before that
    // is used as an index.
    int p = c.find_parameter(name);
    ASSERT_GE(p, 0) << name;
    EXPECT_EQ(c.parameters[p].kind, kind) << name;
  }
  // The fixed layer indices below are valid only after this check.
  ASSERT_EQ(c.layers.size(), 3u);
  EXPECT_EQ(c.layers[0].states[c.layers[0].default_state].name, "Grounded");
  EXPECT_EQ(c.layers[1].states[c.layers[1].default_state].name, "None");
  EXPECT_EQ(c.layers[2].states[c.layers[2].default_state].name, "None");
  for (const char* s : {"Grounded", "Airborne", "Crouching", "Die"}) EXPECT_GE(c.layers[0].find_state(s), 0) << s;
  for (const char* s : {"None", "Grab", "Crawl", "Swing Roll And Jump", "Punch1", "Punch2", "Kick", "EnergyBall",
                        "ElectricShock"})
    EXPECT_GE(c.layers[1].find_state(s), 0) << s;
  // Reactions have a layer of their own, so a blow never replaces an attack's state.
  for (const char* s : {"None", "HitHead", "HitBody", "HitKnock"}) EXPECT_GE(c.layers[2].find_state(s), 0) << s;
}

TEST(CharacterController, LocomotionAirborneAttacksAndDeath) {
  AnimatorRuntime a(animator_controllers().get("character").asset);
  ASSERT_EQ(a.layer_count(), 3);

  a.set_float("Forward", 1.0f);
  EXPECT_NEAR(test::run(a, 1.0f).delta_position.z, 4.0f, 1e-2f);  // a run at full stick

  a.set_bool("OnGround", false);
  test::run(a, 0.2f);
  EXPECT_TRUE(a.current_state(0).is_name("Airborne"));
  a.set_bool("OnGround", true);
  test::run(a, 0.2f);
  EXPECT_TRUE(a.current_state(0).is_name("Grounded"));

  // An attack: the source stays current during the fade, then the swing passes 0.74 and ends.
  a.cross_fade("Punch1", 0.1f, 1);
  // The fade lasts 0.1 s: at 0.05 s it is halfway and "None" is still current, at 0.15 s in all
  // the punch has taken over.
  test::run(a, 0.05f);
  EXPECT_TRUE(a.current_state(1).is_name("None"));
  test::run(a, 0.1f);
  EXPECT_TRUE(a.current_state(1).is_name("Punch1"));
  test::run(a, 0.45f);
  EXPECT_TRUE(a.current_state(1).is_name("Punch1"));
  // "Punch1" is still current here, 0.6 s after it was asked for, although 0.74 has passed. The
  // further 0.3 s gives the way back to "None" time to finish.
  EXPECT_GT(a.current_state(1).normalized_time, 0.74f);
  test::run(a, 0.3f);
  EXPECT_TRUE(a.current_state(1).is_name("None"));  // back to the empty action

  a.cross_fade("HitKnock", 0.1f, 2);
  test::run(a, 0.2f);
  a.set_trigger("Die");
  test::run(a, 0.5f);
  EXPECT_TRUE(a.current_state(0).is_name("Die"));
  EXPECT_TRUE(a.current_state(2).is_name("None"));  // death cuts the reaction short
  // The transition that a trigger fires also clears it, so it must read false once "Die" has been
  // entered.
  EXPECT_FALSE(a.get_trigger("Die"));
}

}  // namespace
}  // namespace sky
