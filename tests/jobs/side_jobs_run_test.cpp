// The README's side-job runs, played through the runner the game ships with:
// each run's printed output must be the block the README shows under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

/// The output block the README gives under the command that runs `script`.
std::vector<std::string> readme_output(const std::string& script) {
  return readme_block_after("--script content/scripts/" + script);
}

TEST(SideJobsRun, EachReadmeRunPrintsWhatTheReadmeShows) {
  struct Run {
    const char* scene;
    const char* script;
    double seconds;
  };
  for (const Run& r : {Run{"Showroom", "showroom_demo.json", 40}, Run{"Garage", "garage_demo.json", 30},
                       Run{"Missions", "missions_demo.json", 5}}) {
    SCOPED_TRACE(r.script);
    const auto expected = readme_output(r.script);
    ASSERT_GT(expected.size(), 3u) << "the README shows no output for " << r.script;
    TempDir dir;
    RunnerOptions o = headless_run_options(r.scene, dir.path());
    o.seconds = r.seconds;
    o.script = source_content_dir() / "scripts" / r.script;
    o.print_store = true;
    o.log_times = true;
    ASSERT_EQ(run_skyrope(o), 0);
    EXPECT_EQ(read_lines(o.log_file), expected)
        << "the README's \"Side jobs\" output for " << r.script
        << " is stale: run its command there and paste what it prints (player tuning moves these times)";
  }
}

}  // namespace
}  // namespace sky::test
