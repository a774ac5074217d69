// The bot plays the city headless through the shipped runner: it wins the
// first levels with the player's own inputs, the store ends up holding what
// those wins pay, and the README's bot demo prints exactly what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

std::vector<std::string> bot_lines(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.rfind("@bot ", 0) == 0) out.push_back(l);
  return out;
}

/// The store as printed after "--- store".
nlohmann::json printed_store(const std::vector<std::string>& log) {
  for (size_t i = 0; i + 1 < log.size(); ++i)
    if (log[i] == "--- store") return nlohmann::json::parse(log[i + 1], nullptr, false);
  return nlohmann::json();
}

struct BotRun {
  TempDir dir;
  RunnerOptions o;
  std::vector<std::string> log;

  BotRun(const std::string& scene, int levels, double seconds, uint32_t seed = 1) {
    o.headless = true;
    o.content_dir = source_content_dir();
    o.scene = scene;
    o.data_dir = dir.path() / "data";  // an empty store
    o.seconds = seconds;
    o.seed = seed;
    o.bot = true;
    o.bot_levels = levels;
    o.print_store = true;
    o.log_file = dir.path() / "run.log";
  }
  int run() {
    const int status = run_skyrope(o);
    log = read_lines(o.log_file);
    return status;
  }
};

TEST(BotRun, WinsTheFirstTwoLevelsFromAnEmptyStoreWithEitherSeed) {
  // From the main menu (play, the suit on show, the level), and from the boot
  // scene with the ad service and its interstitials in the way.
  struct Case {
    const char* scene;
    uint32_t seed;
  } const cases[] = {{"Main Menu", 1}, {"Main Menu", 7}, {"0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " seed " + std::to_string(c.seed));
    BotRun r(c.scene, 2, 300, c.seed);
    ASSERT_EQ(r.run(), 0);
    const auto bot = bot_lines(r.log);
    int won0 = 0, won1 = 0, lost = 0;
    for (const std::string& l : bot) {
      won0 += l.rfind("@bot level 0 won", 0) == 0;
      won1 += l.rfind("@bot level 1 won", 0) == 0;
      lost += l.find(" lost ") != std::string::npos;
    }
    EXPECT_EQ(won0, 1);
    EXPECT_EQ(won1, 1);
    EXPECT_EQ(lost, 0);
    // Every objective of both missions reached in order, each reported once.
    for (const char* line : {"@bot level 0 objective 1/2 kill done", "@bot level 0 objective 2/2 destroy done",
                             "@bot level 1 objective 1/2 destroy done", "@bot level 1 objective 2/2 kill done"})
      EXPECT_EQ(std::count(bot.begin(), bot.end(), line), 1) << line;
    // Kills are the reactions' own reports of real deaths: the game's punch lines name the thugs.
    EXPECT_GE(std::count_if(r.log.begin(), r.log.end(), [](const std::string& l) { return l.rfind("name: Thug", 0) == 0; }),
              10);
    const nlohmann::json store = printed_store(r.log);
    ASSERT_TRUE(store.is_object()) << "no store printed";
    EXPECT_EQ(store.value("coins", -1), 400);
    EXPECT_EQ(store.value("CurrentLevel", -1), 2);
    EXPECT_EQ(store.value("Unlocked", -1), 2);
    EXPECT_EQ(store.value("LevelOpen", -1), 5);
  }
}

TEST(BotRun, TheRunEndsWhenTheBotHasWonWhatItWasAskedFor) {
  BotRun r("GamePlay 2", 1, 300);
  ASSERT_EQ(r.run(), 0);
  const auto bot = bot_lines(r.log);
  ASSERT_FALSE(bot.empty());
  EXPECT_EQ(bot.back().rfind("@bot level 0 won after ", 0), 0u) << bot.back();
  for (const std::string& l : bot) EXPECT_EQ(l.find("level 1"), std::string::npos) << "it went on: " << l;
}

// The README's bot demo: level 0, from the intro to the win.
const std::vector<std::string> kDemo = {
    "level-0",
    "hello",
    "@bot level 0 play",
    "m: 0",
    "name: Thug1",
    "name: Thug1",
    "name: Thug1",
    "name: Thug1",
    "name: Thug1",
    "name: Thug2",
    "name: Thug2",
    "name: Thug2",
    "name: Thug2",
    "name: Thug2",
    "@bot level 0 objective 1/2 kill done",
    "@bot level 0 objective 2/2 destroy done",
    "@bot level 0 won after 28.6 s",
    "--- store",
    R"({"CurrentLevel":1,"LevelOpen":3,"Unlocked":1,"coins":200})",
};

TEST(BotRun, ReadmeDemoOfLevelZero) {
  BotRun r("GamePlay 2", 1, 60);
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(r.log, kDemo);
}

}  // namespace
}  // namespace sky::test
