/*
 * Takes the game from its command line to its exit status. The argc/argv entry answers --help and
 * --components itself, parses the rest into RunnerOptions and hands them to the second
 * run_skyrope. That one sets up log, store, world, services and window in turn, and refuses with
 * status 2 if a step fails. It then gives the frame loop two functions: one plays a frame and says
 * whether to go on, the other saves and works out the status. The set-up order matters, as later
 * objects hold references or pointers to earlier ones.
 */
#include "app/runner.h"
#include "source_paths.h"

#include <unistd.h>

#include <array>
#include <csignal>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/register_types.h"
#include "app/script.h"
#include "app/web_test_hook.h"
#include "app/window_session.h"
#include "bot/bot.h"
#include "platform/phone/services_system.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_system.h"
#include "platform/services/application.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace {

// A plain decimal number ("3", "0.25", "1e-3"): strtod alone also takes
// leading spaces, hexadecimal ("0x10"), "inf" and "nan".
bool parse_double(const std::string& s, double& out) {
  // The text is checked by hand first, as sign, digits, fraction and exponent, with i as the
  // position reached; strtod only converts what passed.
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  // Digits may stand on either side of the point: ".5" and "5." pass, while "." or "-" has none
  // and is refused.
  size_t whole = digits(), fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (whole + fraction == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // An exponent needs a digit, so "1e" and "1e-" are refused.
    if (digits() == 0) return false;
  }
  // Something left over fails: "0x10" stops at the x with i at 1 of 4.
  if (i != s.size()) return false;
  char* end = nullptr;
  // A huge value such as "1e999" comes back as infinity with true, so callers check the range. The
  // end test fails the number if the locale's decimal point differs from the one accepted above.
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

// The whole string must be used: "12x" stops before its end and is refused, as are "+5", a leading
// space and a value beyond 64 bits. The output has a meaning only when the result is true.
bool parse_int(const std::string& s, int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  // The link names the running binary, so the result does not depend on the working directory. If
  // it cannot be read, the current folder stands in.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : p.parent_path();
}

std::filesystem::path default_content_dir() {
  const auto exe = executable_dir();
  // The first folder that holds build.json wins. For /a/b/bin/skyrope these are /a/b/bin/content,
  // /a/b/content and /a/content. The source tree's folder comes last and is returned without that
  // check.
  for (const auto& candidate : {exe / "content", exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
    if (std::filesystem::exists(candidate / "build.json")) return candidate;
  return SKY_SOURCE_CONTENT_DIR;
}

std::filesystem::path default_data_dir() {
  // A variable that is set but empty counts as unset. With neither variable, the data goes to a
  // folder under the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "skyrope";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "skyrope";
  return std::filesystem::path(".skyrope");
}

// Turns the signals that ask a program to end into a flag the frame loop
// reads; the previous handlers come back when the run ends.
class StopSignals {
public:
  StopSignals() {
    // The flag is static and outlives a run; without the reset, a signal from an earlier run would
    // stop this one at once.
    received_ = 0;
    struct sigaction action {};
    // The handler only stores a number, because little else is allowed inside a signal handler.
    // The frame loop does the real work later.
    action.sa_handler = [](int signal) { received_ = signal; };
    sigemptyset(&action.sa_mask);
    // The old handler of kSignals[i] is kept in previous_[i], so both arrays need the same length
    // and order.
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~StopSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  // A copy would put the previous handlers back a second time, and too early.
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static int received() { return received_; }

private:
  static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
  // Static because a plain signal handler has no object to reach; volatile sig_atomic_t is the
  // type meant for such a flag.
  static inline volatile std::sig_atomic_t received_ = 0;
  std::array<struct sigaction, 3> previous_{};
};

// A reader that closes the standard output (skyrope ... | head -1) must not
// end the game with SIGPIPE before its last writes are saved: the signal is
// ignored for the run and the failed write tells the log sink instead.
class IgnoreBrokenPipe {
public:
  IgnoreBrokenPipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, &previous_);
  }
  ~IgnoreBrokenPipe() { sigaction(SIGPIPE, &previous_, nullptr); }
  IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
  IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;

private:
  struct sigaction previous_ {};
};

// Where the log goes, and the first failure to write it. A closed pipe is
// the end of printing; any other failure is reported at the end of the run.
struct LogOutput {
  // Null means standard output.
  std::unique_ptr<std::ofstream> file;
  bool closed = false;
  std::string error;

  void write(const std::string& text) {
    // Nothing more is written after the first failure, so error keeps the first cause.
    if (closed || !error.empty()) return;
    if (file) {
      *file << text;
      // Flushed after each text, so the file is up to date if the process dies and a full disk
      // shows up at this write.
      file->flush();
      if (!*file) error = std::strerror(errno);
      return;
    }
    // fwrite may only fill the buffer and succeed; the flush brings the real result. errno is read
    // before clearerr resets the stream.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      if (errno == EPIPE) closed = true;
      else error = std::strerror(errno);
      std::clearerr(stdout);
    }
  }
};

// The scene names of a content folder's build list, comma-separated.
std::string build_list_names(const std::filesystem::path& content) {
  nlohmann::json doc;
  std::string error;
  // The tests run from left to right, so "scenes" is looked up only in a document known to be an
  // object. The names only serve the help text, so a bad file gives a placeholder and not a
  // failure.
  if (!read_json_file(content / "build.json", "build.json", doc, &error) || !doc.is_object() ||
      !doc.contains("scenes") || !doc["scenes"].is_array())
    return "(none readable)";
  std::string names;
  for (const auto& s : doc["scenes"])
    if (s.is_string()) names += (names.empty() ? "" : ", ") + s.get<std::string>();
  return names;
}

}  // namespace

// The ranges in this text are also checked in parse_runner_options; a changed limit has to be
// changed in both places.
std::string runner_usage() {
  return "usage: skyrope [--headless] [options]\n"
         "Plays in a window by default (scripts/play opens it); --headless runs the same frames without one.\n"
         "  --headless             no window; frames step by --dt\n"
         "  --window WxH           window size in pixels (default 1280x720)\n"
         "  --fullscreen           full screen at the desktop's resolution\n"
         "  --gles                 draw through OpenGL ES 3.0 (a phone's and WebGL 2's dialect) instead of OpenGL 3.3\n"
         "  --screenshot FILE      at the end of a window run, its last frame as a PNG\n"
         "  --content DIR          the content folder (default: content/ next to the binary, else the source tree's)\n"
         "  --scene NAME|INDEX     first scene, by name or build index (default: build index 0)\n"
         "  --data-dir DIR         progress.db and logs (default $XDG_DATA_HOME/skyrope or ~/.local/share/skyrope)\n"
         "  --dt SECONDS           frame delta, more than 0 and at most 1 (default 1/60)\n"
         "  --seconds S            stop after S seconds of real time, 0 or more (default: no limit)\n"
         "  --frames N             stop after N frames, 0 or more (default: no limit)\n"
         "  --script FILE          the automation script (README: Automation script)\n"
         "  --store-seed FILE      a JSON object of keys written into the store before the first scene\n"
         "  --print-store          at exit print \"--- store\" and the store as one JSON line\n"
         "  --log FILE             the debug log to FILE (default: standard output)\n"
         "  --log-times            stamp each log line with the real time in seconds\n"
         "  --seed N               seed of the game's random numbers, 0 to 4294967295 (default 1)\n"
         "  --trace services       one line per phone-SDK call and callback\n"
         "  --bot                  the automated player plays\n"
         "  --bot-levels N         with the bot: end after N won levels, 0 to 1000 (implies --bot)\n"
         "  --components           every component type: fields, defaults, operations, sequences (Markdown)\n"
         "  --help                 this text and the scenes of the build list\n"
         "Without --seconds, --frames or a script quit a run goes on until it is stopped (Ctrl-C, SIGTERM).\n"
         "Exit status: 0 normal end, 1 the last save failed or the log, the screenshot or standard output could not\n"
         "be written, 2 bad options or unreadable content. A standard output closed by its reader (| head) ends\n"
         "the printing, not the game.\n";
}

// Stops at the first bad option and leaves in o what was read up to then. A repeated option
// overrides the earlier one, except --trace, which appends.
bool parse_runner_options(const std::vector<std::string>& args, RunnerOptions& o, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it as an option. The reference a still names the option itself for the messages.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--window" || a == "--screenshot") {
      if (!value(v)) return fail(a + " needs a value");
      if (v.empty()) return fail(a + " needs a value, not an empty one");
      if (a == "--screenshot") {
        o.screenshot = v;
        continue;
      }
      int w = 0, h = 0;
      char rest = 0;
      // The third conversion catches trailing text: "1280x720" fills two fields and passes,
      // "1280x720p" fills three and "1280" only one.
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384)
        return fail("--window takes WIDTHxHEIGHT in pixels, each from 64 to 16384 (e.g. 1280x720)");
      o.window_width = w;
      o.window_height = h;
    } else if (a == "--print-store") {
      o.print_store = true;
    } else if (a == "--log-times") {
      o.log_times = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--content" || a == "--scene" || a == "--data-dir" || a == "--dt" || a == "--seconds" ||
               a == "--frames" || a == "--script" || a == "--store-seed" || a == "--log" || a == "--seed" ||
               a == "--trace" || a == "--bot-levels") {
      if (!value(v)) return fail(a + " needs a value");
      // An empty name would be the current folder or, for the data folder, the default one in the home folder.
      if (v.empty()) return fail(a + " needs a value, not an empty one");
      double d = 0;
      int64_t n = 0;
      if (a == "--content") o.content_dir = v;
      else if (a == "--scene") o.scene = v;
      else if (a == "--data-dir") o.data_dir = v;
      else if (a == "--script") o.script = v;
      else if (a == "--store-seed") o.store_seed = v;
      else if (a == "--log") o.log_file = v;
      else if (a == "--dt") {
        // Checked as the float the frame loop uses: 1e-50 is more than 0 only as a double.
        if (!parse_double(v, d) || !(static_cast<float>(d) > 0 && d <= 1))
          return fail("--dt takes seconds, more than 0 and at most 1");
        o.dt = static_cast<float>(d);
        // Remembered separately because a window run uses a fixed step only when the user asked
        // for one.
        o.dt_given = true;
      } else if (a == "--seconds") {
        // The finite test refuses input such as "1e999", which parses as infinity.
        if (!parse_double(v, d) || !(d >= 0) || !std::isfinite(d))
          return fail("--seconds takes a number of seconds, 0 or more");
        o.seconds = d;
      } else if (a == "--frames") {
        if (!parse_int(v, n) || n < 0) return fail("--frames takes a whole number, 0 or more");
        o.frames = n;
      } else if (a == "--seed") {
        // The range is checked in 64 bits, before the cast: 4294967296 is refused instead of
        // wrapping to 0.
        if (!parse_int(v, n) || n < 0 || n > UINT32_MAX) return fail("--seed takes a whole number from 0 to 4294967295");
        o.seed = static_cast<uint32_t>(n);
      } else if (a == "--bot-levels") {
        if (!parse_int(v, n) || n < 0 || n > 1000) return fail("--bot-levels takes a whole number from 0 to 1000");
        o.bot_levels = static_cast<int>(n);
        o.bot = true;
      } else if (a == "--trace") {
        if (v != "services") return fail("--trace takes: services");
        o.traces.push_back(v);
      }
    } else if (a == "--help" || a == "-h") {
      // run_skyrope answers --help before it parses, so this serves other callers; the usage text
      // reaches them as the error message.
      return fail(runner_usage());
    } else if (a == "--components") {
      return fail("--components prints the component types and runs nothing: use it on its own");
    } else {
      return fail("unknown option " + a + " (--help lists the options)");
    }
  }
  return true;
}

int run_skyrope(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looked for ahead of the parsing, so help is printed even when other options are wrong.
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(runner_usage().c_str(), stdout);
      // The scenes of the build list in use (--content when given before --help).
      std::filesystem::path content = default_content_dir();
      for (size_t j = 0; j + 1 < args.size(); ++j)
        if (args[j] == "--content") content = args[j + 1];
      std::printf("Scenes (%s): %s\n", (content / "build.json").string().c_str(), build_list_names(content).c_str());
      return 0;
    }
  // The list is built from the registered types, so they have to be registered first.
  if (args.size() == 1 && args[0] == "--components") {
    register_all_types();
    std::fputs(components_markdown().c_str(), stdout);
    return 0;
  }
  RunnerOptions options;
  std::string error;
  if (!parse_runner_options(args, options, &error)) {
    std::fprintf(stderr, "skyrope: %s\n", error.c_str());
    return 2;
  }
  return run_skyrope(options);
}

// Works on a copy, in which the default folders are filled in. As the function is noexcept, an
// exception that escapes ends the process instead of reaching the caller.
int run_skyrope(const RunnerOptions& in) noexcept {
  RunnerOptions o = in;
  auto refuse = [](const std::string& message) {
    std::fprintf(stderr, "skyrope: %s\n", message.c_str());
    return 2;
  };
  // Contradictory options are refused before a file is opened or a folder made.
  if (o.headless && o.gles) return refuse("--gles chooses how the window draws; drop --headless");
  if (o.headless && !o.screenshot.empty())
    return refuse("--screenshot draws the window's frame; drop --headless (SDL_VIDEODRIVER=offscreen draws without a display)");
  if (o.content_dir.empty()) o.content_dir = default_content_dir();
  if (o.data_dir.empty()) o.data_dir = default_data_dir();

  // The log: standard output or a file, with real-time stamps when asked.
  IgnoreBrokenPipe ignore_broken_pipe;
  // Declared ahead of the sink and its restore guard, so it is destroyed after the guard has put
  // the old sink back.
  LogOutput log_output;
  if (!o.log_file.empty()) {
    log_output.file = std::make_unique<std::ofstream>(o.log_file, std::ios::out | std::ios::trunc);
    if (!*log_output.file) return refuse("cannot write the log file " + o.log_file.string());
  }
  // Null until the world exists; log lines written before that are stamped 0.00.
  World* world_for_log = nullptr;
  LogSink previous_sink = set_log_sink([&](std::string_view line) {
    std::string text;
    if (o.log_times) {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%.2f\t", world_for_log ? world_for_log->clock().real_time() : 0.0);
      text = stamp;
    }
    text.append(line);
    text.push_back('\n');
    log_output.write(text);
  });
  // Puts the caller's sink back on each return below, refusals included, because the sink set
  // above refers to locals of this function.
  struct RestoreLog {
    LogSink previous;
    ~RestoreLog() { set_log_sink(std::move(previous)); }
  } restore_log{std::move(previous_sink)};

  register_all_types();
  Script script;
  std::string error;
  if (!o.script.empty() && !script.load(o.script, &error)) return refuse(error);
  // Read and checked before the store is opened, so a bad seed file is refused without touching
  // the data folder. The value stays null when no file was given.
  nlohmann::json seed_values;
  if (!o.store_seed.empty()) {
    if (!read_json_file(o.store_seed, o.store_seed.string(), seed_values, &error)) return refuse(error);
    if (!seed_values.is_object()) return refuse(o.store_seed.string() + ": expected a JSON object of keys");
  }

  // What the store finds wrong with the data folder is a warning of the run:
  // standard error, once; play goes on either way.
  KeyValueStore store;
  {
    // Swaps the sink only while the store opens, so its messages reach standard error even with
    // --log.
    LogSink log_sink = set_log_sink([](std::string_view line) {
      std::fprintf(stderr, "skyrope: warning: %.*s\n", static_cast<int>(line.size()), line.data());
    });
    // The error_code form does not throw when the folder cannot be made.
    std::error_code ec;
    std::filesystem::create_directories(o.data_dir, ec);
    store.open(o.data_dir / "progress.db");
    set_log_sink(std::move(log_sink));
  }
  // Written before the world is built, so the first scene already sees the seeded keys.
  if (!seed_values.is_null() && !write_store_values(store, seed_values, &error))
    return refuse(o.store_seed.string() + ": " + error);

  WorldOptions wo;
  wo.content_dir = o.content_dir;
  // The world gets a pointer; the store is declared earlier and so outlives it.
  wo.store = &store;
  wo.seed = o.seed;
  wo.window = !o.headless;
  World world(wo);
  world_for_log = &world;
  if (!world.scenes().load_build_list(o.content_dir / "build.json", &error)) return refuse(error);
  // The default scene is the front of this list, which must not be empty.
  if (world.scenes().build_list().empty()) return refuse((o.content_dir / "build.json").string() + ": no scenes");

  std::string first = o.scene.empty() ? world.scenes().build_list().front() : o.scene;
  // A whole number is taken as an index: "2" picks the third scene, and "-1" is refused. A scene
  // whose name is itself a number has to be chosen by its index. Other text is kept as a name and
  // checked further down.
  if (int64_t index = 0; !o.scene.empty() && parse_int(o.scene, index)) {
    if (index < 0 || index >= static_cast<int64_t>(world.scenes().build_list().size()))
      return refuse("no scene with build index " + o.scene);
    first = world.scenes().build_list()[static_cast<size_t>(index)];
  }
  world.add_frame_hook(FramePhase::AfterInput, [&] { script.run_due(world, world.clock().real_time()); });
  // The bot acts where the script does: after input, as a player's touches would.
  Bot bot(Bot::Options{o.bot_levels});
  if (o.bot) world.add_frame_hook(FramePhase::AfterInput, [&] { bot.step(world); });
  // The phone services exist before the first scene, so the ad service of the boot scene finds them
  // configured with this run's data folder (analytics, consent answer, session count).
  auto& services_system = world.system<ServicesSystem>();
  // The services get the path of the same progress.db that the store opened.
  services_system.configure(o.data_dir, o.data_dir / "progress.db");
  PhoneServices& services = services_system.services();
  for (const auto& trace : o.traces)
    if (trace == "services") services.set_tracing(true);
  script.on_ads = [&services](const nlohmann::json& settings) { services.apply_settings(settings); };
  // A scene whose static colliders did not change since the last run loads its navmesh from here.
  world.system<NavSystem>().set_bake_dir(o.data_dir / "navmesh");
  std::unique_ptr<WindowSession> window;
  if (!o.headless) {
    window = std::make_unique<WindowSession>();
    WindowSessionOptions ws;
    ws.width = o.window_width;
    ws.height = o.window_height;
    ws.fullscreen = o.fullscreen;
    ws.gles = o.gles;
    // Without --dt the window gets 0 and not the default step, which only headless frames use.
    ws.fixed_dt = o.dt_given ? o.dt : 0;
    ws.content_dir = o.content_dir;
    if (!window->open(world, ws, &error))
      return refuse("cannot open the window (" + error + "); --headless runs without one");
  }
  // Catches an unknown name; one that came from an index is in the list by construction.
  if (world.scenes().build_index_of(first) < 0) {
    std::string names;
    for (const auto& n : world.scenes().build_list()) names += (names.empty() ? "" : ", ") + n;
    return refuse("scene \"" + first + "\" is not in the build list; the scenes are: " + names);
  }
  // Comes after the hooks, services and window are set up, so the scene's components find them
  // when they start.
  if (!world.scenes().load_now(first, &error)) return refuse(error);
  // The tests ask whether a limit was given, not how large it is: --frames 0 counts as a limit and
  // prints no notice.
  if (o.headless && !o.seconds && !o.frames && o.script.empty() && !o.bot)
    std::fputs("skyrope: no --seconds, --frames or script: running until stopped (Ctrl-C)\n", stderr);

  // SIGTERM, SIGINT and SIGHUP end the run as quit does: the store made
  // durable, the store printed, a normal exit.
  StopSignals stop_signals;
  install_web_test_hook(world);
  int64_t frame = 0;
  // Plays one frame and returns whether to go on. Signals and limits are checked before the frame,
  // requests to quit after it, so the frame in which quit was asked for is played to its end.
  auto next_frame = [&]() -> bool {
    if (const int signal = StopSignals::received()) {
      debug_log(std::string("@quit on ") + (signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP"));
      return false;
    }
    // Compared before counting: --frames 3 passes at 0, 1 and 2 and stops at 3, while --frames 0
    // plays none.
    if (o.frames && frame >= *o.frames) return false;
    if (o.seconds && real_time_reached(world.clock().real_time(), *o.seconds)) return false;
    ++frame;
    if (window) {
      // Closing the window ends the run the way quit() does: analytics flushed, the store made durable.
      if (!window->frame(world)) return false;
    } else {
      world.step_frame(o.dt);
    }
    if (script.quit_requested() || bot.finished()) return false;
    // The system is only looked up, not created; without one there is no request to read.
    if (const Application* app = world.find_system<Application>(); app && app->quit_requested()) return false;
    return true;
  };
  auto finish = [&]() -> int {
    // Removes the callback set below before the store it refers to is closed.
    on_page_hidden(nullptr);
    int status = 0;
    // Taken while the window and world still exist. A failure only sets the status, and the saving
    // below goes on.
    if (window && !o.screenshot.empty() && !window->screenshot(world, o.screenshot, &error)) {
      std::fprintf(stderr, "skyrope: %s\n", error.c_str());
      status = 1;
    }

    services.flush();
    const bool saved = store.save();
    // Printed before close, while the store can still be read, and through the log, so it lands in
    // the --log file if there is one.
    if (o.print_store) {
      debug_log("--- store");
      debug_log(store_as_json(store).dump());
    }
    // close is tried only after a successful save; a failure of either gives status 1.
    if (!saved || !store.close()) {
      std::fprintf(stderr, "skyrope: progress could not be saved (%s)\n", store.last_save_error().c_str());
      status = 1;
    }
    // Checked after the last log lines, so a failure while printing the store counts too. A closed
    // pipe leaves error empty and the status as it was.
    if (!log_output.error.empty()) {
      std::fprintf(stderr, "skyrope: could not write the log to %s (%s)\n",
                   log_output.file ? o.log_file.string().c_str() : "standard output", log_output.error.c_str());
      status = 1;
    }
    return status;
  };
  // A page about to be hidden may be ended without a word: what was played is made durable first.
  on_page_hidden([&] {
    services.flush();
    store.save();
  });
  // Hands over both functions; the status worked out by finish is meant for the process's exit.
  return run_frame_loop(next_frame, finish);
}

}  // namespace sky
