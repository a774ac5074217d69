// The gameplay scene played headless from start to the success panel by an
// automation script, through the same runner the game ships with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "support/fixture.h"

namespace sky::test {
namespace {

// Level 0: two kills, then two bombs; the player takes one hit on the way.
// Enemy deaths are reported the way the hit-reaction code reports them.
constexpr const char* kScript = R"([
  {"at": 0.5, "print": "Panels/MissionPanel"},
  {"at": 0.5, "print": "IntroCameras/Cam0"},
  {"at": 2.9, "print": "Panels/MissionPanel/Statement", "component": "Text", "field": "text"},
  {"at": 3.1, "print": "Panels/MissionPanel/Statement", "component": "Text", "field": "text"},
  {"at": 3.1, "print": "Voiceovers/Voiceover1"},
  {"at": 3.1, "print": "IntroCameras/Cam0"},
  {"at": 3.1, "print": "DummyCam"},
  {"at": 4.0, "click": "Panels/MissionPanel/Play"},
  {"at": 4.1, "print": "Targets/Thug1"},
  {"at": 4.1, "print": "HUD/InGameUI/TotalNum", "component": "Text", "field": "text"},
  {"at": 5.0, "call": "GameController/Player", "component": "HealthManager", "op": "ApplyDamage", "args": [125.9]},
  {"at": 5.1, "print": "GameController/Player", "component": "HealthManager", "field": "health"},
  {"at": 5.1, "print": "GameController/Player/HealthBar/Fill", "component": "Image", "field": "fillAmount"},
  {"at": 6.0, "call": "ObjectivesHandler", "component": "ObjectivesHandler", "op": "EnemyKilled"},
  {"at": 6.1, "print": "HUD/InGameUI/Num", "component": "Text", "field": "text"},
  {"at": 6.5, "call": "ObjectivesHandler", "component": "ObjectivesHandler", "op": "EnemyKilled"},
  {"at": 6.6, "print": "Targets/Thug1"},
  {"at": 6.6, "print": "Targets/Bomb1"},
  {"at": 6.6, "print": "HUD/InGameUI/Num", "component": "Text", "field": "text"},
  {"at": 7.0, "click": "Targets/Bomb1"},
  {"at": 7.5, "click": "Targets/Bomb2"},
  {"at": 8.4, "print": "Celebration"},
  {"at": 8.6, "print": "Celebration"},
  {"at": 8.6, "print": "HUD"},
  {"at": 20.4, "print": "Panels/SuccessPanel"},
  {"at": 20.6, "print": "Panels/SuccessPanel"},
  {"at": 20.6, "print": "Celebration"},
  {"at": 20.7, "quit": true}
])";

const std::vector<std::string> kExpected = {
    "level-0",
    "hello",
    "@print Panels/MissionPanel active=true",
    "@print IntroCameras/Cam0 active=true",
    "@print Panels/MissionPanel/Statement Text.text=\"\"",
    "@print Panels/MissionPanel/Statement Text.text=\"Knock out the two thugs on the avenue, then defuse both bombs "
    "they planted.\"",
    "@print Voiceovers/Voiceover1 active=true",
    "@print IntroCameras/Cam0 active=false",
    "@print DummyCam active=true",
    "m: 0",
    "@print Targets/Thug1 active=true",
    "@print HUD/InGameUI/TotalNum Text.text=\"2\"",
    "@print GameController/Player HealthManager.health=375.0",
    "@print GameController/Player/HealthBar/Fill Image.fillAmount=0.75",
    "@print HUD/InGameUI/Num Text.text=\"1\"",
    "@print Targets/Thug1 active=false",
    "@print Targets/Bomb1 active=true",
    "@print HUD/InGameUI/Num Text.text=\"0\"",
    "@print Celebration active=false",
    "@print Celebration active=true",
    "@print HUD active=false",
    "@print Panels/SuccessPanel active=false",
    "@print Panels/SuccessPanel active=true",
    "@print Celebration active=false",
    "--- store",
    R"({"CurrentLevel":1,"LevelOpen":3,"Unlocked":1,"coins":200})",
};

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(GameplayRun, ScriptPlaysLevelZeroFromStartToTheSuccessPanel) {
  TempDir dir;
  std::ofstream(dir.path() / "script.json") << kScript;
  RunnerOptions o;
  o.headless = true;
  o.content_dir = source_content_dir();
  o.scene = "GamePlay 2";
  o.data_dir = dir.path() / "data";
  o.seconds = 30;
  o.script = dir.path() / "script.json";
  o.log_file = dir.path() / "run.log";
  o.print_store = true;
  ASSERT_EQ(run_skyrope(o), 0);
  EXPECT_EQ(lines_of(o.log_file), kExpected);
}

}  // namespace
}  // namespace sky::test
