/*
 * Plays the gameplay scene from the mission intro to each way out and checks what the player would
 * see, hear and have saved. A test builds a fresh TestWorld, seeds the store, loads the level,
 * then steps it at 60 frames a second and reads panels, log, clock and store. The store is seeded
 * before the load because the level index comes from "CurrentLevel". Delays are pinned by two
 * checks, one just before the moment and one just after. GameManager and ObjectivesHandler are
 * reached through their static instance, which belongs to the level loaded last.
 */
#include "mission/game_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "combat/health_manager.h"
#include "gameplay_scene.h"
#include "platform/audio/audio_source.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

/// Records, when its object is switched on, whether the mission statement was already written.
class StatementProbe : public Behaviour {
public:
  // Runs at the moment the voiceover object is switched on, so it catches an order of events
  // inside one frame that checks between steps cannot see.
  void OnEnable() override {
    seen = true;
    statement_written = !text_of_statement().empty();
  }
  // A missing controller or label reads as an empty string, so the probe then reports the
  // statement as not written.
  std::string text_of_statement() {
    GameManager* gm = GameManager::instance.get();
    return gm && gm->Statment ? gm->Statment->text : std::string();
  }
  bool seen = false;
  bool statement_written = false;
};

// ------------------------------------------------------------------ intro

struct IntroRow {
  int level;
  // The first ten levels use the camera of their own index; from level 10 the cameras start over,
  // so level 12 gets camera 2.
  int camera;     // -1: no intro at all
  int voiceover;  // 1..15
  int checkpoints;  // -1 untouched, 0 off, 1 on
  bool marks_video;
  // True when the voiceover is switched on while the statement is still empty; in the table that
  // is level 7 alone.
  bool voiceover_first;
};

// Takes every level through the same 3 s intro in a world of its own, so nothing saved by one row
// reaches the next.
TEST(GameManagerIntro, EachLevelRunsItsRowOfTheIntroTable) {
  const IntroRow rows[] = {
      {0, 0, 1, 1, false, false},   {1, 1, 2, 0, false, false},  {2, 2, 3, -1, false, false},
      {3, 3, 4, -1, false, false},  {4, 4, 5, -1, true, false},  {5, 5, 6, -1, false, false},
      {6, 6, 7, -1, true, false},   {7, 7, 8, -1, false, true},  {8, 8, 9, -1, true, false},
      {9, 9, 10, -1, false, false}, {10, 0, 11, -1, false, false}, {11, 1, 12, -1, true, false},
      {12, 2, 13, -1, false, false}, {13, 3, 14, -1, false, false}, {14, 4, 15, -1, true, false},
  };
  for (const IntroRow& row : rows) {
    SCOPED_TRACE("level index " + std::to_string(row.level));
    TestWorld tw;
    tw.store().set_int("CurrentLevel", row.level);
    tw.load_scene("GamePlay 2");
    tw.find("Checkpoints")->set_active(row.checkpoints == 0);  // so "off" and "on" both show a change
    const std::string voice = "Voiceovers/Voiceover" + std::to_string(row.voiceover);
    // Added before the first step, while the voiceover is still off; added later, the probe could
    // miss the switch it has to record.
    auto* probe = tw.find(voice)->add_component<StatementProbe>();
    tw.step(1, kFrame);

    EXPECT_EQ(tw.log().count("hello"), 1);
    EXPECT_TRUE(active(tw, "Panels/MissionPanel"));
    // Looks at all ten cameras, so a second one left on fails as well as the wrong one.
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(active(tw, "IntroCameras/Cam" + std::to_string(c)), c == row.camera) << "camera " << c;
    if (row.checkpoints >= 0) {
      EXPECT_EQ(active(tw, "Checkpoints"), row.checkpoints == 1);
    }
    // The fallback of -1 tells a key that was not written from one holding 0.
    EXPECT_EQ(tw.store().get_int("rvedio", -1), row.marks_video ? 1 : -1);

    // Statement and voiceover both wait 3 s of game time.
    tw.step_seconds(2.9, kFrame);
    // One frame plus 2.9 s is about 2.92 s, short of the 3 s wait; the 0.2 s step further down
    // brings it to about 3.12 s.
    EXPECT_EQ(text_of(tw, "Panels/MissionPanel/Statement"), "");
    EXPECT_FALSE(probe->seen);
    // Play waits for the statement: a tap on the empty panel would start the
    // level under the intro camera, with the mission never read.
    EXPECT_FALSE(active(tw, "Panels/MissionPanel/Play"));
    // click() returns false on a button that is not active, and the panel must still be open
    // afterwards.
    EXPECT_FALSE(tw.component<Button>("Panels/MissionPanel/Play")->click());
    EXPECT_TRUE(active(tw, "Panels/MissionPanel"));
    tw.step_seconds(0.2, kFrame);
    EXPECT_TRUE(active(tw, "Panels/MissionPanel/Play"));
    // The expected text comes from the scene's own mission list, so rewording a mission does not
    // break this test.
    EXPECT_EQ(text_of(tw, "Panels/MissionPanel/Statement"),
              ObjectivesHandler::instance->AllMissions[static_cast<size_t>(row.level)].Statment);
    EXPECT_TRUE(probe->seen);
    // Both delayed calls have run by now, and the end state is the same in either order; what the
    // probe saw on being enabled is the one trace of which came first.
    EXPECT_EQ(probe->statement_written, !row.voiceover_first);
    for (int v = 1; v <= 15; ++v)
      EXPECT_EQ(active(tw, "Voiceovers/Voiceover" + std::to_string(v)), v == row.voiceover) << "voiceover " << v;
    for (int c = 0; c < 10; ++c) EXPECT_FALSE(active(tw, "IntroCameras/Cam" + std::to_string(c)));
    EXPECT_TRUE(active(tw, "DummyCam"));
  }
}

// Index 15 is the first past the intro table, which ends at 14. The 4 s of stepping go beyond the
// 3 s wait, so a late statement or voiceover would show up here.
TEST(GameManagerIntro, LevelIndexFifteenHasNoIntroButPlayStarts) {
  TestWorld tw;
  tw.store().set_int("CurrentLevel", 15);
  tw.load_scene("GamePlay 2");
  tw.step_seconds(4, kFrame);
  EXPECT_EQ(tw.log().count("hello"), 0);
  EXPECT_EQ(text_of(tw, "Panels/MissionPanel/Statement"), "");
  for (int c = 0; c < 10; ++c) EXPECT_FALSE(active(tw, "IntroCameras/Cam" + std::to_string(c)));
  for (int v = 1; v <= 15; ++v) EXPECT_FALSE(active(tw, "Voiceovers/Voiceover" + std::to_string(v)));
  EXPECT_FALSE(active(tw, "DummyCam"));
  EXPECT_FALSE(tw.store().has_key("rvedio"));

  ASSERT_TRUE(tw.component<Button>("Panels/MissionPanel/Play")->click());
  EXPECT_TRUE(tw.log().contains("m: 15"));
  EXPECT_FALSE(active(tw, "Panels/MissionPanel"));
  EXPECT_TRUE(active(tw, "HUD/InGameUI"));
  // Play logs the index and opens the HUD, yet no mission begins: sample targets from levels 0 and
  // 2 stay off.
  for (const char* target : {"Targets/Level0/Thug1", "Targets/Level0/Bomb1", "Targets/Level2/Hostage1"}) EXPECT_FALSE(active(tw, target));
}

// ------------------------------------------------------------------ play

TEST(GameManagerPlay, PlayButtonStartsTheMissionAndShowsTheTutorialWhilePanelIsZero) {
  for (int panel : {0, 1}) {
    SCOPED_TRACE("panel " + std::to_string(panel));
    TestWorld tw;
    // Seeded before start_level, which writes "CurrentLevel" alone and so leaves this value for
    // play to find.
    tw.store().set_int("panel", panel);
    start_level(tw, 0);
    EXPECT_TRUE(tw.log().contains("m: 0"));
    EXPECT_FALSE(active(tw, "Panels/MissionPanel"));
    EXPECT_TRUE(active(tw, "Sky"));
    EXPECT_TRUE(active(tw, "Quality"));
    EXPECT_TRUE(active(tw, "HUD/InGameUI"));
    EXPECT_TRUE(tw.component<Canvas>("Controls")->enabled());
    EXPECT_EQ(active(tw, "Panels/TPanel"), panel == 0);
    EXPECT_TRUE(active(tw, "Targets/Level0/Thug1")) << "mission 0 begins with its kill targets";
    EXPECT_EQ(text_of(tw, "HUD/InGameUI/TotalNum"), "2");
  }
}

// The statement's 3 s are split around a pause: 1 s before it, none during 10 s of stopped clock,
// then 1.9 s (2.9 in total, still empty) and 0.2 s (3.1, written).
TEST(GameManagerPlay, PauseStopsTheClockAndTheDelayedCallsUntilResume) {
  TestWorld tw;
  tw.load_scene("GamePlay 2");
  tw.step_seconds(1, kFrame);
  tw.component<GameManager>("GameManager")->OnClickPause();
  EXPECT_EQ(tw.world().clock().time_scale(), 0);
  EXPECT_TRUE(active(tw, "Panels/PausePanel"));
  EXPECT_FALSE(tw.component<Canvas>("Controls")->enabled());
  EXPECT_EQ(tw.world().system<AudioSystem>().count("button"), 1);

  tw.step_seconds(10, kFrame);  // the statement is still 2 s of game time away
  EXPECT_EQ(text_of(tw, "Panels/MissionPanel/Statement"), "");

  ASSERT_TRUE(tw.component<Button>("Panels/PausePanel/Resume")->click());
  EXPECT_EQ(tw.world().clock().time_scale(), 1);
  EXPECT_FALSE(active(tw, "Panels/PausePanel"));
  EXPECT_TRUE(active(tw, "HUD/InGameUI"));
  tw.step_seconds(1.9, kFrame);
  EXPECT_EQ(text_of(tw, "Panels/MissionPanel/Statement"), "");
  tw.step_seconds(0.2, kFrame);
  EXPECT_NE(text_of(tw, "Panels/MissionPanel/Statement"), "");
}

// ------------------------------------------------------------------ success

struct SuccessCase {
  const char* name;
  int current_level;  // "CurrentLevel" before
  // Kept apart from current_level because the two raises of "Unlocked" do not follow the same
  // number: with Level 0, CurrentLevel 5 and Unlocked 2, the first raise is skipped and the second
  // still gives 3.
  int scene_level;    // the scene's Level field
  int unlocked;       // "Unlocked" before
  // Each raise adds one, so Level 3 with Unlocked 1 gets both and ends at 3, while Unlocked 5 on
  // level 0 gets neither.
  int unlocked_after;
};

TEST(GameManagerSuccess, PaysCoinsRaisesProgressCelebratesThenOpensTheSuccessPanel) {
  const SuccessCase cases[] = {
      {"first run: the first raise only", 0, 0, 0, 1},
      {"both raises", 3, 3, 1, 3},
      {"replaying an old level: no raise", 0, 0, 5, 5},
      {"the second raise only (shared scene, Level below Unlocked)", 5, 0, 2, 3},
      {"Unlocked equal to the level: the first raise only", 4, 4, 4, 5},
  };
  for (const SuccessCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    tw.store().set_int("Unlocked", c.unlocked);
    tw.store().set_int("coins", 50);
    start_level(tw, c.current_level);
    // Set after the load, which brings in the scene's own value, and before the mission ends,
    // since the raises happen on the win.
    tw.component<GameManager>("GameManager")->Level = c.scene_level;
    finish_mission();

    // The win is paid out 3 s after the last objective, so at 2.9 s the purse still holds its 50.
    tw.step_seconds(2.9, kFrame);
    EXPECT_EQ(tw.store().get_int("coins"), 50);
    EXPECT_FALSE(active(tw, "Celebration"));
    tw.step_seconds(0.2, kFrame);
    // 50 from before plus 200 for the win.
    EXPECT_EQ(tw.store().get_int("coins"), 250);
    EXPECT_EQ(tw.store().get_int("LevelOpen"), 3);
    EXPECT_EQ(tw.store().get_int("CurrentLevel"), c.current_level + 1);
    EXPECT_EQ(tw.store().get_int("Unlocked"), c.unlocked_after);
    EXPECT_TRUE(active(tw, "Celebration"));
    // HUD and player are off while the celebration runs, with DummyCam on in their place; both
    // must be back once the success panel opens.
    EXPECT_FALSE(active(tw, "HUD"));
    EXPECT_FALSE(active(tw, "GameController"));
    EXPECT_TRUE(active(tw, "DummyCam"));
    EXPECT_EQ(tw.world().system<AudioSystem>().count("success"), 1);

    // 2.9 + 0.2 + 11.8 makes 14.9 s since the mission ended, and the next 0.3 s makes 15.2: the
    // panel opens at about 15 s, some 12 s into the celebration.
    tw.step_seconds(11.8, kFrame);
    EXPECT_FALSE(active(tw, "Panels/SuccessPanel"));
    tw.step_seconds(0.3, kFrame);
    EXPECT_TRUE(active(tw, "Panels/SuccessPanel"));
    EXPECT_FALSE(active(tw, "Celebration"));
    EXPECT_TRUE(active(tw, "HUD"));
    EXPECT_TRUE(active(tw, "GameController"));
  }
}

// A purse or counter at the top of the int range stays there on a win: it
// never wraps to a negative number (the sanitizer pass stops on the overflow).
TEST(GameManagerSuccess, CountersAtTheTopOfTheirRangeStayThereOnAWin) {
  TestWorld tw;
  // Only 47 below the top of the int range, so the 200 coins of a win have to be cut short.
  tw.store().set_int("coins", 2147483600);
  // One below the top, while a win adds 3.
  tw.store().set_int("LevelOpen", 2147483646);
  tw.store().set_int("Unlocked", 2147483647);
  start_level(tw, 3);
  tw.component<GameManager>("GameManager")->Level = 2147483647;  // the first raise runs at the top too
  finish_mission();
  tw.step_seconds(3.1, kFrame);
  EXPECT_EQ(tw.store().get_int("coins"), 2147483647);
  EXPECT_EQ(tw.store().get_int("LevelOpen"), 2147483647);
  EXPECT_EQ(tw.store().get_int("Unlocked"), 2147483647);
  // The level index is far from the limit and still moves on by one.
  EXPECT_EQ(tw.store().get_int("CurrentLevel"), 4);
}

TEST(GameManagerSuccess, LateKillsAndDestroyEventsCannotRunASecondSuccess) {
  TestWorld tw;
  start_level(tw, 0);
  auto* handler = ObjectivesHandler::instance.get();
  // The kills come first because mission 0 brings out its bombs after them, and use_target fails
  // if the Defuse button does not show.
  handler->EnemyKilled();
  handler->EnemyKilled();
  ASSERT_TRUE(use_target(tw, "Targets/Level0/Bomb1", "Defuse"));
  EXPECT_FALSE(tw.component<Button>("Targets/Level0/Bomb1/Defuse/Press")->click()) << "a defused bomb leaves, so it counts once";
  ASSERT_TRUE(use_target(tw, "Targets/Level0/Bomb2", "Defuse"));
  // More destroy events, more enemy deaths, a stray rescue event.
  handler->Destroyed();
  handler->EnemyKilled();
  handler->Destroyed();
  handler->Progressed();
  handler->Progressed(0.5f);
  // The extra events above landed inside the 3 s wait before the payout. Thirty seconds leave time
  // for a second success to pay as well, which would show as 400 coins and a "LevelOpen" of 6.
  tw.step_seconds(30, kFrame);
  EXPECT_EQ(tw.store().get_int("coins"), 200);
  EXPECT_EQ(tw.store().get_int("CurrentLevel"), 1);
  EXPECT_EQ(tw.store().get_int("Unlocked"), 1);
  EXPECT_EQ(tw.store().get_int("LevelOpen"), 3);
}

// ------------------------------------------------------------------ fail and revive

TEST(GameManagerFail, FailPanelOpensAfterTheDelayAndStopsTheClock) {
  TestWorld tw;
  start_level(tw, 0);
  // The argument is the delay in seconds: nothing at 1.9 s, the panel and a stopped clock at 2.1
  // s.
  tw.component<GameManager>("GameManager")->OnFailAfter(2);
  tw.step_seconds(1.9, kFrame);
  EXPECT_FALSE(active(tw, "Panels/FailPanel"));
  EXPECT_EQ(tw.world().clock().time_scale(), 1);
  tw.step_seconds(0.2, kFrame);
  EXPECT_TRUE(active(tw, "Panels/FailPanel"));
  EXPECT_FALSE(active(tw, "HUD/InGameUI"));
  EXPECT_FALSE(tw.component<Canvas>("Controls")->enabled());
  EXPECT_EQ(tw.world().clock().time_scale(), 0);
  EXPECT_EQ(tw.world().system<AudioSystem>().count("fail"), 1);
}

// The store value is the signal to revive: 1 is acted on and set back to 0, while the other values
// tried are left as they are and the player stays dead.
TEST(GameManagerRevive, OnlyARewadadsValueOfOneRevivesThePlayer) {
  for (int value : {1, 0, 2, -1}) {
    SCOPED_TRACE("rewadads " + std::to_string(value));
    TestWorld tw;
    start_level(tw, 0);
    auto* player = tw.component<HealthManager>("GameController/Player");
    player->ApplyDamage(1000);  // killed by an attack capsule: player fail panel, clock stopped
    ASSERT_TRUE(active(tw, "Panels/PlayerFailPanel"));
    ASSERT_EQ(tw.world().clock().time_scale(), 0);

    tw.store().set_int("rewadads", value);
    // The clock is stopped, so the value has to be noticed by per-frame code, not by a delayed
    // call. The second frame shows that a used-up 1 does not revive twice, as the log counts must
    // stay at one.
    tw.step(2, kFrame);
    const bool revived = value == 1;
    EXPECT_EQ(tw.log().count("Revive"), revived ? 1 : 0);
    EXPECT_EQ(tw.log().count("Revive1"), revived ? 1 : 0);
    EXPECT_EQ(tw.store().get_int("rewadads"), revived ? 0 : value);
    EXPECT_EQ(tw.world().clock().time_scale(), revived ? 1 : 0);
    EXPECT_EQ(active(tw, "Panels/PlayerFailPanel"), !revived);
    EXPECT_EQ(player->Dead, !revived);
    // A full 500 less the hit of 1000 leaves -500, which stays unless the revive refills it.
    EXPECT_EQ(player->health, revived ? 500 : -500);
  }
}

// ------------------------------------------------------------------ leaving

TEST(GameManagerLeave, AdWaitStepHidesTheWaitingPanelOnALaterFrame) {
  TestWorld tw;
  start_level(tw, 0);
  tw.find("Panels/WaitingPanel")->set_active(true);
  tw.component<GameManager>("GameManager")->loadad();
  // Called directly, loadad must return with the panel still up; hiding it is left to the next
  // frame.
  EXPECT_TRUE(active(tw, "Panels/WaitingPanel"));
  tw.step(1, kFrame);
  EXPECT_FALSE(active(tw, "Panels/WaitingPanel"));
}

/// A content folder with the gameplay scene between stand-in scenes, so
/// leaving the level has somewhere to go.
class LeavingContent {
public:
  // The scenes folder is made first, since neither copy_file nor an ofstream creates missing
  // folders.
  LeavingContent() {
    namespace fs = std::filesystem;
    const fs::path src = source_content_dir();
    fs::create_directories(dir_.path() / "scenes");
    for (const char* kind : {"templates", "animators", "materials"})
      fs::copy(src / kind, dir_.path() / kind, fs::copy_options::recursive);
    fs::copy_file(src / "scenes" / "GamePlay 2.json", dir_.path() / "scenes" / "GamePlay 2.json");
    // The game's layers, with a build list of its own.
    nlohmann::json build = nlohmann::json::parse(std::ifstream(src / "build.json"));
    // Replaces the scene list alone; everything else in the parsed build file, layers included, is
    // written back unchanged.
    build["scenes"] = {"Splash", "Loading", "GamePlay 2", "Main Menu"};
    write("build.json", build.dump());
    write("scenes/Main Menu.json", R"({"objects": [{"id": "m", "name": "Menu"}]})");
  }
  const std::filesystem::path& path() const { return dir_.path(); }

private:
  // Names are relative to the temporary root. The stream is a temporary, so the file is flushed
  // and closed by the end of the statement.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.path() / name) << text;
  }
  TempDir dir_;
};

TEST(GameManagerLeave, EachWayOutLoadsItsSceneWithItsClockRule) {
  struct Case {
    const char* op;
    bool one_scene_game;
    const char* scene_after;
    // Expected time scale right after the call: 1 where the way out restarts the clock itself, 0
    // where it leaves the pause in place.
    float clock_at_call;  // the level was paused before the call
  };
  const Case cases[] = {
      {"OnMainMenu", true, "Main Menu", 1}, {"gotohome", true, "Main Menu", 0},
      {"OnRestart", false, "GamePlay 2", 1}, {"againrestart", false, "GamePlay 2", 0},
      {"OnNext", false, "Main Menu", 1},   {"OnNext", true, "GamePlay 2", 1},
  };
  // Built once and declared outside the loop, so the folder outlives every world that reads from
  // it.
  LeavingContent content;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + (c.one_scene_game ? " one scene" : ""));
    TestWorld::Options options;
    options.content_dir = content.path();
    TestWorld tw(options);
    start_level(tw, 0);
    auto* gm = tw.component<GameManager>("GameManager");
    gm->OneSceneGame = c.one_scene_game;
    // Pausing first sets the clock to 0, so a 1 after the call can only come from the way out
    // being tested.
    gm->OnClickPause();
    // The raw pointer dangles once the scene is replaced; the Ref turns false instead, which is
    // what the check after the step relies on.
    Ref<GameManager> old(gm);
    ASSERT_TRUE(tw.world().call(*gm, c.op));
    // Read before stepping, because the scene changes on the following frame and a new level sets
    // the clock itself.
    EXPECT_EQ(tw.world().clock().time_scale(), c.clock_at_call);
    tw.step(1, kFrame);
    EXPECT_EQ(tw.world().scenes().active_name(), c.scene_after);
    EXPECT_FALSE(old) << "the old level's controller is gone with its scene";
    if (std::string(c.scene_after) == "GamePlay 2") {
      // One more frame lets the reloaded level start. This matters for "againrestart", which
      // arrives with the clock still at 0.
      tw.step(1, kFrame);
      EXPECT_TRUE(GameManager::instance) << "the reloaded level has its own controller";
      EXPECT_EQ(tw.world().clock().time_scale(), 1) << "level start runs the clock again";
    }
  }
}

}  // namespace
}  // namespace sky::test
