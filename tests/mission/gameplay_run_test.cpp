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

// content/scripts/mission_demo.json, the README's mission demo: level 0, two
// kills, then two bombs; the player takes one hit on the way. Enemy deaths are
// reported the way the hit-reaction code reports them.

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
    "@print Targets/Level0/Thug1 active=true",
    "@print HUD/InGameUI/TotalNum Text.text=\"2\"",
    "@print GameController/Player HealthManager.health=375.0",
    "@print GameController/Player/HealthBar/Fill Image.fillAmount=0.75",
    "@print HUD/InGameUI/Num Text.text=\"1\"",
    "@print Targets/Level0/Thug1 active=false",
    "@print Targets/Level0/Bomb1 active=true",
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

TEST(GameplayRun, ScriptPlaysLevelZeroFromStartToTheSuccessPanel) {
  TempDir dir;
  RunnerOptions o = headless_run_options("GamePlay 2", dir.path());
  o.seconds = 30;
  o.script = source_content_dir() / "scripts" / "mission_demo.json";
  o.print_store = true;
  ASSERT_EQ(run_skyrope(o), 0);
  EXPECT_EQ(read_lines(o.log_file), kExpected);
}

}  // namespace
}  // namespace sky::test
