// What guides a first-time player through level 0 of the city: the HUD's
// minimap, the marker on the current objective (which finds the second bomb
// with no developer overlay), the hint that goes away, the success panel's pay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gameplay_scene.h"
#include "mission/game_manager.h"
#include "mission/minimap_hud.h"
#include "mission/objective_marker.h"
#include "platform/kit/follow_camera.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace sky::test {
namespace {

using Kind = MinimapHud::Kind;

int count(const MinimapHud& map, Kind kind, bool target) {
  return static_cast<int>(std::count_if(map.blips().begin(), map.blips().end(), [&](const MinimapHud::Blip& b) {
    return b.kind == kind && b.target == target;
  }));
}

void kill_both_thugs(TestWorld& tw) {
  for (const char* thug : {"Targets/Level0/Thug1", "Targets/Level0/Thug2"}) {
    auto* health = tw.component<HealthManager>(thug);
    ASSERT_NE(health, nullptr) << thug;
    while (!health->Dead) health->OnHit();
  }
  tw.step(2, kFrame);
}

TEST(Guidance, TheMinimapShowsTheHeroTheThugsToBeatAndTheDoors) {
  TestWorld tw;
  start_level(tw, 0);
  tw.step(3, kFrame);
  auto* map = tw.component<MinimapHud>("HUD/InGameUI/Minimap");
  ASSERT_NE(map, nullptr);
  ASSERT_FALSE(map->blips().empty());
  EXPECT_EQ(map->blips().back().kind, Kind::Hero) << "drawn last, on top";
  EXPECT_EQ(map->blips().back().at, Vec2(0, 0));
  EXPECT_EQ(count(*map, Kind::Enemy, true), 2) << "the kill objective's thugs, ringed";
  EXPECT_GE(count(*map, Kind::Landmark, false), 1) << "the showroom door is within range of the start";
  // The camera looks up the avenue (+z): the first thug, 13 m ahead, is up on the map.
  const auto thug = std::find_if(map->blips().begin(), map->blips().end(),
                                 [](const MinimapHud::Blip& b) { return b.kind == Kind::Enemy && b.target; });
  EXPECT_GT(thug->at.y, 10);
  EXPECT_LT(std::abs(thug->at.x), 10);
  // Blips are widgets inside the frame.
  int widgets = 0;
  for (GameObject* g : tw.world().all_objects())
    widgets += g->name() == "Blip" && g->active_self() && g->transform().parent() == &map->transform();
  EXPECT_GE(widgets, static_cast<int>(map->blips().size()));

  kill_both_thugs(tw);
  EXPECT_EQ(count(*map, Kind::Enemy, true), 0) << "knocked out: off the map";
  EXPECT_EQ(count(*map, Kind::Bomb, true), 2) << "both bombs are now the objective, pinned to the edge when far";
}

TEST(Guidance, TheMarkerLeadsToTheNearestBombThenToTheSecond) {
  TestWorld tw;
  start_level(tw, 0);
  ASSERT_TRUE(tw.component<Button>("Sky/Day")->click());  // the question answered, as a player does first
  kill_both_thugs(tw);
  tw.step(2, kFrame);
  auto* marker = tw.component<ObjectiveMarker>("HUD/InGameUI/ObjectiveMarker");
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->showing());
  auto* distance = tw.component<Text>("HUD/InGameUI/ObjectiveMarker/Distance");
  const float to_bomb1 = glm::distance(tw.find("Targets/Level0/Bomb1")->transform().position(),
                                       tw.find("GameController/Player")->transform().position());
  EXPECT_EQ(distance->text, std::to_string(static_cast<int>(std::lround(to_bomb1))) + " m") << "bomb 1 is the nearer";

  // Never on the minimap or the target counter, wherever the target shows (a far
  // target straight ahead, seen from a camera looking down, lands at the counter's height).
  UiRect map, counter;
  ASSERT_TRUE(tw.world().system<UiSystem>().screen_rect(*tw.find("HUD/InGameUI/Minimap"), map));
  ASSERT_TRUE(tw.world().system<UiSystem>().screen_rect(*tw.find("HUD/InGameUI/Counter"), counter));
  const Vec2 screen = tw.world().system<UiSystem>().screen_size();
  auto* cam = tw.component<FollowCamera>("DummyCam");
  int over_counter_height = 0;
  for (float pitch : {15.0f, 35.0f, 55.0f})
    for (float yaw : {-60.0f, -30.0f, -15.0f, 0.0f, 15.0f, 30.0f, 60.0f, 120.0f, 180.0f}) {
      cam->yaw = yaw;
      cam->pitch = pitch;
      tw.step(2, kFrame);
      if (!marker->showing()) continue;
      const Vec2 at = screen * 0.5f + marker->at() * (screen.y / 720);
      EXPECT_FALSE(map.contains(at)) << "yaw " << yaw << " pitch " << pitch;
      EXPECT_FALSE(counter.contains(at)) << "yaw " << yaw << " pitch " << pitch;
      over_counter_height += at.y >= counter.min.y - 60 && at.y <= counter.max.y + 60;
    }
  EXPECT_GT(over_counter_height, 0) << "some view puts the target near the counter's height";
  cam->pitch = 15;
  cam->yaw = 0;

  ASSERT_TRUE(use_target(tw, "Targets/Level0/Bomb1", "Defuse"));
  tw.step(3, kFrame);
  ASSERT_TRUE(marker->showing()) << "the second bomb still needs finding";
  const float to_bomb2 = glm::distance(tw.find("Targets/Level0/Bomb2")->transform().position(),
                                       tw.find("GameController/Player")->transform().position());
  EXPECT_EQ(distance->text, std::to_string(static_cast<int>(std::lround(to_bomb2))) + " m");
  EXPECT_GT(to_bomb2, 15);

  // Walked up to it, in view and close: the marker gets out of the way.
  auto* body = tw.component<Rigidbody>("GameController/Player");
  const Vec3 bomb2 = tw.find("Targets/Level0/Bomb2")->transform().position();
  body->MovePosition(bomb2 + Vec3(0, 0, -5));
  tw.step_seconds(1.5, kFrame);
  EXPECT_FALSE(marker->showing());
}

// At the start the first thug stands up the avenue, right where the day or
// night question shows: the marker keeps out from under it, and points at him
// once the question is answered.
TEST(Guidance, TheMarkerKeepsOutFromUnderTheDayOrNightQuestion) {
  TestWorld tw;
  start_level(tw, 0);
  tw.step(3, kFrame);
  auto* marker = tw.component<ObjectiveMarker>("HUD/InGameUI/ObjectiveMarker");
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(active(tw, "Sky/Back")) << "the question is up as play begins";
  UiSystem& ui = tw.world().system<UiSystem>();
  UiRect question;
  ASSERT_TRUE(ui.screen_rect(*tw.find("Sky/Back"), question));
  const Vec2 screen = ui.screen_size();
  auto* cam = tw.component<FollowCamera>("DummyCam");
  int hidden = 0, shown = 0;
  for (float yaw : {-40.0f, -20.0f, 0.0f, 20.0f, 40.0f, 90.0f, 180.0f}) {
    cam->yaw = yaw;
    tw.step(2, kFrame);
    if (!marker->showing()) {
      ++hidden;
      continue;
    }
    ++shown;
    const Vec2 at = screen * 0.5f + marker->at() * (screen.y / 720);
    EXPECT_FALSE(question.contains(at)) << "yaw " << yaw << ": the marker sits under the question";
  }
  EXPECT_GT(hidden, 0) << "looking up the avenue, the thug is behind the question";
  EXPECT_GT(shown, 0) << "turned away, the chevron at the screen's edge still shows the way";

  cam->yaw = 0;
  ASSERT_TRUE(tw.component<Button>("Sky/Day")->click());
  tw.step(3, kFrame);
  EXPECT_FALSE(active(tw, "Sky/Back"));
  EXPECT_TRUE(marker->showing()) << "the question answered, the marker is back over the thug";
}

TEST(Guidance, TheHintGoesAfterAMoveAndAStrikeOrAfterTenSeconds) {
  struct Case {
    const char* name;
    bool plays;
    double gone_by;  // seconds after play starts
  };
  for (Case c : {Case{"moves and punches", true, 2.5}, Case{"does nothing", false, 10.2}}) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    start_level(tw, 0);
    tw.step(2, kFrame);
    ASSERT_TRUE(active(tw, "Panels/TPanel"));
    if (c.plays) {
      tw.set_axis("VerticalJoystick", 1);
      tw.step_seconds(1, kFrame);
      EXPECT_TRUE(active(tw, "Panels/TPanel")) << "a move alone keeps it";
      tw.press("Punch");
      tw.step_seconds(1, kFrame);
    } else {
      tw.step_seconds(9.5, kFrame);
      EXPECT_TRUE(active(tw, "Panels/TPanel"));
      tw.step_seconds(c.gone_by - 9.5, kFrame);
    }
    EXPECT_FALSE(active(tw, "Panels/TPanel"));
  }
}

TEST(Guidance, TheHintHidesWithTheHudWhilePausedAndComesBackOnResume) {
  TestWorld tw;
  start_level(tw, 0);
  tw.step(2, kFrame);
  ASSERT_TRUE(active(tw, "Panels/TPanel"));
  auto* gm = tw.component<GameManager>("GameManager");
  ASSERT_NE(gm, nullptr);
  gm->OnClickPause();
  tw.step(2, kFrame);
  EXPECT_FALSE(active(tw, "Panels/TPanel")) << "not drawn under the pause panel";
  gm->OnResume();
  tw.step(2, kFrame);
  EXPECT_TRUE(active(tw, "Panels/TPanel")) << "still to be read";
  tw.press("Punch");
  tw.set_axis("VerticalJoystick", 1);
  tw.step_seconds(1, kFrame);
  EXPECT_FALSE(active(tw, "Panels/TPanel"));
  gm->OnClickPause();
  gm->OnResume();
  tw.step(2, kFrame);
  EXPECT_FALSE(active(tw, "Panels/TPanel")) << "a hint already gone stays gone";
}

// The day or night question is asked over the play: paused before it is
// answered, it goes with the HUD (its buttons would show through the pause
// panel, under the volume slider) and is asked again on resume.
TEST(Guidance, TheDayOrNightQuestionWaitsUnderThePausePanelAndIsAskedAgainOnResume) {
  TestWorld tw;
  start_level(tw, 0);
  tw.step(2, kFrame);
  ASSERT_TRUE(active(tw, "Sky/Day"));
  auto* gm = tw.component<GameManager>("GameManager");
  ASSERT_NE(gm, nullptr);
  gm->OnClickPause();
  tw.step(2, kFrame);
  EXPECT_FALSE(active(tw, "Sky/Day")) << "not drawn under the pause panel";
  EXPECT_FALSE(tw.component<Button>("Sky/Day")->click()) << "nor answered through it";
  gm->OnResume();
  tw.step(2, kFrame);
  ASSERT_TRUE(active(tw, "Sky/Day")) << "asked again";
  ASSERT_TRUE(tw.component<Button>("Sky/Night")->click());
  tw.step(2, kFrame);
  EXPECT_FALSE(active(tw, "Sky"));
  gm->OnClickPause();
  gm->OnResume();
  tw.step(2, kFrame);
  EXPECT_FALSE(active(tw, "Sky")) << "an answered question is not asked again";
}

TEST(Guidance, TheSuccessPanelSaysWhatTheWinPaidAndOpened) {
  TestWorld tw;
  start_level(tw, 0);
  finish_mission();
  tw.step_seconds(16, kFrame);
  ASSERT_TRUE(active(tw, "Panels/SuccessPanel"));
  EXPECT_EQ(text_of(tw, "Panels/SuccessPanel/Pay"), "+200 coins   Level 2 unlocked");
}

}  // namespace
}  // namespace sky::test
