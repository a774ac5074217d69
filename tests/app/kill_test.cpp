// The runner as a child process, stopped from outside while it writes keys
// every tenth of a second: after SIGKILL every write older than the store's
// one-second window is on disk and no entry is half there; after SIGTERM the
// run ends as a quit does, with nothing lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/store/kv_store.h"
#include "support/fixture.h"

extern char** environ;

namespace sky::test {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 20000;  // 2000 s of writes: far more than any run here reaches
constexpr double kEvery = 0.1;

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

/// A running skyrope whose log (stamped with real time) comes through a pipe.
class Child {
public:
  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all{SKYROPE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, SKYROPE_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }
  /// Reads log lines until one stamped at `seconds` or later; returns that stamp (-1 at the end of the output).
  double read_until(double seconds) {
    while (read_line()) {
      double stamp = -1;
      if (std::sscanf(lines_.back().c_str(), "%lf\t", &stamp) == 1 && stamp >= seconds) return stamp;
    }
    return -1;
  }
  void signal(int s) { ::kill(pid_, s); }
  /// Stops reading, as `| head` does once it has what it wants: the child's next write finds no reader.
  void close_output() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
  }
  /// Waits for the end; returns the exit status, or 128 + the signal that ended it.
  int wait() {
    while (read_line()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::vector<std::string>& lines() const { return lines_; }

private:
  /// Appends the next whole line, however long: the printed store grows with
  /// every entry and passes any fixed buffer on a slow machine.
  bool read_line() {
    if (!out_) return false;
    char* line = nullptr;
    size_t capacity = 0;
    const ssize_t length = ::getline(&line, &capacity, out_);
    if (length >= 0) lines_.emplace_back(line, static_cast<size_t>(length));
    std::free(line);
    return length >= 0;
  }

  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  std::vector<std::string> lines_;
};

class Kill : public ::testing::Test {
protected:
  void SetUp() override {
    write_file(content / "build.json", R"({"scenes": ["Main"], "layers": ["Default"]})");
    write_file(content / "scenes" / "Main.json", R"({"objects": [{"id": "p", "name": "Probe"}]})");
    // Entry i writes an int and a string that must arrive together, and a print that dates the frame.
    std::ofstream s(script);
    for (int i = 0; i < kEntries; ++i) {
      const double at = i * kEvery;
      s << nlohmann::json{{"at", at}, {"store", {{key(i), i}, {key(i) + "-text", "entry " + std::to_string(i)}}}}.dump()
        << "\n"
        << nlohmann::json{{"at", at}, {"print", "Probe"}}.dump() << "\n";
    }
  }
  static std::string key(int i) {
    char k[16];
    std::snprintf(k, sizeof k, "k%05d", i);
    return k;
  }
  std::vector<std::string> args() const {
    return {"--headless", "--content", content.string(), "--data-dir", data.string(), "--dt", "0.02",
            "--script", script.string(), "--log-times", "--print-store"};
  }
  /// What a fresh open of the data folder finds.
  std::map<std::string, KeyValueStore::Value, std::less<>> on_disk() const {
    LogCapture quiet;
    KeyValueStore store;
    EXPECT_TRUE(store.open(data / "progress.db"));
    return store.entries();
  }
  /// Entries are on disk whole and in order: a run of 0..n-1 with nothing after; returns n.
  int whole_prefix(const std::map<std::string, KeyValueStore::Value, std::less<>>& keys) const {
    int n = 0;
    while (keys.count(key(n))) {
      EXPECT_EQ(keys.at(key(n)), KeyValueStore::Value(n)) << key(n);
      EXPECT_EQ(keys.count(key(n) + "-text"), 1u) << key(n) << " arrived without its text";
      if (keys.count(key(n) + "-text")) {
        EXPECT_EQ(keys.at(key(n) + "-text"), KeyValueStore::Value("entry " + std::to_string(n)));
      }
      ++n;
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(2 * n)) << "entries after a gap";
    return n;
  }

  TempDir tmp;
  fs::path content = tmp.path() / "content";
  fs::path data = tmp.path() / "data";
  fs::path script = tmp.path() / "writes.json";
};

TEST_F(Kill, SigkillKeepsEveryWriteOlderThanTheWindowWhole) {
  // Killed at several moments of the run (real seconds of the child's clock).
  for (double moment : {0.35, 2.05, 6.5, 13.37}) {
    SCOPED_TRACE(moment);
    fs::remove_all(data);
    Child child(args());
    const double seen = child.read_until(moment);
    ASSERT_GE(seen, moment) << "the child ended early";
    child.signal(SIGKILL);
    EXPECT_EQ(child.wait(), 128 + SIGKILL);
    const int whole = whole_prefix(on_disk());
    // Writes are saved once the oldest unsaved one is a second old, at the end of a frame.
    const int must_have = static_cast<int>((seen - 1.0 - 0.05) / kEvery) + 1;
    EXPECT_GE(whole, std::max(0, must_have)) << "seen at " << seen;
  }
}

TEST_F(Kill, SigtermEndsTheRunAsAQuitWithNothingLost) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(data);
    Child child(args());
    ASSERT_GE(child.read_until(4.33), 4.33);
    child.signal(signal);
    EXPECT_EQ(child.wait(), 0);
    const auto& lines = child.lines();
    ASSERT_GE(lines.size(), 3u);
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    EXPECT_NE(lines[lines.size() - 3].find("@quit on " + name), std::string::npos) << lines[lines.size() - 3];
    EXPECT_NE(lines[lines.size() - 2].find("--- store"), std::string::npos);
    // Everything the run had written is on disk: exactly what it printed at the end.
    const auto printed = nlohmann::json::parse(lines.back().substr(lines.back().find('\t') + 1));
    const auto keys = on_disk();
    const int whole = whole_prefix(keys);
    EXPECT_GE(whole, 44);
    EXPECT_EQ(printed.size(), keys.size());
    EXPECT_EQ(printed.value(key(whole - 1), -1), whole - 1);
  }
}

// skyrope ... | head: the reader goes away and every later write to the
// pipe fails. That ends the printing, not the game: the run plays to its
// end, saves everything, and exits as usual (no SIGPIPE death).
TEST_F(Kill, AClosedStandardOutputEndsThePrintingNotTheGame) {
  std::vector<std::string> a = args();
  a.push_back("--seconds");
  a.push_back("3");
  Child child(a);
  child.close_output();
  EXPECT_EQ(child.wait(), 0);
  const int whole = whole_prefix(on_disk());
  EXPECT_GE(whole, 30) << "every write of the 3 s run is saved, the one made 0.3 s in among them";
}

}  // namespace
}  // namespace sky::test
