/*
 * Drives an ObjectivesHandler through small JSON missions, then through two levels of the game, to
 * check how deaths, destroy events and direct progress carry it from one objective to the next and
 * on to success. Success is mostly seen from outside, as 200 coins that reach the store after a
 * delay set by the kind of the last objective. In the fixture's tests load must come first, since
 * it builds the scene and finds the handler; InitMission then starts play.
 */
#include "mission/objectives_handler.h"

#include <gtest/gtest.h>

#include "gameplay_scene.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

// A level with a controller, the two count labels, targets A..D and the
// missions given as JSON; "CurrentLevel" stays 0 so mission 0 is played.
std::string level_scene(const std::string& missions) {
  // Targets A to D begin inactive, so one found active later was switched on by an objective.
  return R"({"objects": [
    {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager"}]},
    {"id": "oh", "name": "Objectives", "components": [{"type": "ObjectivesHandler",
      "SkyboxChange": "material:sky_dusk", "Num": "#num/Text", "TotalNum": "#total/Text",
      "AllMissions": )" + missions + R"(}]},
    {"id": "num", "name": "Num", "components": [{"type": "Text", "text": "-"}]},
    {"id": "total", "name": "Total", "components": [{"type": "Text", "text": "-"}]},
    {"id": "a", "name": "A", "active": false}, {"id": "b", "name": "B", "active": false},
    {"id": "c", "name": "C", "active": false}, {"id": "d", "name": "D", "active": false}
  ]})";
}

// gtest makes a new fixture for each test, so coins and handler state never carry over from one
// test to the next.
class Objectives : public ::testing::Test {
protected:
  void load(const std::string& missions) {
    tw.load_scene_text(level_scene(missions), "Level");
    tw.step(1, kFrame);
    handler = tw.component<ObjectivesHandler>("Objectives");
    // Written after the first frame, so a sky_dusk seen later comes from an objective that started
    // after loading.
    tw.world().render_settings().skybox.name = "sky_day";
  }
  std::string num() { return text_of(tw, "Num"); }
  std::string total() { return text_of(tw, "Total"); }
  /// True when a success was reported, seen as its 200 coins after `seconds`.
  bool paid_after(double seconds) {
    // Each call moves the world on, so calls add up: 2.9 s and then 0.2 s looks at 3.1 s, just
    // past a 3 s delay.
    tw.step_seconds(seconds, kFrame);
    return tw.store().get_int("coins") == 200;
  }
  TestWorld tw;
  // Null until load has run; it points at a component in tw's scene.
  ObjectivesHandler* handler = nullptr;
};

TEST_F(Objectives, KillObjectiveWithoutTargetsCompletesAtTheFirstDeath) {
  load(R"([{"Statment": "s", "Objectives": [{"ObjectiveType": "kill", "AssociatedObjects": []}]}])");
  handler->InitMission(0);
  EXPECT_EQ(handler->enemies_left(), 0);
  EXPECT_EQ(num(), "0");
  EXPECT_EQ(total(), "0");
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_day") << "no target, no sky change";
  handler->EnemyKilled();
  EXPECT_FALSE(paid_after(2.9));
  EXPECT_TRUE(paid_after(0.2)) << "a kill objective reports success 3 s later";
}

TEST_F(Objectives, AnyDeathCountsDownAndARescueAfterwardsKeepsTheOldCount) {
  // The null third target of the rescue still counts towards its total, which is why the label
  // shows 3 further down.
  load(R"([{"Statment": "s", "Objectives": [
    {"ObjectiveType": "kill", "AssociatedObjects": [{"AssociatedObject": "#a"}, {"AssociatedObject": "#b"}]},
    {"ObjectiveType": "rescue", "AssociatedObjects": [{"AssociatedObject": "#c"}, {"AssociatedObject": "#d"},
                                                       {"AssociatedObject": null}]}]}])");
  handler->EnemyKilled();  // before play begins: nothing is counted
  handler->InitMission(0);
  EXPECT_EQ(num(), "0");
  EXPECT_EQ(total(), "2");
  handler->EnemyKilled();  // deaths of characters that are not targets count too
  EXPECT_EQ(num(), "1");
  // The count goes from 1 to 0, which finishes the kill objective and starts the rescue inside
  // this call, with no frame stepped in between.
  handler->EnemyKilled();
  EXPECT_EQ(handler->current_objective(), 1);
  EXPECT_EQ(handler->enemies_left(), 0);
  EXPECT_EQ(num(), "3") << "rescue total 3 minus the kill objective's 0";
  EXPECT_EQ(total(), "2") << "a rescue objective does not rewrite the labels";
  EXPECT_TRUE(active(tw, "C"));
  EXPECT_TRUE(active(tw, "A")) << "targets not marked DeActivateAfterCompletion stay";

  // A rescue objective ignores deaths and destroy events.
  handler->EnemyKilled();
  handler->Destroyed();
  EXPECT_EQ(handler->enemies_left(), 0);
  EXPECT_EQ(num(), "3");
  EXPECT_FALSE(paid_after(5));
  // One call completes the whole rescue, although it lists three targets.
  handler->Progressed();  // the scene's rescue binding
  EXPECT_TRUE(paid_after(3.1));
}

TEST_F(Objectives, FinishingTheFirstOfTwoClearsItsTargetsAndStartsTheSecond) {
  load(R"([{"Statment": "s", "Objectives": [
    {"ObjectiveType": "kill", "AssociatedObjects": [{"DeActivateAfterCompletion": true, "AssociatedObject": "#a"},
                                                    {"DeActivateAfterCompletion": false, "AssociatedObject": "#b"}]},
    {"ObjectiveType": "Destroy", "AssociatedObjects": [{"DeActivateAfterCompletion": true, "AssociatedObject": "#c"},
                                                       {"DeActivateAfterCompletion": true, "AssociatedObject": "#d"}]}]}])");
  handler->InitMission(0);
  EXPECT_TRUE(active(tw, "A"));
  EXPECT_TRUE(active(tw, "B"));
  EXPECT_FALSE(active(tw, "C"));
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_dusk");
  // Put back by hand, so the later check sees the second objective set the sky and not a leftover
  // from the first.
  tw.world().render_settings().skybox.name = "sky_day";
  handler->Destroyed();  // not a destroy objective yet
  EXPECT_EQ(num(), "0");
  handler->EnemyKilled();
  // The second of two deaths ends the objective: A goes because of its flag, B stays, and C and D
  // come on before the call returns.
  handler->EnemyKilled();
  EXPECT_FALSE(active(tw, "A"));
  EXPECT_TRUE(active(tw, "B"));
  EXPECT_TRUE(active(tw, "C"));
  EXPECT_TRUE(active(tw, "D"));
  EXPECT_EQ(tw.world().render_settings().skybox.name, "sky_dusk") << "set again for the second objective";
  EXPECT_EQ(num(), "0");
  EXPECT_EQ(total(), "2");
  handler->Destroyed();
  EXPECT_EQ(num(), "1");
  // No objective follows this one. Targets are cleared only on the way to a next objective, so C
  // stays on despite its flag.
  handler->Destroyed();
  EXPECT_TRUE(active(tw, "C")) << "the last objective is not cleared";
  EXPECT_FALSE(paid_after(0.9));
  EXPECT_TRUE(paid_after(0.2)) << "a destroy objective reports success 1 s later";
}

TEST_F(Objectives, IndicesOutsideTheListsAndEmptyMissionsStartNothing) {
  load(R"([{"Statment": "empty", "Objectives": []},
           {"Statment": "one", "Objectives": [{"ObjectiveType": "kill", "AssociatedObjects": [{"AssociatedObject": "#a"}]}]}])");
  EXPECT_EQ(handler->GetStatment(1), "one");
  EXPECT_EQ(handler->GetStatment(2), "");
  // The list holds missions 0 and 1, so -1 and 2 both miss. With nothing started, the events after
  // them are ignored and the label keeps its dash.
  handler->InitMission(-1);
  handler->InitMission(2);
  handler->EnemyKilled();
  handler->Progressed();
  EXPECT_FALSE(active(tw, "A"));
  EXPECT_EQ(num(), "-");

  handler->InitMission(0);  // a mission with no objectives never reports success
  handler->EnemyKilled();
  handler->Destroyed();
  handler->Progressed();
  EXPECT_FALSE(paid_after(5));

  // The empty mission reported no success, so the handler can still start another one.
  handler->InitMission(1);
  // Mission 1 has one objective, at index 0. The indices 1, -1 and 3 all miss it and must leave
  // the current objective and its total of 1 as they were.
  handler->InitObjective(1);
  handler->InitObjective(-1);
  handler->ClearObjective(3);
  EXPECT_EQ(handler->current_objective(), 0);
  EXPECT_EQ(total(), "1");
}

TEST_F(Objectives, ProgressAfterTheReportedSuccessChangesNothing) {
  load(R"([{"Statment": "s", "Objectives": [{"ObjectiveType": "Destroy", "AssociatedObjects": [{"AssociatedObject": "#a"}]}]}])");
  handler->InitMission(0);
  handler->Destroyed();
  ASSERT_TRUE(handler->success_reported());
  handler->Destroyed();
  handler->EnemyKilled();
  handler->Progressed();
  handler->Progressed(0.1f);
  // A restart would write 0 to the label; the 1 read next shows that the call was ignored.
  handler->InitMission(0);
  EXPECT_EQ(num(), "1");
  EXPECT_EQ(handler->enemies_left(), 0);
  // Far longer than either report delay, so a second success queued by one of the late calls would
  // have paid more than 200 coins by now and moved CurrentLevel past 1.
  tw.step_seconds(20, kFrame);
  EXPECT_EQ(tw.store().get_int("coins"), 200);
  EXPECT_EQ(tw.store().get_int("CurrentLevel"), 1);
}

TEST(GameplayMissions, AFreedHostageCannotBeFreedAgainToSkipTheBomb) {
  // Level 2: the lookout, the hostage, then the bomb.
  TestWorld tw;
  start_level(tw, 2);
  // A death reported straight to the handler finishes the lookout's objective without a fight.
  ObjectivesHandler::instance->EnemyKilled();
  ASSERT_TRUE(use_target(tw, "Targets/Level2/Hostage1", "Free"));
  ASSERT_TRUE(active(tw, "Targets/Level2/Bomb1"));
  EXPECT_FALSE(active(tw, "Targets/Level2/Hostage1")) << "the freed hostage leaves with its objective";
  // The bomb is the current objective by now, so a second press that counted as progress would
  // finish the mission without touching it.
  EXPECT_FALSE(tw.component<Button>("Targets/Level2/Hostage1/Free/Press")->click());
  // Outlasts both the 3 s and the 1 s report delay, so a success wrongly reported above would
  // already have paid.
  tw.step_seconds(5, kFrame);
  EXPECT_EQ(tw.store().get_int("coins"), 0) << "only the bomb finishes the mission";
  ASSERT_TRUE(use_target(tw, "Targets/Level2/Bomb1", "Defuse"));
  tw.step_seconds(1.1, kFrame);
  EXPECT_EQ(tw.store().get_int("coins"), 200);
}

TEST(GameplayMissions, BombsAndHostagesAnswerOnlyAPlayerStandingAtThem) {
  // Level 1 opens with the plaza's bomb, far from where the player starts.
  TestWorld tw;
  start_level(tw, 1);
  const std::string bomb = "Targets/Level1/Bomb1";
  ASSERT_TRUE(active(tw, bomb));
  tw.step_seconds(1, kFrame);
  EXPECT_FALSE(active(tw, bomb + "/Defuse")) << "no defuse button from across the city";
  // Clicks the hidden button directly, to show that it refuses the press and is not merely out of
  // sight.
  EXPECT_FALSE(tw.component<Button>(bomb + "/Defuse/Press")->click());
  ASSERT_TRUE(use_target(tw, bomb, "Defuse"));
  EXPECT_FALSE(active(tw, bomb));
  EXPECT_TRUE(active(tw, "Targets/Level1/Thug1")) << "the kill objective follows the bomb";
}

}  // namespace
}  // namespace sky::test
