// The dispatcher, remote configuration, analytics and timed rewards, with
// real threads and files; time advances only through pump().
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/services/analytics.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/remote_config.h"
#include "platform/services/sdk_state_store.h"
#include "platform/services/service_trace.h"
#include "platform/services/timed_rewards.h"
#include "platform/engine/worker_thread.h"

namespace fs = std::filesystem;
using namespace sky;

namespace {

// Gives each test a folder named after the running test. It can only be built while a test runs,
// since the name comes from current_test_info(); fixture members qualify, because the fixture is
// built per test.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() /
           ("sky_services_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reached the destructor, so its leftovers are cleared before the
    // folder is made anew.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((path / name).parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file when
    // write() returns. A second write to the same name replaces the old text.
    std::ofstream(path / name) << text;
  }
};

// Returns the whole file, or an empty string when it cannot be opened.
std::string read_file(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Before the first pump the clock stands at 0, so the delays here are also the due times. The two
// 0.5 entries show that equal due times fall back to post order.
TEST(MainThreadDispatcher, DeliversOnlyAtPumpInDueThenPostOrder) {
  MainThreadDispatcher d;
  std::vector<std::string> seen;
  d.post_after(0.5, [&] { seen.push_back("b@0.5"); });
  d.post_after(0.2, [&] { seen.push_back("a@0.2"); });
  d.post_after(0.5, [&] { seen.push_back("c@0.5"); });
  d.post_after(0, [&] {
    seen.push_back("now");
    d.post_after(0, [&] { seen.push_back("posted while pumping"); });
  });
  EXPECT_TRUE(seen.empty());  // nothing runs outside pump
  d.pump(0.1);
  EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
  d.pump(0.49);
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "posted while pumping", "a@0.2"}));
  d.pump(0.5);
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "posted while pumping", "a@0.2", "b@0.5", "c@0.5"}));
  EXPECT_EQ(d.pending(), 0u);
}

// The pump at 10 sets the clock, so a delay of 1 is due at 11: not at 10.99, but at exactly 11.
// The second post would be due at 12, and the pump at 20 shows that clear() removed it.
TEST(MainThreadDispatcher, LatencyCountsFromTheLatestPumpAndClearDrops) {
  MainThreadDispatcher d;
  d.pump(10);
  int runs = 0;
  d.post_after(1, [&] { ++runs; });
  d.pump(10.99);
  EXPECT_EQ(runs, 0);
  d.pump(11);
  EXPECT_EQ(runs, 1);
  d.post_after(1, [&] { ++runs; });
  d.clear();
  d.pump(20);
  EXPECT_EQ(runs, 1);
}

TEST(MainThreadDispatcher, WorkerAnswerWaitsForItsDueTimeAndKeepsPostOrder) {
  MainThreadDispatcher d;
  WorkerThread worker;
  std::vector<std::string> seen;
  // The outer lambda is the work for the worker, and the callback it returns is what the
  // dispatcher delivers. Its place in the order is taken here, at the post, so it comes before
  // "plain", which is also due at 1.
  d.post_work(worker, 1, [&]() -> MainThreadDispatcher::Callback { return [&] { seen.push_back("worker"); }; });
  d.post_after(1, [&] { seen.push_back("plain"); });
  worker.drain();  // the work is done, but its answer is not due yet
  d.pump(0.5);
  EXPECT_TRUE(seen.empty());
  d.pump(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"worker", "plain"}));
}

// Pins the exact text of a trace line: an empty third argument prints as a dash and one with a
// space is quoted. String details are quoted even when they are one word, unless made with
// D::word.
TEST(ServiceTrace, LineFormat) {
  using D = ServiceTrace::Detail;
  EXPECT_EQ(ServiceTrace::format("ads", "rewarded.earned_reward", "skyrope/rewarded", "ok",
                                 {D("amount", 2.5), D("type", "coins")}),
            "@ads rewarded.earned_reward skyrope/rewarded ok amount=2.5 type=\"coins\"");
  EXPECT_EQ(ServiceTrace::format("consent", "update.done", "", "ok",
                                 {D::word("status", "required"), D("form_available", true)}),
            "@consent update.done - ok status=required form_available=true");
  EXPECT_EQ(ServiceTrace::format("analytics", "log_event", "two words", "ok", {D("n", 9000000000LL)}),
            "@analytics log_event \"two words\" ok n=9000000000");
  // A new trace is silent until enabled, which is why the tests that count log lines can pass one
  // along without its lines being counted.
  ServiceTrace trace;
  LogCapture log;
  trace.line("remote", "activate", "", "pending");
  EXPECT_EQ(log.text(), "");
  trace.set_enabled(true);
  trace.line("remote", "activate", "", "pending");
  EXPECT_EQ(log.text(), "@remote activate - pending\n");
}

// The order of the members matters: remote is built from the four above it, so it must be declared
// after them, and it is then destroyed before them.
struct RemoteFixture : ::testing::Test {
  TempDir dir;
  MainThreadDispatcher dispatcher;
  WorkerThread io;
  ServiceTrace trace;
  RemoteConfig remote{dispatcher, io, trace, dir.path};
  // Kept across calls, so a second fetch_and_activate() in one test carries on from the first
  // one's time instead of turning the clock back.
  double t = 0;

  // Fetches and activates, pumping frames of 0.1 s; returns the fetch result.
  bool fetch_and_activate() {
    // Here -1 means no answer yet, 0 is false and 1 is true. Activation is started from the fetch
    // callback whatever the fetch gave, so the loop can wait for activated alone, for at most 100
    // pumps.
    int fetched = -1, activated = -1;
    remote.fetch([&](bool ok) {
      fetched = ok;
      remote.activate([&](bool a) { activated = a; });
    });
    for (int i = 0; i < 100 && activated < 0; ++i) dispatcher.pump(t += 0.1);
    EXPECT_GE(activated, 0);
    return fetched == 1;
  }
};

TEST_F(RemoteFixture, FetchOkThenActivateGivesTheDocumentsValues) {
  // The values mix JSON types on purpose: the string "false" and the bool true both read as
  // booleans, and the number 3 reads back as the text "3".
  dir.write("config/remote_config.json", R"({"Inter1": "unit-x", "PauseAd": "false", "HomeAd": true, "Level": 3})");
  remote.apply_settings({{"fetch_latency", 0.5}}, "test");
  bool answered = false;
  remote.fetch([&](bool ok) { answered = ok; });
  dispatcher.pump(0.4);
  EXPECT_FALSE(answered);  // latency
  dispatcher.pump(0.5);
  EXPECT_TRUE(answered);
  EXPECT_EQ(remote.get_value("Inter1").string_value(), "");  // fetched, not yet active
  // Each flag starts as the opposite of what is expected, so a callback that never ran would fail
  // the checks below.
  bool first = false, second = true;
  remote.activate([&](bool a) { first = a; });
  dispatcher.pump(0.6);
  remote.activate([&](bool a) { second = a; });
  dispatcher.pump(0.7);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);  // nothing new to activate
  EXPECT_EQ(remote.get_value("Inter1").string_value(), "unit-x");
  EXPECT_EQ(remote.get_value("Inter1").source, ConfigValue::Source::Remote);
  EXPECT_FALSE(remote.get_value("PauseAd").boolean_value());
  EXPECT_TRUE(remote.get_value("HomeAd").boolean_value());
  EXPECT_EQ(remote.get_value("Level").string_value(), "3");
  EXPECT_EQ(remote.get_value("Missing").source, ConfigValue::Source::Static);
}

TEST_F(RemoteFixture, MissingOrMalformedDocumentIsOneLogLineAndEmptyValues) {
  const std::string deep = "{\"Inter1\": " + std::string(70000, '[') + std::string(70000, ']') + "}";
  const fs::path outside = dir.path.parent_path() / (dir.path.filename().string() + "-outside.json");
  // This is a valid document, so if either "outside" case were let through, Inter1 would read
  // "from outside" and not come back empty.
  std::ofstream(outside) << R"({"Inter1": "from outside"})";
  const struct {
    const char* what;
    const char* text;  // the document; null: none
    std::string source;
    const char* says;
  } cases[] = {
      {"missing", nullptr, "config/remote_config.json", "cannot read"},
      {"malformed", "{\"Inter1\": ", "config/remote_config.json", "config/remote_config.json: bad JSON at byte"},
      {"not an object", "[1, 2]", "config/remote_config.json", "is not a JSON object"},
      {"number past double range", "{\"Level\": 1e400}", "config/remote_config.json", "number overflow"},
      {"nested too deep", deep.c_str(), "config/remote_config.json", "nested deeper than"},
      {"a folder", nullptr, "config", "not a regular file"},
      {"outside by an absolute path", nullptr, outside.string(), "outside the content and data folders"},
      {"outside by ..", nullptr, "../" + outside.filename().string(), "leads outside"},
  };
  // The cases share one folder and depend on their order: "a folder" finds config there only
  // because earlier cases wrote a document into it, and the remove below deletes just the file.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir.path / "config/remote_config.json");
    if (c.text) dir.write("config/remote_config.json", c.text);
    remote.apply_settings({{"source", c.source}}, "test");
    LogCapture log;
    EXPECT_FALSE(fetch_and_activate());
    EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
    // rfind with position 0 can match only at the start, so this checks that the line begins with
    // the prefix.
    EXPECT_EQ(log.text().rfind("remote config: fetch failed: ", 0), 0u) << log.text();
    EXPECT_NE(log.text().find(c.says), std::string::npos) << log.text();
    EXPECT_EQ(remote.get_value("Inter1").string_value(), "");
    EXPECT_FALSE(remote.get_value("PlayAd").boolean_value());
    EXPECT_EQ(remote.last_fetch_status(), RemoteConfig::FetchStatus::Failure);
  }
  // This file lies beside the test's folder, not in it, so TempDir would leave it behind.
  fs::remove(outside);
}

TEST_F(RemoteFixture, CachedFetchDoesNotRereadUntilSettingsChange) {
  dir.write("config/remote_config.json", R"({"Inter1": "first"})");
  ASSERT_TRUE(fetch_and_activate());
  dir.write("config/remote_config.json", R"({"Inter1": "second"})");
  // A fetch answered from the cache still counts as a success. The helper returns the fetch result
  // and not the activation's, so this holds although the values stay the same.
  ASSERT_TRUE(fetch_and_activate());
  EXPECT_EQ(remote.get_value("Inter1").string_value(), "first");  // within the cache expiry
  // Names the same file by its absolute path, which is accepted because it lies inside the folder.
  // The settings have changed, so the next fetch reads the file again.
  remote.apply_settings({{"source", (dir.path / "config/remote_config.json").string()}}, "test");
  ASSERT_TRUE(fetch_and_activate());
  EXPECT_EQ(remote.get_value("Inter1").string_value(), "second");
}

// Case is ignored, and text that is not a known word for true gives false, so "2" is false
// although it is a nonzero number.
TEST(ConfigValue, BooleanParsing) {
  struct Case { const char* text; bool value; };
  for (auto c : {Case{"true", true}, Case{"TRUE", true}, Case{"1", true}, Case{"yes", true}, Case{"on", true},
                 Case{"t", true}, Case{"false", false}, Case{"0", false}, Case{"", false}, Case{"off", false},
                 Case{"maybe", false}, Case{"2", false}}) {
    EXPECT_EQ(ConfigValue{c.text}.boolean_value(), c.value) << c.text;
  }
}

TEST(Analytics, LinesAreAppendedWithSessionAndFlushed) {
  TempDir dir;
  MainThreadDispatcher dispatcher;
  ServiceTrace trace;
  SdkStateStore state(dir.path / "progress.db");
  fs::path file = dir.path / "data" / "analytics.jsonl";
  {
    // The block ends this object before next_run is made on the same state store, as one run
    // follows another. The session number is kept in that store, which is why it goes from 1 to 2.
    Analytics analytics(dispatcher, trace, state, file);
    EXPECT_EQ(analytics.session_id(), "1");
    dispatcher.pump(1.5);
    analytics.log_event("exit");
    dispatcher.pump(2.25);
    analytics.log_event("settingpoff");
    // Flushed before the read, so that both lines are in the file by then. Their times are those
    // of the latest pump before each event.
    analytics.flush();
    EXPECT_EQ(read_file(file),
              "{\"time\":1.5,\"session\":\"1\",\"name\":\"exit\"}\n"
              "{\"time\":2.25,\"session\":\"1\",\"name\":\"settingpoff\"}\n");
  }
  Analytics next_run(dispatcher, trace, state, file);
  EXPECT_EQ(next_run.session_id(), "2");
}

TEST(Analytics, WriteFailureIsReportedOnceAndPlayGoesOn) {
  TempDir dir;
  // With a regular file where a folder is needed, the path below it cannot be created even by
  // root, which read-only permissions would not ensure.
  dir.write("blocker", "a file where the data folder should be");
  MainThreadDispatcher dispatcher;
  ServiceTrace trace;
  SdkStateStore state("");
  Analytics analytics(dispatcher, trace, state, dir.path / "blocker" / "analytics.jsonl");
  LogCapture log;
  analytics.log_event("exit");
  analytics.log_event("exit");
  dispatcher.pump(0);
  analytics.log_event("exit");
  dispatcher.pump(1);
  analytics.flush();
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_EQ(log.text().rfind("analytics: cannot write ", 0), 0u);
}

TEST(TimedRewards, TableIntervalAndClaimEvent) {
  MainThreadDispatcher dispatcher;
  ServiceTrace trace;
  TimedRewards rewards(dispatcher, trace);
  rewards.apply_settings(nlohmann::json::parse(R"({"interval": 60, "rewards": [
      {"unit": "coins", "reward": 50}, {"unit": "gems", "reward": 2}]})"), "test");
  EXPECT_EQ(rewards.get_reward_by_index(1).unit_name, "gems");
  EXPECT_EQ(rewards.get_reward_by_index(1).reward, 2);
  // An index past the two-row table gives a reward of 0.
  EXPECT_EQ(rewards.get_reward_by_index(7).reward, 0);
  std::vector<int> claimed;
  int id = rewards.subscribe_claim_prize([&](int index) { claimed.push_back(index); });
  EXPECT_TRUE(rewards.claim_prize(0));
  EXPECT_TRUE(claimed.empty());  // delivered at the pump
  dispatcher.pump(1);
  EXPECT_EQ(claimed, (std::vector<int>{0}));
  EXPECT_FALSE(rewards.claim_prize(1));  // the next prize comes 60 s after the claim
  // The wait runs from the claim at time 0 and not from its delivery at 1, so 60 - 1 = 59 seconds
  // are left.
  EXPECT_DOUBLE_EQ(rewards.seconds_until_prize(), 59);
  // At 60 the wait is over, so the claim made through the settings is not too early. Unsubscribing
  // before the pump at 61 is then what keeps index 1 out of the list.
  dispatcher.pump(60);
  rewards.apply_settings({{"claim", 1}}, "script");
  rewards.unsubscribe_claim_prize(id);
  dispatcher.pump(61);
  EXPECT_EQ(claimed, (std::vector<int>{0}));
}
