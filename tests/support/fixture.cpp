/*
 * Gives tests a disposable world to run in, plus helpers for reading logs, the README and run
 * options. Constructing a TestWorld registers the types, opens the store in its own temporary
 * folder and hands that store to the new world. Scenes are then loaded from text or by name, and
 * time passes only when a test steps frames. Load faults become non-fatal test failures, so a
 * caller that depends on the scene should check the returned bool.
 */
#include "support/fixture.h"

#include "platform/phone/services_system.h"
#include "source_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <cmath>
#include <unistd.h>

#include "app/register_types.h"

namespace sky::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at once, and the counter separates folders
  // within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("skyrope-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A process id can be reused, so a leftover folder of the same name is cleared first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::filesystem::path source_content_dir() { return SKY_SOURCE_CONTENT_DIR; }

bool drawing_on_gles() { return std::getenv("SKY_TEST_GLES") != nullptr; }

std::filesystem::path screenshot_folder() {
  std::filesystem::path folder = drawing_on_gles() ? "screenshots/gles" : "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

int lines_starting_with(std::string_view text, std::string_view prefix) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without a newline still counts: for "a\nb" the second pass sets end to 3, and at
    // becomes 4, ending the loop.
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(at, end - at).substr(0, prefix.size()) == prefix) ++n;
    at = end + 1;
  }
  return n;
}

RunnerOptions headless_run_options(const std::string& scene, const std::filesystem::path& folder) {
  RunnerOptions o;
  o.headless = true;
  o.content_dir = source_content_dir();
  o.scene = scene;
  o.data_dir = folder / "data";
  o.log_file = folder / "run.log";
  return o;
}

std::vector<std::string> readme_block_after(const std::string& command_part) {
  const auto readme = read_lines(source_content_dir().parent_path() / "README.md");
  size_t i = 0;
  while (i < readme.size() && readme[i].find(command_part) == std::string::npos) ++i;
  while (i < readme.size() && readme[i] != "```") ++i;
  std::vector<std::string> block;
  // The first ++i steps past the opening fence; if none was found, i is already at the end and the
  // block stays empty.
  for (++i; i < readme.size() && readme[i] != "```"; ++i) block.push_back(readme[i]);
  return block;
}

TestWorld::TestWorld() : TestWorld(Options{}) {}

TestWorld::TestWorld(Options options) {
  register_all_types();
  if (options.content_dir.empty()) options.content_dir = source_content_dir();
  if (options.open_store) store_.open(store_file());
  WorldOptions wo;
  wo.content_dir = options.content_dir;
  wo.store = &store_;
  wo.seed = options.seed;
  world_ = std::make_unique<World>(wo);
  if (options.ad_frequency_cap >= 0)
    world_->system<ServicesSystem>().set_settings_at_start(
        {{"remote_config", {{"defaults", {{PhoneServices::kFrequencyCapKey, std::to_string(options.ad_frequency_cap)}}}}}});
  world_->add_frame_hook(FramePhase::AfterInput, [this] {
    for (auto& b : pending_presses_) world_->input().press(b);
    pending_presses_.clear();
  });
  std::string error;
  const auto build = options.content_dir / "build.json";
  if (std::filesystem::exists(build) && !world_->scenes().load_build_list(build, &error)) ADD_FAILURE() << error;
}

TestWorld::~TestWorld() {
  // The world holds a pointer to store_, so it must go before the store closes.
  world_.reset();
  store_.close();
}

bool TestWorld::load_scene_text(const std::string& json, const std::string& name) {
  std::string error;
  if (world_->scenes().build_index_of(name) < 0) {
    auto list = world_->scenes().build_list();
    list.push_back(name);
    world_->scenes().set_build_list(list);
  }
  const bool ok = world_->scenes().load_text_now(json, name, &error);
  if (!ok) ADD_FAILURE() << error;
  return ok;
}

bool TestWorld::load_scene(const std::string& name) {
  std::string error;
  const bool ok = world_->scenes().load_now(name, &error);
  if (!ok) ADD_FAILURE() << error;
  return ok;
}

void TestWorld::step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) world_->step_frame(dt);
}

void TestWorld::step_seconds(double seconds, float dt) {
  // The small subtraction absorbs float rounding: 0.3 s at 1/50 divides to about 15.0000003, which
  // would otherwise round up to 16 frames.
  const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-6));
  step(frames, dt);
}

}  // namespace sky::test
