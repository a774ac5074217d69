// The Rooftops scene played by its demo script: what the README shows, and
// where the hero, the thug and the rope really went.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/script.h"
#include "mission/map_item.h"
#include "platform/engine/world.h"
#include "platform/kit/roaming_character.h"
#include "platform/physics/rigidbody.h"
#include "player/actions.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Runs the rooftop demo script in two ways. One test plays it through the application's runner and
// compares the filtered log with the output block in the README; the others replay it in a
// TestWorld and check where things are at given moments. In the replay a frame hook feeds the
// script from the world's real time, so the checks depend on the script's timing and have to be
// made in rising order of time.
const std::filesystem::path kScript = source_content_dir() / "scripts" / "rooftops_demo.json";

std::vector<std::string> lines_of(std::istream& in) {
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The output block of the README's "Rope actions demo" section.
std::vector<std::string> readme_output() {
  std::ifstream readme(source_content_dir().parent_path() / "README.md");
  std::vector<std::string> all = lines_of(readme);
  std::vector<std::string> block;
  bool in_section = false, in_block = false;
  for (const std::string& line : all) {
    // Only second-level headings switch the section; a deeper one such as "### " does not match
    // the prefix and stays inside it.
    if (line.rfind("## ", 0) == 0) in_section = line == "## Rope actions demo";
    if (!in_section) continue;
    if (line == "```") {
      // The second bare fence ends the search, so only the first block of the section is taken.
      // Without the section the result is empty, which the caller rejects.
      if (in_block) break;
      in_block = true;
      continue;
    }
    if (in_block) block.push_back(line);
  }
  return block;
}

TEST(RooftopsRun, PrintsWhatTheReadmeShows) {
  const std::vector<std::string> expected = readme_output();
  ASSERT_FALSE(expected.empty()) << "the README has the demo's output block";

  TempDir dir;
  RunnerOptions o = headless_run_options("Rooftops", dir.path());
  o.seconds = 20;
  o.script = kScript;
  ASSERT_EQ(run_skyrope(o), 0);

  // As the README's command filters it: no per-frame web-line lines, repeats folded.
  std::ifstream log(o.log_file);
  std::vector<std::string> shown;
  for (const std::string& line : lines_of(log)) {
    // Skipped before the repeat check, so equal lines with only these between them fold too: A,
    // "Update: ", A becomes one A.
    if (line == "Update: " || line == "Updating Rope") continue;
    if (shown.empty() || shown.back() != line) shown.push_back(line);
  }
  EXPECT_EQ(shown, expected);
}

class Rooftops : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tw.load_scene("Rooftops"));
    std::string error;
    ASSERT_TRUE(script.load(kScript, &error)) << error;
    // The hook runs inside every step, after input, and hands the script the current time so that
    // its due commands run.
    tw.world().add_frame_hook(FramePhase::AfterInput,
                              [this] { script.run_due(tw.world(), tw.world().clock().real_time()); });
  }
  /// Plays the script up to `seconds` of real time.
  void until(double seconds) {
    while (tw.world().clock().real_time() + 1e-6 < seconds && !script.quit_requested()) tw.step(1, 1.0f / 60);
  }
  Vec3 at(const std::string& path) { return tw.find(path)->transform().position(); }

  TestWorld tw;
  Script script;
};

TEST_F(Rooftops, TheHeroClimbsOntoTheRoofPullsTheThugDownAndSwingsOffToTheStreet) {
  until(7.5);
  EXPECT_NEAR(at("Player").y, 2.5f, 0.05f) << "crawled over the annex's edge onto its roof";
  // The body's up axis matches the world's, so the hero is upright again after the climb.
  EXPECT_NEAR(glm::dot(tw.find("Player")->transform().up(), Vec3(0, 1, 0)), 1, 1e-3);
  until(9.0);
  EXPECT_NEAR(at("Player").y, 2.5f, 0.1f) << "dropped onto the roof, standing";
  // The body must be back under physics by now, no longer moved as a kinematic one.
  EXPECT_FALSE(tw.component<Rigidbody>("Player")->isKinematic);

  until(12.4);
  auto* thug = tw.component<RoamingCharacter>("Thug");
  ASSERT_TRUE(thug->IsRagdoll()) << "pulled up to the roof's edge and let go";

  // The swing carries the hero off the roof and out over the street.
  float lowest = 10, nearest_street = 10;
  // Steps by hand instead of calling until, because the lowest and farthest points of the swing
  // have to be caught frame by frame.
  while (tw.world().clock().real_time() < 13.8) {
    tw.step(1, 1.0f / 60);
    lowest = std::min(lowest, at("Player").y);
    nearest_street = std::min(nearest_street, at("Player").z);
  }
  EXPECT_LT(lowest, 2.2f) << "below the roof";
  EXPECT_GT(lowest, 0.5f) << "held by the rope, not fallen";
  EXPECT_LT(nearest_street, 3.0f) << "out past the roof's edge (z = 6)";
  until(15.4);
  // By this time the rope object must be gone from the scene, not merely let go.
  EXPECT_EQ(tw.find("Rope"), nullptr);
  EXPECT_NEAR(at("Player").y, 0, 0.1f) << "landed on the street";
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_night");
  EXPECT_LT(thug->parts().front()->position().y, 0.6f) << "the pulled thug lies on the street";
  EXPECT_NEAR(at("Thug").x, thug->parts().front()->position().x, 1e-3) << "its object stays with its body";
}

TEST_F(Rooftops, MapMarkersFollowTheHeroAndTheThugAboveThePlane) {
  // Late enough that the hero has swung away and the thug has been pulled down, so the markers
  // must have followed real movement.
  until(15.4);
  for (const char* who : {"Player", "Thug"}) {
    SCOPED_TRACE(who);
    GameObject* icon = tw.component<MapItem>(who)->icon();
    ASSERT_NE(icon, nullptr);
    const Vec3 p = icon->transform().position();
    EXPECT_NEAR(p.x, at(who).x, 0.05f);
    EXPECT_NEAR(p.z, at(who).z, 0.05f);
    // The marker's height comes from the map plane and not from the character, so climbing or
    // falling does not move it up or down.
    EXPECT_NEAR(p.y, at("MinimapPlane").y + MapItem::kIconHeight, 1e-3);
  }
}

}  // namespace
}  // namespace sky::test
