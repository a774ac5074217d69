// The README's ads demo, replayed through the runner the game ships with:
// its printed output must be the block the README shows under it (trace
// lines name content files relative to the content folder, so the block
// holds no machine path).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(AdsDemoRun, TheReadmeRunPrintsWhatTheReadmeShows) {
  const auto readme = lines_of(source_content_dir().parent_path() / "README.md");
  size_t i = 0;
  while (i < readme.size() && readme[i].find("--script content/scripts/ads_demo.json") == std::string::npos) ++i;
  while (i < readme.size() && readme[i] != "```") ++i;
  std::vector<std::string> expected;
  for (++i; i < readme.size() && readme[i] != "```"; ++i) expected.push_back(readme[i]);
  ASSERT_GT(expected.size(), 10u) << "the README shows no output for the ads demo";
  for (const std::string& line : expected) EXPECT_EQ(line.find("/content/"), std::string::npos) << line;

  TempDir dir;
  RunnerOptions o;
  o.headless = true;
  o.content_dir = source_content_dir();
  o.scene = "AdsDemo";
  o.data_dir = dir.path() / "data";
  o.seconds = 23;
  o.script = source_content_dir() / "scripts" / "ads_demo.json";
  o.traces = {"services"};
  o.log_file = dir.path() / "run.log";
  o.print_store = true;
  o.log_times = true;
  ASSERT_EQ(run_skyrope(o), 0);
  EXPECT_EQ(lines_of(o.log_file), expected)
      << "the README's ads demo output is stale: run its command there and paste what it prints";
}

}  // namespace
}  // namespace sky::test
