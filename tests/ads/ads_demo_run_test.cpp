// The README's ads demo, replayed through the runner the game ships with:
// its printed output must be the block the README shows under it (trace
// lines name content files relative to the content folder, so the block
// holds no machine path).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

TEST(AdsDemoRun, TheReadmeRunPrintsWhatTheReadmeShows) {
  const std::vector<std::string> expected = readme_block_after("--script content/scripts/ads_demo.json");
  ASSERT_GT(expected.size(), 10u) << "the README shows no output for the ads demo";
  for (const std::string& line : expected) EXPECT_EQ(line.find("/content/"), std::string::npos) << line;

  TempDir dir;
  RunnerOptions o = headless_run_options("AdsDemo", dir.path());
  o.seconds = 23;
  o.script = source_content_dir() / "scripts" / "ads_demo.json";
  o.traces = {"services"};
  o.print_store = true;
  o.log_times = true;
  ASSERT_EQ(run_skyrope(o), 0);
  EXPECT_EQ(read_lines(o.log_file), expected)
      << "the README's ads demo output is stale: run its command there and paste what it prints";
}

}  // namespace
}  // namespace sky::test
