// The headless runner, called in-process as main() would: options, exit
// codes and their one message, the store seed and print-out, log stamps, the
// script's entries and their place in the frame, and repeatable runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

#include "app/runner.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

/// Reports what the script and the frame loop do, in log lines.
class RunnerProbe : public Behaviour {
public:
  int value = 0;
  // Read by scripts through the registered field. Entries run before Update, so a print in the
  // fifth frame shows 4.
  int frames = 0;  // Updates so far
  int fixed = 0;   // FixedUpdates so far
  float axis = 0;

  // The roll makes the first log line depend on the world's random numbers, so the repeat test can
  // compare seeds by log alone. Tests that don't care about the number match only the text before
  // it.
  void Start() override { say("start " + game_object().name() + " roll " + std::to_string(world().random().range(0, 1000000))); }
  void FixedUpdate() override { ++fixed; }
  void Update() override {
    ++frames;
    // Keeps the value this Update saw. A script entry of the same frame runs earlier, so an axis
    // set at 0.9 still prints 0.0 there and 0.5 at 1.0.
    axis = input().get_axis("Horizontal");
    // Edges are logged, not held states: a button that stays down for three frames gives one
    // "down" line and later one "up" line.
    for (const char* b : {"Jump", "Crouch"}) {
      if (input().get_button_down(b)) say(std::string(b) + " down");
      if (input().get_button_up(b)) say(std::string(b) + " up");
    }
  }
  void Echo(std::string s) { say("echo " + s); }
  // std::to_string writes six decimals, so 0.75 becomes "0.750000" and the first four characters
  // give "0.75".
  void SetLevel(float v) { say("level " + std::to_string(v).substr(0, 4)); }
  // The same number goes to the store and to the log, so a difference in random numbers shows in
  // the printed store as well as in the lines before it.
  void Roll() {
    const int n = world().random().range(0, 1000000);
    store().set_int("roll", n);
    say("roll " + std::to_string(n));
  }

private:
  static void say(const std::string& s) { debug_log("RunnerProbe: " + s); }
};

// Makes the probe known under the name the scene files use, and gives scripts its fields to print
// and set and its ops to call. It has to run before a scene that names RunnerProbe is loaded, so
// SetUp calls it first.
void register_runner_probe() {
  register_component<RunnerProbe>("RunnerProbe")
      .field("value", &RunnerProbe::value)
      .field("frames", &RunnerProbe::frames)
      .field("fixed", &RunnerProbe::fixed)
      .field("axis", &RunnerProbe::axis)
      .op("Echo", &RunnerProbe::Echo)
      .op("SetLevel", &RunnerProbe::SetLevel)
      .op("Roll", &RunnerProbe::Roll);
}

// The folders are made first because ofstream creates a file but not its parents. The stream is a
// temporary that closes at the end of the statement, so the text is on disk before the caller
// starts a run that reads it.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A file that cannot be opened gives an empty string, not an error, so a run that wrote no log
// shows up as an empty log in the checks.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A closing newline adds no empty last line, and empty text gives no lines at all. The checks for
// exactly one message rely on this: "skyrope: ...\n" counts as 1, silence as 0.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct RunResult {
  // Stays -1 until the runner returns, which is none of the exit codes 0, 1 and 2 that the tests
  // expect.
  int status = -1;
  std::string log;     // the --log file
  std::string err;     // standard error
  std::vector<std::string> lines() const { return split_lines(log); }
  // Compares whole lines, so with --log-times the stamp and its tab are part of what must be
  // given.
  bool has(const std::string& line) const {
    for (auto& l : lines())
      if (l == line) return true;
    return false;
  }
};

class Runner : public ::testing::Test {
protected:
  // Builds the content folder that the tests start from. The three buttons differ in whether a
  // click may reach them: one plain, one on an inactive object, one not interactable. Each echoes
  // a different word, so the log tells which handler ran. The slider passes its new value to
  // SetLevel.
  void SetUp() override {
    register_runner_probe();
    write_file(content / "build.json", R"({"scenes": ["Main", "Other", "Bad"], "layers": ["Default"]})");
    write_file(content / "scenes" / "Main.json", R"({"objects": [
      {"id": "probe", "name": "Probe", "components": [{"type": "RunnerProbe"}]},
      {"id": "ui", "name": "UI"},
      {"id": "button", "name": "Button", "parent": "#ui", "components": [{"type": "Button",
        "onClick": [{"target": "#probe/RunnerProbe", "call": "Echo", "arg": "clicked"}]}]},
      {"id": "off", "name": "Off", "parent": "#ui", "active": false, "components": [{"type": "Button",
        "onClick": [{"target": "#probe/RunnerProbe", "call": "Echo", "arg": "off"}]}]},
      {"id": "locked", "name": "Locked", "parent": "#ui", "components": [{"type": "Button", "interactable": false,
        "onClick": [{"target": "#probe/RunnerProbe", "call": "Echo", "arg": "locked"}]}]},
      {"id": "slider", "name": "Slider", "parent": "#ui", "components": [{"type": "Slider",
        "onValueChanged": [{"target": "#probe/RunnerProbe", "call": "SetLevel"}]}]}
    ]})");
    write_file(content / "scenes" / "Other.json",
               R"({"objects": [{"id": "e", "name": "Elsewhere", "components": [{"type": "RunnerProbe"}]}]})");
    // No component type is registered as Nope, so starting this scene must fail. It stays in the
    // build list during the other tests too, which start normally because they load Main or Other.
    write_file(content / "scenes" / "Bad.json", R"({"objects": [{"id": "x", "components": [{"type": "Nope"}]}]})");
  }

  /// Runs skyrope with `args` (plus --log to a fresh file unless given).
  RunResult run(std::vector<std::string> args, bool add_log = true) {
    // Each run gets its own log file, so a later run in the same test cannot overwrite or add to
    // an earlier one. Raising runs_ here also moves base() on to its next data folder.
    const fs::path log = tmp.path() / ("log" + std::to_string(runs_++) + ".txt");
    if (add_log) {
      args.push_back("--log");
      args.push_back(log.string());
    }
    // Laid out as main() receives it: program name, options, then a null pointer. The pointers
    // lead into args, which must not change after this. The null is left out of the count, so two
    // options make four elements here and an argc of 3.
    std::vector<char*> argv{const_cast<char*>("skyrope")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    ::testing::internal::CaptureStderr();
    // Runs in this process, so registered types and the standard streams are shared with the test.
    // That is what lets RunnerProbe be used in scenes, and why standard error is captured around
    // just this call.
    r.status = run_skyrope(static_cast<int>(argv.size()) - 1, argv.data());
    r.err = ::testing::internal::GetCapturedStderr();
    // Read only after the runner has returned, when it has finished with the file.
    if (add_log) r.log = read_file(log);
    return r;
  }
  /// The usual start: headless, the test content, a fresh data folder.
  std::vector<std::string> base(std::vector<std::string> more = {}) {
    // The folder takes the number of the coming run: the argument list is built before run()
    // raises runs_, so the first run uses data0 and log0. Call base() anew for every run; reusing
    // one list would carry the saved store over.
    std::vector<std::string> a{"--headless", "--content", content.string(), "--data-dir",
                               (tmp.path() / ("data" + std::to_string(runs_))).string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  // Writes the text to a new file and returns its path, ready to use as an option's value. Store
  // seeds go through here as well, and the counter lets one run take a seed and a script side by
  // side.
  std::string script(const std::string& text) {
    const fs::path p = tmp.path() / ("script" + std::to_string(scripts_++) + ".json");
    write_file(p, text);
    return p.string();
  }

  TempDir tmp;
  fs::path content = tmp.path() / "content";
  int runs_ = 0;
  int scripts_ = 0;
};

TEST_F(Runner, BadOptionsAndUnreadableContentExitTwoWithOneMessage) {
  const std::string c = content.string();
  // Each row pairs a command line with a piece of text its message must hold, mostly the option at
  // fault. Numbers are tried at their edges: 4294967296 is one more than the largest unsigned
  // 32-bit value, and "0x10", "  3" and "3 " are forms that C's own number parsing would accept in
  // whole or in part.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--headless", "--dt"}, "--dt needs a value"},
      {{"--headless", "--dt", "0"}, "--dt"},
      {{"--headless", "--dt", "fast"}, "--dt"},
      {{"--headless", "--dt", "1e-50"}, "--dt"},  // more than 0 as a double, 0 as the float used
      {{"--headless", "--seconds", "inf"}, "--seconds"},
      {{"--headless", "--seconds", "nan"}, "--seconds"},
      {{"--headless", "--seconds", "-1"}, "--seconds"},
      {{"--headless", "--seconds", "0x10"}, "--seconds"},
      {{"--headless", "--seconds", "  3"}, "--seconds"},
      {{"--headless", "--seconds", "3 "}, "--seconds"},
      {{"--headless", "--dt", ".5e"}, "--dt"},
      {{"--headless", "--data-dir", ""}, "--data-dir needs a value, not an empty one"},
      {{"--headless", "--content", ""}, "--content needs a value, not an empty one"},
      {{"--headless", "--log", ""}, "--log needs a value, not an empty one"},
      {{"--headless", "--frames", "1.5"}, "--frames"},
      {{"--headless", "--seed", "-3"}, "--seed"},
      {{"--headless", "--seed", "4294967296"}, "--seed"},
      {{"--headless", "--trace", "everything"}, "--trace"},
      {{"--content", c, "--frames", "1", "--window", "1280"}, "--window takes WIDTHxHEIGHT"},
      {{"--content", c, "--frames", "1", "--window", "20x20"}, "--window takes WIDTHxHEIGHT"},
      {{"--content", c, "--frames", "1", "--window", "640x480x2"}, "--window takes WIDTHxHEIGHT"},
      {{"--content", c, "--frames", "1", "--screenshot"}, "--screenshot needs a value"},
      {{"--headless", "--content", c, "--frames", "1", "--screenshot", "x.png"}, "drop --headless"},
      {{"--headless", "--content", (tmp.path() / "nowhere").string()}, "build.json"},
      {{"--headless", "--content", c, "--scene", "Nowhere"}, "\"Nowhere\" is not in the build list; the scenes are: Main, Other, Bad"},
      {{"--headless", "--content", c, "--scene", "7"}, "7"},
      {{"--headless", "--content", c, "--scene", "Bad"}, "scenes/Bad.json"},
      {{"--headless", "--content", c, "--script", (tmp.path() / "none.json").string()}, "none.json"},
      {{"--headless", "--content", c, "--store-seed", (tmp.path() / "none.json").string()}, "none.json"},
      {{"--headless", "--content", c, "--log", (tmp.path() / "no" / "such" / "dir.log").string()}, "dir.log"},
  };
  for (auto& k : cases) {
    // No --log is added, because it would change the cases: after a trailing "--dt" the runner
    // could take "--log" as the missing value, and some rows give a --log of their own.
    RunResult r = run(k.args, /*add_log=*/false);
    std::string shown;
    for (auto& a : k.args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(split_lines(r.err).size(), 1u) << shown << "\n" << r.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix. The same form
    // is used for log lines further down.
    EXPECT_EQ(r.err.rfind("skyrope: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << shown << "\n" << r.err;
  }
}

TEST_F(Runner, MalformedScriptsAndSeedsAreRefused) {
  // 70001 arrays inside one another. The runner must answer with its ordinary message and exit
  // status, however deep the input goes, instead of running out of stack.
  const std::string deep = "[" + std::string(70000, '[') + std::string(70000, ']') + "]";
  const std::string deep_call =
      R"({"at": 0, "call": "Probe", "component": "RunnerProbe", "op": "Echo", "args": )" + deep + "}";
  // The rows hold plain pointers, two of them into deep and deep_call, so those strings must
  // outlive the table. Entries in an array are counted from 1 in the messages.
  const struct {
    const char* text;
    const char* says;
  } scripts[] = {
      {R"([{"print": "Probe"}])", "entry 1"},
      {R"([{"at": 0, "quit": true}, {"at": 0, "press": "A", "print": "B"}])", "entry 2"},
      {R"([{"at": 0, "hold": "Jump"}])", "\"for\""},
      {R"([{"at": 0, "press": "Fire"}])", "entry 1: \"press\": \"Fire\" is not a virtual button"},
      {R"([{"at": 0, "hold": "Horizontal", "for": 1}])", "\"hold\": \"Horizontal\" is not a virtual button"},
      {R"([{"at": 0, "axis": "Jump", "value": 1}])", "\"axis\": \"Jump\" is not a virtual axis"},
      {R"([{"at": 0, "fly": "Probe"}])", "exactly one"},
      {R"([{"at": -1, "quit": true}])", "\"at\""},
      {R"([{"at": 0, "call": "Probe", "component": "RunnerProbe"}])", "\"op\""},
      {R"([{"at": 0, "set": "Probe", "component": "RunnerProbe", "field": "value"}])", "\"value\""},
      {R"([{"at": 0, "scene": "Main Menu"}])", "\"scene\" must be true"},
      {R"([{"at": 0, "quit": false}])", "\"quit\" must be true"},
      {R"([{"at": 0, "hold": "Jump", "for": 1, "fro": 2}])", "unknown key \"fro\" for a hold entry"},
      {R"([{"at": 0, "press": "Jump", "for": 1}])", "unknown key \"for\" for a press entry"},
      {R"([{"at": 0, "print": "Probe", "compnent": "RunnerProbe"}])", "unknown key \"compnent\" for a print entry"},
      {R"([{"at": 0,)", "bad JSON"},
      {"{\"at\": 0, \"quit\": true}\n{\"at\": oops}\n", "line 2"},
      {R"([{"at": 1e400, "quit": true}])", "bad JSON"},
      {deep.c_str(), "nested deeper than"},
      {deep_call.c_str(), "line 1: bad JSON at byte"},
  };
  for (auto& s : scripts) {
    const std::string file = script(s.text);
    RunResult r = run(base({"--script", file}));
    EXPECT_EQ(r.status, 2) << s.text;
    EXPECT_EQ(split_lines(r.err).size(), 1u) << r.err;
    // The message must name the file as well as the fault, since a run can be given both a script
    // and a seed.
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(s.says), std::string::npos) << s.text << "\n" << r.err;
  }
  // Seeds hold strings and numbers that fit a 32-bit int or a float. The numbers here just miss:
  // 18446744073709551615 would turn into -1 if cut to 32 bits, -2147483649 is one below the
  // smallest int, 1.5e39 is past the largest float (about 3.4e38), and 1e400 is past a double too.
  for (const std::string& seed : std::vector<std::string>{
           R"({"on": true})", R"({"list": [1]})", R"([1, 2])", R"({"huge": 4294967296})", R"({)",
           R"({"wraps": 18446744073709551615})", R"({"below": -2147483649})", R"({"past float": 1.5e39})",
           R"({"past double": 1e400})", "{\"deep\": " + deep + "}"}) {
    const std::string file = script(seed);
    RunResult r = run(base({"--store-seed", file}));
    EXPECT_EQ(r.status, 2) << seed;
    EXPECT_EQ(split_lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
  }
}

// Follows values through a whole cycle: seeded from a file, added to by a script, printed, read
// back with KeyValueStore, then found again by a second run. The data folder is named by hand
// because base() would give the second run a new one.
TEST_F(Runner, StoreSeedTypesPrintStoreAndPersistence) {
  const std::string seed = script(R"({"coins": 200, "volume": 0.8, "whole float": 2.0, "name": "hero", "debt": -7})");
  const std::string data = (tmp.path() / "kept").string();
  RunResult r = run({"--headless", "--content", content.string(), "--data-dir", data, "--frames", "3", "--store-seed", seed,
               "--script", script(R"([{"at": 0, "store": {"added": 1, "ratio": 0.25}}])"), "--print-store"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "--- store");
  // Expects 0.8 as it was written, although the nearest float widened to a double would print as
  // 0.800000011920929. The whole float keeps its ".0", which is how its type stays visible.
  EXPECT_EQ(lines.back(),
            R"({"added":1,"coins":200,"debt":-7,"name":"hero","ratio":0.25,"volume":0.8,"whole float":2.0})")
      << "one line, keys sorted, ints without and floats with a point";

  {
    // The block ends this store's life before the next run opens the same database.
    KeyValueStore store;
    ASSERT_TRUE(store.open(fs::path(data) / "progress.db"));
    EXPECT_EQ(store.get_int("coins"), 200);
    EXPECT_FLOAT_EQ(store.get_float("volume"), 0.8f);
    EXPECT_FLOAT_EQ(store.get_float("whole float"), 2.0f) << "a number written with a point is a float";
    // An int read of a float entry gives the fallback, here -1, and not a converted 2.
    EXPECT_EQ(store.get_int("whole float", -1), -1);
    EXPECT_EQ(store.get_string("name"), "hero");
  }
  // The next run with the same data folder starts from what was saved.
  RunResult again = run({"--headless", "--content", content.string(), "--data-dir", data, "--frames", "1", "--print-store"});
  // This run gets neither seed nor script, so an equal line can only come from the saved database.
  EXPECT_EQ(again.lines().back(), lines.back());
}

TEST_F(Runner, LogTimesStampEveryLine) {
  // Both entries fall in the same frame and run in file order, so the print still appears before
  // the run ends. The quit also has to beat the 3 s limit.
  const std::string s = script(R"([{"at": 0.5, "print": "Probe"}, {"at": 0.5, "quit": true}])");
  RunResult r = run(base({"--dt", "0.02", "--seconds", "3", "--script", s, "--log-times", "--print-store"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::regex stamped(R"(^\d+\.\d\d\t.*)");
  for (auto& line : r.lines()) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
  // Time has already moved on when the first frame logs, so the first stamp is one step, 0.02, and
  // not 0.00.
  EXPECT_EQ(r.lines().front().rfind("0.02\tRunnerProbe: start Probe roll ", 0), 0u) << r.log;
  EXPECT_TRUE(r.has("0.50\t@print Probe active=true")) << "25 frames of 0.02 s reach 0.5 s\n" << r.log;
  EXPECT_TRUE(r.has("0.50\t--- store")) << "quit ends the run in that frame\n" << r.log;

  RunResult plain = run(base({"--dt", "0.02", "--seconds", "0.1"}));
  EXPECT_EQ(plain.lines().front().rfind("RunnerProbe: start Probe roll ", 0), 0u) << plain.log;
}

TEST_F(Runner, FrameAndTimeLimits) {
  // Whichever limit is reached first ends the run: 1 s or 3 frames of 0.1 s stops at 0.30. Steps
  // such as 0.1 and 0.02 have no exact binary form, so their sum can land slightly beside the
  // limit; the exact stamps make sure this costs no extra or missing frame.
  const struct {
    std::vector<std::string> args;
    const char* last;
  } cases[] = {
      {{"--frames", "7", "--dt", "0.1"}, "0.70\t--- store"},
      {{"--seconds", "1", "--dt", "0.25"}, "1.00\t--- store"},
      {{"--seconds", "1", "--dt", "0.02"}, "1.00\t--- store"},
      {{"--seconds", "1", "--frames", "3", "--dt", "0.1"}, "0.30\t--- store"},
      {{"--seconds", "0.3", "--frames", "30", "--dt", "0.1"}, "0.30\t--- store"},
      {{"--seconds", "0.5"}, "0.50\t--- store"},  // 30 frames of the default 1/60 s
  };
  for (auto& c : cases) {
    auto args = base(c.args);
    args.push_back("--log-times");
    args.push_back("--print-store");
    RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = r.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.last) << c.args[1] << " " << c.args[3];
  }
}

TEST_F(Runner, DataFolderTroubleIsAWarningOnStandardErrorAndAFailedLastSaveIsTheExitStatus) {
  // A data folder that is a file: one warning on standard error, the run goes on in memory.
  write_file(tmp.path() / "plain-file", "not a folder");
  RunResult unusable = run({"--headless", "--content", content.string(), "--data-dir",
                            (tmp.path() / "plain-file").string(), "--frames", "2", "--print-store"});
  EXPECT_EQ(unusable.status, 0);
  // One line for the whole run, although it also ends with nowhere to save. Status 0 goes with it:
  // an unusable folder alone does not make the run fail.
  ASSERT_EQ(split_lines(unusable.err).size(), 1u) << unusable.err;
  EXPECT_EQ(unusable.err.rfind("skyrope: warning: Progress database ", 0), 0u) << unusable.err;
  EXPECT_NE(unusable.err.find("memory only"), std::string::npos) << unusable.err;
  EXPECT_EQ(unusable.log.find("Progress database"), std::string::npos) << "not in the log as well";

  // The last save cannot go through (another program holds the write lock): said, and the status is 1.
  const fs::path data = tmp.path() / "locked";
  // Creates the database first, so that the lock below is taken on a file the runner has already
  // set up.
  RunResult first = run({"--headless", "--content", content.string(), "--data-dir", data.string(), "--frames", "1"});
  ASSERT_EQ(first.status, 0) << first.err;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data / "progress.db").c_str(), &other), SQLITE_OK);
  // A second connection holds the lock until the ROLLBACK after the run, so the runner meets it at
  // its last save too. The script writes a value so that there is something to save.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  RunResult locked = run({"--headless", "--content", content.string(), "--data-dir", data.string(), "--frames", "3",
                          "--script", script(R"([{"at": 0, "store": {"coins": 5}}])")});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // 1 sets this apart from the 2 for bad options: the run itself took place, but its result was
  // lost.
  EXPECT_EQ(locked.status, 1);
  ASSERT_EQ(split_lines(locked.err).size(), 1u) << locked.err;
  EXPECT_EQ(locked.err.rfind("skyrope: progress could not be saved (", 0), 0u) << locked.err;
}

// A FIFO named like the database (or its log) would block SQLite's open
// for good: it is never opened, the run goes on in memory with one warning.
TEST_F(Runner, AFifoInPlaceOfTheProgressDatabaseIsAWarningNotAHang) {
  for (const char* name : {"progress.db", "progress.db-wal"}) {
    const fs::path data = tmp.path() / (std::string("fifo-") + name);
    fs::create_directories(data);
    // With the name taken by a FIFO that nobody writes to, a plain open for reading would wait.
    // Getting past the run() below at all is half of what is checked.
    ASSERT_EQ(mkfifo((data / name).c_str(), 0600), 0);
    RunResult r = run({"--headless", "--content", content.string(), "--data-dir", data.string(), "--frames", "2"});
    EXPECT_EQ(r.status, 0) << name;
    ASSERT_EQ(split_lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("not a regular file); progress is kept in memory only"), std::string::npos) << r.err;
  }
}

// An output that cannot be written is an error of the run (status 1, one
// line saying which); a stored value JSON cannot hold is printed by name.
TEST_F(Runner, OutputsThatCannotBeWrittenAreOneLineAndStatusOne) {
  // On Linux, /dev/full opens normally and refuses every write, so the error can show only once
  // log text is really written out. The --log here is the test's own, hence no added one.
  RunResult full_log = run(base({"--frames", "3", "--print-store", "--log", "/dev/full"}), /*add_log=*/false);
  EXPECT_EQ(full_log.status, 1);
  EXPECT_EQ(full_log.err, "skyrope: could not write the log to /dev/full (No space left on device)\n");

  // --print-store with standard output on a full device.
  std::fflush(stdout);
  // Standard output is flushed first so that earlier test output does not end up on the full
  // device, then a copy of the descriptor is kept for putting it back.
  const int saved_stdout = ::dup(STDOUT_FILENO);
  const int full = ::open("/dev/full", O_WRONLY);
  // Checked before anything is redirected, so a failure here leaves standard output as it was.
  ASSERT_GE(full, 0);
  ::dup2(full, STDOUT_FILENO);
  ::close(full);
  RunResult full_stdout = run(base({"--frames", "3", "--print-store"}), /*add_log=*/false);
  // Whatever is still buffered is pushed at the full device while it is in place. The failure
  // leaves an error mark on stdout, so clearerr removes it before the real descriptor returns and
  // the test output goes on.
  std::fflush(stdout);
  std::clearerr(stdout);
  ::dup2(saved_stdout, STDOUT_FILENO);
  ::close(saved_stdout);
  EXPECT_EQ(full_stdout.status, 1);
  EXPECT_EQ(full_stdout.err, "skyrope: could not write the log to standard output (No space left on device)\n");

  const fs::path data = tmp.path() / "odd-floats";
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(data / "progress.db"));
    // JSON has no numbers for infinity or NaN, so these are expected back as strings. The block
    // closes the test's store before the run opens the same file.
    store.set_float("far", std::numeric_limits<float>::infinity());
    store.set_float("below", -std::numeric_limits<float>::infinity());
    store.set_float("odd", std::numeric_limits<float>::quiet_NaN());
  }
  RunResult printed = run({"--headless", "--content", content.string(), "--data-dir", data.string(), "--frames", "1",
                           "--print-store"});
  EXPECT_EQ(printed.lines().back(), R"({"below":"-Infinity","far":"Infinity","odd":"NaN"})");
}

TEST_F(Runner, HelpNamesEveryOptionAndTheScenes) {
  ::testing::internal::CaptureStdout();
  RunResult r = run({"--content", content.string(), "--help"}, /*add_log=*/false);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 0);
  // Each name must begin a line after two spaces, so a mention inside another description does not
  // count. The space after "--log " and "--bot " keeps "--log-times" and "--bot-levels" from
  // matching in their place.
  for (const char* option : {"--headless", "--window", "--fullscreen", "--screenshot", "--content", "--scene", "--data-dir",
                             "--dt", "--seconds", "--frames", "--script", "--store-seed", "--print-store", "--log ",
                             "--log-times", "--seed", "--trace", "--bot ", "--bot-levels", "--components"})
    EXPECT_NE(out.find("\n  " + std::string(option)), std::string::npos) << option << " is not described";
  EXPECT_NE(out.find("more than 0 and at most 1"), std::string::npos) << "ranges are given";
  EXPECT_NE(out.find(": Main, Other, Bad\n"), std::string::npos) << out;
}

TEST_F(Runner, ScriptsPrintAndSetTransforms) {
  // The button gets its local position before its parent is moved and scaled. The local value must
  // come back unchanged while the world position follows the parent. The last entry gives a string
  // where three numbers are needed.
  const std::string s = script(R"([
    {"at": 0, "set": "UI/Button", "component": "Transform", "field": "localPosition", "value": [1, 2, 3]},
    {"at": 0, "set": "UI", "component": "Transform", "field": "position", "value": [10, 0, 0]},
    {"at": 0, "set": "UI", "component": "Transform", "field": "localScale", "value": [2, 2, 2]},
    {"at": 0, "set": "UI/Button", "component": "Transform", "field": "eulerAngles", "value": [0, 90, 0]},
    {"at": 0.1, "print": "UI/Button", "component": "Transform", "field": "localPosition"},
    {"at": 0.1, "print": "UI", "component": "Transform", "field": "localScale"},
    {"at": 0.1, "print": "UI/Button", "component": "Transform", "field": "eulerAngles"},
    {"at": 0.1, "print": "UI/Button", "component": "Transform", "field": "position"},
    {"at": 0.1, "set": "UI", "component": "Transform", "field": "position", "value": "here"}
  ])");
  RunResult r = run(base({"--seconds", "0.2", "--script", s}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has("@print UI/Button Transform.localPosition=[1.0,2.0,3.0]")) << r.log;
  EXPECT_TRUE(r.has("@print UI Transform.localScale=[2.0,2.0,2.0]")) << r.log;
  // Only y and z of the angles are fixed, by the check below; what comes back for x is left open.
  EXPECT_NE(r.log.find("@print UI/Button Transform.eulerAngles=["), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(",90.0,0.0]\n"), std::string::npos) << r.log;
  // Under a parent at x 10 scaled 2: (1, 2, 3) lands at (12, 4, 6).
  EXPECT_TRUE(r.has("@print UI/Button Transform.position=[12.0,4.0,6.0]")) << r.log;
  // A value of the wrong kind is reported in the log and the run goes on, as the status of 0 above
  // shows. A bad script file, in contrast, is refused before the run with status 2.
  EXPECT_NE(r.log.find("@set UI Transform.position: expected an array of 3 numbers"), std::string::npos) << r.log;
}

TEST_F(Runner, SceneByNameOrIndexAndDataDir) {
  // Indexes count from 0 in the build list Main, Other, Bad, so 1 means Other.
  RunResult by_index = run(base({"--scene", "1", "--frames", "1"}));
  EXPECT_EQ(by_index.lines().front().rfind("RunnerProbe: start Elsewhere", 0), 0u) << by_index.log;
  RunResult by_name = run(base({"--scene", "Other", "--frames", "1"}));
  // Whole logs can be compared, roll included, because two runs without --seed start from the same
  // random numbers.
  EXPECT_EQ(by_name.log, by_index.log);
  RunResult first = run(base({"--frames", "1"}));
  EXPECT_EQ(first.lines().front().rfind("RunnerProbe: start Probe", 0), 0u) << "build index 0 by default";

  const fs::path data = tmp.path() / "data-here";
  RunResult stored = run({"--headless", "--content", content.string(), "--data-dir", data.string(), "--frames", "1"});
  EXPECT_EQ(stored.status, 0);
  EXPECT_TRUE(fs::exists(data / "progress.db"));
}

TEST_F(Runner, LogGoesToStandardOutputWithoutLogFile) {
  ::testing::internal::CaptureStdout();
  RunResult r = run(base({"--frames", "2", "--print-store"}), /*add_log=*/false);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(out.find("RunnerProbe: start Probe"), std::string::npos) << out;
  // base() gave a new data folder and there is no seed or script, so the printed store is an empty
  // object.
  EXPECT_NE(out.find("--- store\n{}\n"), std::string::npos) << out;
}

TEST_F(Runner, ScriptEntries) {
  // One run that covers the kinds of entry together with their failures: absent objects,
  // components and fields, and clicks that cannot land. Frames are 0.1 s, so an entry at 0.2
  // belongs to the second frame. The last entry has the earliest time, which shows that entries
  // need not be listed in order of time.
  const std::string s = script(R"([
    {"at": 0.2, "print": "Probe"},
    {"at": 0.2, "print": "UI/Off"},
    {"at": 0.2, "print": "Probe", "component": "RunnerProbe", "field": "value"},
    {"at": 0.2, "print": "Probe", "component": "RunnerProbe"},
    {"at": 0.2, "print": "Probe", "component": "Slider"},
    {"at": 0.2, "print": "UI/Slider", "component": "Slider", "field": "value"},
    {"at": 0.2, "print": "Probe", "component": "RunnerProbe", "field": "nope"},
    {"at": 0.2, "print": "Nobody"},
    {"at": 0.3, "print": "Probe", "component": "RunnerProbe", "field": "value"},
    {"at": 0.3, "set": "Probe", "component": "RunnerProbe", "field": "value", "value": 42},
    {"at": 0.3, "print": "Probe", "component": "RunnerProbe", "field": "value"},
    {"at": 0.4, "click": "UI/Button"},
    {"at": 0.4, "click": "UI/Off"},
    {"at": 0.4, "click": "UI/Locked"},
    {"at": 0.4, "click": "Probe"},
    {"at": 0.4, "click": "Nobody"},
    {"at": 0.4, "slide": "UI/Slider", "value": 0.75},
    {"at": 0.4, "call": "Probe", "component": "RunnerProbe", "op": "Echo", "args": ["hi"]},
    {"at": 0.4, "call": "Probe", "component": "Absent", "op": "Echo"},
    {"at": 0.5, "print": "Probe", "component": "RunnerProbe", "field": "frames"},
    {"at": 0.5, "print": "Probe", "component": "RunnerProbe", "field": "fixed"},
    {"at": 0.6, "press": "Jump"},
    {"at": 0.8, "hold": "Crouch", "for": 0.3},
    {"at": 0.9, "axis": "Horizontal", "value": 0.5},
    {"at": 0.9, "print": "Probe", "component": "RunnerProbe", "field": "axis"},
    {"at": 1.0, "print": "Probe", "component": "RunnerProbe", "field": "axis"},
    {"at": 1.2, "set": "UI", "component": "Transform", "field": "nope", "value": 1},
    {"at": 1.3, "set": "Probe", "component": "RunnerProbe", "field": "value", "value": "many"},
    {"at": 1.5, "quit": true},
    {"at": 0.1, "store": {"early": 1}}
  ])");
  RunResult r = run(base({"--dt", "0.1", "--seconds", "5", "--script", s, "--log-times", "--print-store"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Order matters as much as text. A press lasts one frame, so Jump goes down at 0.60 and up at
  // 0.70. Crouch is held for 0.3 s from 0.80 and comes up at 1.10. The early store entry and the
  // successful set add no line of their own, so neither is listed.
  const std::vector<std::string> expected = {
      "0.10\tRunnerProbe: start Probe roll ",  // a prefix: the roll is the library's
      "0.20\t@print Probe active=true",
      "0.20\t@print UI/Off active=false",
      "0.20\t@print Probe RunnerProbe.value=0",
      "0.20\t@print Probe RunnerProbe enabled=true",
      "0.20\t@print Probe Slider absent",
      "0.20\t@print UI/Slider Slider.value=0.0",
      "0.20\t@missing Probe RunnerProbe.nope",
      "0.20\t@missing Nobody",
      "0.30\t@print Probe RunnerProbe.value=0",  // same-time entries run in file order
      "0.30\t@print Probe RunnerProbe.value=42",
      "0.40\tRunnerProbe: echo clicked",
      "0.40\t@click ignored UI/Off",
      "0.40\t@click ignored UI/Locked",
      "0.40\t@click ignored Probe",
      "0.40\t@missing Nobody",
      "0.40\tRunnerProbe: level 0.75",
      "0.40\tRunnerProbe: echo hi",
      "0.40\t@missing Probe Absent",
      "0.50\t@print Probe RunnerProbe.frames=4",  // before this frame's Update
      "0.50\t@print Probe RunnerProbe.fixed=15",  // and before its physics steps
      "0.60\tRunnerProbe: Jump down",             // input is polled before the entries
      "0.70\tRunnerProbe: Jump up",
      "0.80\tRunnerProbe: Crouch down",
      "0.90\t@print Probe RunnerProbe.axis=0.0",
      "1.00\t@print Probe RunnerProbe.axis=0.5",
      "1.10\tRunnerProbe: Crouch up",
      "1.20\t@missing UI Transform.nope",
  };
  auto lines = r.lines();
  // The three further lines are the refused set, the store heading and the store itself. ASSERT
  // stops the test here, since the indexing below needs them to exist.
  ASSERT_GE(lines.size(), expected.size() + 3) << r.log;
  EXPECT_EQ(lines[0].rfind(expected[0], 0), 0u) << r.log;
  for (size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i << "\n" << r.log;
  EXPECT_EQ(lines[expected.size()].rfind("1.30\t@set Probe RunnerProbe.value: ", 0), 0u) << lines[expected.size()];
  EXPECT_EQ(lines[expected.size() + 1], "1.50\t--- store") << "quit ends the run";
  EXPECT_EQ(lines[expected.size() + 2], "1.50\t{\"early\":1}");
}

TEST_F(Runner, SameSceneAndScriptTwiceGiveTheSameLogAndStore) {
  const std::string s = script(R"([
    {"at": 0.5, "call": "Probe", "component": "RunnerProbe", "op": "Roll"},
    {"at": 1.0, "click": "UI/Button"},
    {"at": 1.5, "call": "Probe", "component": "RunnerProbe", "op": "Roll"},
    {"at": 2.0, "store": {"x": 0.5}}
  ])");
  auto once = [&](const std::string& seed) {
    // base() is called inside the lambda so that every run starts with an empty store. With a
    // shared folder the second run would begin with the first one's "roll" and "x".
    return run(base({"--seconds", "3", "--script", s, "--seed", seed, "--log-times", "--print-store"}));
  };
  RunResult a = once("7"), b = once("7"), c = once("8");
  ASSERT_EQ(a.status, 0) << a.err;
  // The log ends with the printed store, so equal logs mean equal stores too.
  EXPECT_EQ(a.log, b.log);
  // The run lasts its full 3 s, and keys are sorted, so "roll" comes before "x".
  EXPECT_NE(a.log.find("--- store\n3.00\t{\"roll\":"), std::string::npos) << a.log;
  EXPECT_NE(a.log, c.log) << "--seed changes the engine's random numbers";

  // The shipped demo, the same way.
  const std::string demo = (source_content_dir() / "scripts" / "demo.json").string();
  // base() is not used because the content folder is another one, so the data folder is numbered
  // here. runs_ is read before run() raises it, which gives d1 and d2 separate folders.
  auto demo_run = [&] {
    return run({"--headless", "--content", source_content_dir().string(), "--scene", "Demo", "--seconds", "6",
                "--script", demo, "--data-dir",
                (tmp.path() / ("demo" + std::to_string(runs_))).string(), "--print-store", "--log-times"});
  };
  RunResult d1 = demo_run(), d2 = demo_run();
  ASSERT_EQ(d1.status, 0) << d1.err;
  EXPECT_EQ(d1.log, d2.log);
  EXPECT_NE(d1.log.find("@print "), std::string::npos) << d1.log;
  EXPECT_NE(d1.log.find("demo: tick 1"), std::string::npos) << d1.log;
  EXPECT_NE(d1.log.find("@click ignored Canvas/Button"), std::string::npos) << d1.log;
  // Pins the demo's final store, so a change to the demo scene or its script that alters these two
  // values has to be matched here.
  EXPECT_EQ(d1.lines().back(), "6.00\t{\"demo_clicks\":2,\"demo_volume\":0.8}") << d1.log;
}

}  // namespace
}  // namespace sky::test
