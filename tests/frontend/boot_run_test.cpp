// The README's boot run, replayed through the runner the game ships with:
// splash, loading bar, menu, skin shop, level selection, level 0, and back
// to the menu through the success panel. The expected lines are the README's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Splits a stream into lines without their newlines. A newline at the very end adds no empty line,
// so a log file and a README block compare equal whether or not they end in one.
std::vector<std::string> lines_of(std::istream& in) {
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/// The output block of the README section `heading`: the first ``` block after it.
std::vector<std::string> readme_block(const std::string& heading) {
  std::ifstream in(source_content_dir().parent_path() / "README.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // The newlines on both sides make the heading match as a whole line, not as part of a longer one
  // or of running text.
  const size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return {};
  const size_t open = text.find("\n```\n", at);
  // 5 is the length of the fence with its two newlines, so the search starts at the block's first
  // character. If no opening fence was found, the sum wraps round to a small index; the result is
  // then discarded by the check below.
  const size_t close = text.find("\n```\n", open + 5);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::istringstream block(text.substr(open + 5, close - open - 5));
  return lines_of(block);
}

TEST(BootRun, AHeadlessRunWithoutASceneBootsToTheMenuPlaysLevelZeroAndComesBack) {
  const auto expected = readme_block("## Boot, menu and back");
  ASSERT_FALSE(expected.empty()) << "the README section and its output block";
  TempDir dir;
  // The empty scene name leaves the choice to the runner, which is what makes this the full boot
  // and not a start at the menu.
  RunnerOptions o = headless_run_options("", dir.path());
  o.script = source_content_dir() / "scripts" / "boot_demo.json";
  // Both options add to the log, so they have to match the settings behind the README's output or
  // the comparison fails.
  o.log_times = true;
  o.print_store = true;
  ASSERT_EQ(run_skyrope(o), 0);
  std::ifstream log(o.log_file);
  EXPECT_EQ(lines_of(log), expected);
}

TEST(BootRun, AMenuStartedDirectlyRunsWithoutAnAdService) {
  TempDir dir;
  const auto script = dir.path() / "menu.json";
  std::ofstream(script) << R"([
    {"at": 0.5, "scene": true},
    {"at": 0.5, "print": "GoogleAds"},
    {"at": 1, "click": "Menu/MainPanel/Play"},
    {"at": 1.5, "click": "ShopCanvas/Select"},
    {"at": 2, "click": "LevelCanvas/LevelSelection/Grid/Level1"},
    {"at": 3, "scene": true},
    {"at": 3, "quit": true}])";
  RunnerOptions o = headless_run_options("Main Menu", dir.path());
  o.script = script;
  ASSERT_EQ(run_skyrope(o), 0);
  std::ifstream log(o.log_file);
  const auto lines = lines_of(log);
  // GoogleAds is reported missing because this run skips the boot scene. The lines must also come
  // in this order.
  const std::vector<std::string> want = {"@scene Main Menu 3", "@missing GoogleAds", "@scene GamePlay 2 2"};
  std::vector<std::string> seen;
  for (const auto& l : lines)
    if (l.rfind("@scene", 0) == 0 || l.rfind("@missing", 0) == 0 || l.rfind("@click", 0) == 0) seen.push_back(l);
  // The filter lets "@click" lines through although none is wanted, so any such line in the log
  // fails the test.
  EXPECT_EQ(seen, want);
}

TEST(BootRun, ALinkPressPrintsTheConfiguredAddress) {
  TempDir dir;
  const auto script = dir.path() / "links.json";
  // The order matters: Exit has to open its panel before Yes can be clicked. The entry at 5 s is a
  // tripwire that logs a "@scene" line only if the run is still alive by then.
  std::ofstream(script) << R"([{"at": 0.5, "click": "Menu/MainPanel/Rate"}, {"at": 0.5, "click": "Menu/MainPanel/Privacy"},
    {"at": 0.6, "click": "Menu/MainPanel/Exit"}, {"at": 0.7, "click": "Menu/ExitPanel/Yes"}, {"at": 5, "scene": true}])";
  RunnerOptions o = headless_run_options("Main Menu", dir.path());
  o.script = script;
  ASSERT_EQ(run_skyrope(o), 0);
  std::ifstream log(o.log_file);
  std::vector<std::string> browser;
  bool ended_early = true;
  for (const auto& l : lines_of(log)) {
    if (l.rfind("@browser", 0) == 0) browser.push_back(l);
    if (l.rfind("@scene", 0) == 0) ended_early = false;
  }
  // Compares the whole list, so an extra, repeated or swapped address fails as well as a wrong
  // one.
  EXPECT_EQ(browser, (std::vector<std::string>{"@browser https://store.skyrope.example/apps/skyrope?hl=en&gl=US",
                                               "@browser https://skyrope.example/privacy"}));
  EXPECT_TRUE(ended_early) << "the exit panel's Yes quits the run";
}

}  // namespace
}  // namespace sky::test
