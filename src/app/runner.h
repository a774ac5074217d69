#pragma once
// The skyrope runner: command line, start-up, the frame loop (window or
// headless), the automation script, and the exit report.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct RunnerOptions {
  bool headless = false;
  std::filesystem::path content_dir;  ///< empty: found next to the binary or in the source tree
  std::string scene;                  ///< name or build index; empty: build index 0
  std::filesystem::path data_dir;     ///< empty: $XDG_DATA_HOME/skyrope or ~/.local/share/skyrope
  float dt = 1.0f / 60;
  bool dt_given = false;              ///< --dt was passed: a window run also steps by it
  int window_width = 1280;            ///< --window WxH
  int window_height = 720;
  bool fullscreen = false;
  bool gles = false;                  ///< --gles: an OpenGL ES 3.0 context, as a phone or a browser gives
  std::filesystem::path screenshot;   ///< PNG of the last frame (window runs)
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  std::filesystem::path script;
  std::filesystem::path store_seed;
  bool print_store = false;
  std::filesystem::path log_file;
  bool log_times = false;
  uint32_t seed = 1;
  std::vector<std::string> traces;  ///< e.g. "services"
  bool bot = false;                 ///< the automated player plays
  int bot_levels = 0;               ///< the bot ends the run after winning this many levels; 0: no limit
};

/// Parses the command line. Returns false with one message in `error`.
bool parse_runner_options(const std::vector<std::string>& args, RunnerOptions& out, std::string* error);

/// The text of --help.
std::string runner_usage();

/// The text of --components (docs/components.md): every registered component
/// type by name, its fields with their defaults, operations and sequences.
std::string components_markdown();

/// Runs the game; returns the process exit status (0 normal end, 2 bad
/// options or unreadable content).
int run_skyrope(int argc, char** argv);
/// noexcept: on the web the browser calls the frames after this call has left
/// for the page (run_frame_loop), its locals kept where they are; a caller
/// that could catch an exception from here would free them on the way out.
int run_skyrope(const RunnerOptions& options) noexcept;

}  // namespace sky
