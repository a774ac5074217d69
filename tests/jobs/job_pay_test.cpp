// Side jobs that pay: each finished job pays its amount into the showroom's
// earnings ("TotalEarning") as its panel says it is done, the earnings buy the
// second car, the desk serves every waiting client, a refused car says why,
// the price panel goes with its zone and the car chooser gives the view back at once.
#include <gtest/gtest.h>

#include <string>

#include "jobs_scene.h"
#include "platform/ui/ui_system.h"

namespace sky::test {
namespace {

/// Presses the conversation's Next until its last line has gone (at most `lines` times).
void talk_to_the_end(TestWorld& tw, const std::string& next, int lines = 14) {
  for (int k = 0; k < lines && active(tw, next); ++k) {
    ASSERT_TRUE(click(tw, next));
    tw.step(1, kFrame);
  }
}

TEST(JobPay, EveryFinishedJobPaysItsAmountAndSaysSoOnItsPanel) {
  struct Job {
    const char* scene;
    const char* panel;  // opened when the job is done
    int pays;
  };
  const Job jobs[] = {
      {"Showroom", "JobPanel2", 500},  // the client conversation that sells a car
      {"Garage", "JobPanel6", 300},    // the car wash
      {"Garage", "MirrorDone", 400},   // tyres and mirror fitted
      {"Garage", "ParkedPanel", 250},  // the car parked
      {"Garage", "SuccessPanel", 300}, // the pet cared for
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.panel);
    TestWorld tw;
    tw.store().set_int("TotalEarning", 100);
    ASSERT_TRUE(tw.load_scene(job.scene));
    tw.step(2, kFrame);
    set_active(tw, job.panel, true);
    tw.step(1, kFrame);
    EXPECT_EQ(tw.store().get_int("TotalEarning", 0), 100 + job.pays);
    const std::string paid = std::string(job.panel) + "/Box/Paid";
    EXPECT_EQ(text_of(tw, paid), "+$" + std::to_string(job.pays) + " earned. Earnings: $" + std::to_string(100 + job.pays));
    set_active(tw, job.panel, false);
    set_active(tw, job.panel, true);  // done once more: paid once more
    tw.step(1, kFrame);
    EXPECT_EQ(tw.store().get_int("TotalEarning", 0), 100 + 2 * job.pays);
  }
  // The talks that only lead on (buying a client's car, advertising, a repair handed to the bay) pay nothing.
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Showroom"));
  tw.step(2, kFrame);
  for (const char* panel : {"JobPanel1", "JobPanel3"}) set_active(tw, panel, true);
  tw.step(1, kFrame);
  EXPECT_FALSE(tw.store().has_key("TotalEarning"));
}

TEST(JobPay, TheJobsOfTheGarageBuyTheSecondCarOnTheStockScreen) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Garage"));
  tw.step(2, kFrame);
  for (const char* panel : {"JobPanel6", "MirrorDone", "ParkedPanel", "SuccessPanel"}) {
    set_active(tw, panel, true);
    tw.step(1, kFrame);
    set_active(tw, panel, false);
  }
  EXPECT_EQ(tw.store().get_int("TotalEarning", 0), 1250);
  ASSERT_TRUE(tw.load_scene("Showroom"));
  tw.step(2, kFrame);
  set_active(tw, "StockScreen", true);
  tw.step(1, kFrame);
  EXPECT_EQ(text_of(tw, "StockScreen/Screen/Bar/Earnings"), "1250");
  ASSERT_TRUE(click(tw, "StockScreen/Screen/Bar/Right"));  // the estate, $1200
  tw.step(1, kFrame);
  ASSERT_TRUE(click(tw, "StockScreen/Screen/Bar/Buy"));
  tw.step(1, kFrame);
  EXPECT_EQ(tw.store().get_int("Vehicle2", 0), 1) << "the second car is bought with the jobs' pay";
  EXPECT_EQ(text_of(tw, "StockScreen/Screen/Bar/Earnings"), "50");
  // The next one is too dear: the screen says so.
  ASSERT_TRUE(click(tw, "StockScreen/Screen/Bar/Right"));
  tw.step(1, kFrame);
  EXPECT_FALSE(active(tw, "StockScreen/Screen/Bar/Refused"));
  set_active(tw, "StockScreen/Screen/Bar/Buy", true);
  ASSERT_TRUE(click(tw, "StockScreen/Screen/Bar/Buy"));
  tw.step(1, kFrame);
  ASSERT_TRUE(active(tw, "StockScreen/Screen/Bar/Refused"));
  EXPECT_EQ(text_of(tw, "StockScreen/Screen/Bar/Refused"), "Not enough earnings: you need more than $2000, you have $50.");
}

TEST(ShowroomDesk, AfterBackToTheFloorTheDeskServesTheNextClientAndThenSaysNobodyIsLeft) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Showroom"));
  tw.step(2, kFrame);
  GameObject* player = tw.find("FPS Player");
  auto walk_to_desk = [&] {
    player->transform().set_position(Vec3(0, 0, 9.5f));  // away from the desk
    tw.step(3, kFrame);
    player->transform().set_position(Vec3(6, 0, 9.5f));  // at the desk
    tw.step(3, kFrame);
  };
  const char* const conversations[] = {"Conversation1", "Conversation2", "Conversation3"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(conversations[n]);
    walk_to_desk();
    ASSERT_TRUE(active(tw, conversations[n])) << "the desk served nobody";
    talk_to_the_end(tw, std::string(conversations[n]) + "/Chat" + std::to_string(n + 1) + "/Next");
    const std::string panel = "JobPanel" + std::to_string(n + 1);
    ASSERT_TRUE(active(tw, panel));
    ASSERT_TRUE(click(tw, panel + "/Box/BackToTheFloor"));
    tw.step(1, kFrame);
    EXPECT_TRUE(active(tw, "FPS Player/PlayerHUD")) << "the controls come back";
    tw.step_seconds(2, kFrame);
    EXPECT_TRUE(active(tw, "FPS Player/PlayerHUD")) << "and stay";
  }
  walk_to_desk();
  EXPECT_TRUE(active(tw, "NobodyLeft"));
  EXPECT_EQ(text_of(tw, "NobodyLeft/Box/Text"), "Every client has been served");
}

TEST(ShowroomScreens, TheStockScreenKeepsTheControlsAwayAndTheChooserGivesTheViewBackAtOnce) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Showroom"));
  tw.step(2, kFrame);
  // The price panel comes with its zone and goes when the player walks on.
  GameObject* player = tw.find("FPS Player");
  player->transform().set_position(Vec3(0, 0, -7));
  tw.step(3, kFrame);
  ASSERT_TRUE(active(tw, "PricePanel"));
  player->transform().set_position(Vec3(0, 0, -12));
  tw.step(3, kFrame);
  EXPECT_FALSE(active(tw, "PricePanel")) << "the price panel stays after the player left its zone";

  // From the first client's job panel to the stock screen: the controls stay away for good.
  set_active(tw, "Conversation1", true);
  tw.step(1, kFrame);
  talk_to_the_end(tw, "Conversation1/Chat1/Next");
  tw.step(10, kFrame);  // resting at its end, the conversation queues the controls' return every frame
  ASSERT_TRUE(click(tw, "JobPanel1/Box/BuyStockCars"));
  tw.step(1, kFrame);
  ASSERT_TRUE(active(tw, "StockScreen"));
  tw.step_seconds(3, kFrame);
  EXPECT_FALSE(active(tw, "FPS Player/PlayerHUD")) << "the controls came back over the stock screen";
  ASSERT_TRUE(click(tw, "StockScreen/Screen/Bar/Close"));
  tw.step(1, kFrame);

  // The chooser: Back gives the view back at once, and it opens again on the cars at once.
  ASSERT_TRUE(click(tw, "FPS Player/PlayerHUD/Cars"));
  tw.step(1, kFrame);
  ASSERT_TRUE(active(tw, "PlayCam"));
  ASSERT_TRUE(click(tw, "CarChooser/Screen/Bar/Back"));
  tw.step(1, kFrame);
  EXPECT_FALSE(active(tw, "PlayCam")) << "the view stays on the cars after Back";
  tw.step_seconds(1, kFrame);
  ASSERT_TRUE(click(tw, "FPS Player/PlayerHUD/Cars"));
  tw.step(1, kFrame);
  tw.step_seconds(4, kFrame);
  EXPECT_TRUE(active(tw, "PlayCam")) << "reopened within 4 s, the chooser lost its camera";
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST(GaragePrompts, PromptsOfDifferentJobsStackAndCloseUpInsteadOfPilingUp) {
  TestWorld tw;
  ASSERT_TRUE(tw.load_scene("Garage"));
  UiSystem& ui = tw.world().system<UiSystem>();
  tw.step(2, kFrame);
  const char* const prompts[] = {"Hud/SparePrompt", "Hud/FeedThePets", "Hud/LeaveThePet"};
  for (const char* p : prompts) set_active(tw, p, true);
  tw.step(1, kFrame);
  std::vector<UiRect> rects;
  for (const char* p : prompts) {
    UiRect r;
    ASSERT_TRUE(ui.screen_rect(*tw.find(p), r)) << p;
    for (const UiRect& other : rects)
      EXPECT_TRUE(r.max.y <= other.min.y || r.min.y >= other.max.y) << p << " lies over another prompt";
    rects.push_back(r);
  }
  EXPECT_GT(rects[0].min.y, rects[1].max.y) << "the spare wheel's prompt comes first, on top";
  // One goes: the others close up under the first.
  set_active(tw, "Hud/FeedThePets", false);
  tw.step(1, kFrame);
  UiRect leave;
  ASSERT_TRUE(ui.screen_rect(*tw.find("Hud/LeaveThePet"), leave));
  EXPECT_FLOAT_EQ(leave.max.y, rects[1].max.y) << "the column did not close up";
}

}  // namespace
}  // namespace sky::test
