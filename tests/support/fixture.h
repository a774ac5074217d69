#pragma once
// The test fixture: a world with every type registered, a progress store in
// a fresh temporary folder, the log captured, and frames stepped by hand.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/runner.h"
#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky::test {

/// A temporary folder removed when the fixture ends.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

/// The content folder of the source tree.
std::filesystem::path source_content_dir();
/// Drawing tests run twice: on OpenGL 3.3, and with SKY_TEST_GLES set (ctest's "Gles." copies) on OpenGL ES 3.0.
bool drawing_on_gles();
/// Where drawing tests leave their frames: screenshots/, or screenshots/gles/ for the ES copies.
std::filesystem::path screenshot_folder();

/// The lines of a text file (a run's log), without their line ends; empty when unreadable.
std::vector<std::string> read_lines(const std::filesystem::path& file);

/// How many lines of `text` start with `prefix`.
int lines_starting_with(std::string_view text, std::string_view prefix);

/// Options for a headless run of the shipped game on `scene` (empty: the
/// build list's first) with the source tree's content, its data folder and log
/// file in `folder`; the caller adds its script, stop condition and prints.
RunnerOptions headless_run_options(const std::string& scene, const std::filesystem::path& folder);

/// The output block (between ``` fences) that the README shows after the first
/// line holding `command_part`; empty when there is none.
std::vector<std::string> readme_block_after(const std::string& command_part);

class TestWorld {
public:
  struct Options {
    std::filesystem::path content_dir;  ///< default: the source tree's content/
    uint32_t seed = 1;
    bool open_store = true;             ///< a SQLite store in the temp folder
    /// The ads network's frequency cap in seconds. 0: none, so a test of the
    /// game's ad flows sees every ad the network would fill; < 0: the content's default.
    double ad_frequency_cap = 0;
  };
  TestWorld();
  explicit TestWorld(Options options);
  ~TestWorld();

  World& world() { return *world_; }
  KeyValueStore& store() { return store_; }
  LogCapture& log() { return log_; }
  const std::filesystem::path& temp_dir() const { return temp_.path(); }
  std::filesystem::path store_file() const { return temp_.path() / "progress.db"; }

  /// Loads a scene document given as text, as scene `name`; fails the test on a fault.
  bool load_scene_text(const std::string& json, const std::string& name = "Test");
  /// Loads a scene of the build list by name; fails the test on a fault.
  bool load_scene(const std::string& name);

  /// Steps `frames` frames of `dt` real seconds each.
  void step(int frames = 1, float dt = 1.0f / 60);
  /// Steps whole frames of `dt` until `seconds` of real time have passed.
  void step_seconds(double seconds, float dt = 1.0f / 60);

  /// Presses a virtual button in the next frame, after input is polled (as a
  /// device or the runner's script would): down in that frame, up the one after.
  void press(const std::string& button) { pending_presses_.push_back(button); }
  void set_axis(const std::string& axis, float v) { world_->input().set_axis(axis, v); }

  GameObject* find(const std::string& path) { return world_->find_path(path); }
  template <class T> T* component(const std::string& path) {
    GameObject* g = find(path);
    return g ? g->get_component<T>() : nullptr;
  }

private:
  TempDir temp_;
  LogCapture log_;
  KeyValueStore store_;
  std::unique_ptr<World> world_;
  std::vector<std::string> pending_presses_;
};

}  // namespace sky::test
