// The level with the real ad service in front of it, as in the game: the
// service comes from an earlier scene and stays across the load.
#include <gtest/gtest.h>

#include "ads/ads_run.h"
#include "combat/health_manager.h"
#include "gameplay_scene.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

/// Boots the ad service, lets its slots load, then starts level 0 and presses play.
void boot_then_play(TestWorld& tw, bool level_selection_ad = true, bool resume_ad = true) {
  install_services(tw).apply_settings({{"trace", true}});
  tw.load_scene_text(ads_scene(), "Ads");
  tw.step_seconds(3, kFrame);
  GoogleAds::instance->LevelSelectionAd = level_selection_ad;
  GoogleAds::instance->ResumeAd = resume_ad;
  GoogleAds::instance->MissionAd = false;  // no interstitial in the way when play starts
  start_level(tw, 0);
  ASSERT_TRUE(GoogleAds::instance) << "the service survives the level load";
}

bool waiting_panel(TestWorld& tw) { return tw.find("GoogleAds/AdCanvace")->active_self(); }

TEST(LevelAds, ResumeAsksForAnInterstitialUnderLevelSelectionAdNotResumeAd) {
  struct Case {
    bool level_selection_ad, resume_ad, asks;
  };
  for (Case c : {Case{true, false, true}, Case{false, true, false}}) {
    SCOPED_TRACE(c.level_selection_ad ? "LevelSelectionAd" : "ResumeAd");
    TestWorld tw;
    boot_then_play(tw, c.level_selection_ad, c.resume_ad);
    GoogleAds::instance->PauseAds = false;
    auto* gm = GameManager::instance.get();
    gm->OnClickPause();
    tw.step(1, kFrame);
    ASSERT_FALSE(waiting_panel(tw));
    gm->OnResume();
    EXPECT_EQ(waiting_panel(tw), c.asks);
  }
}

TEST(LevelAds, FailPanelReviveButtonRevivesThePlayerThroughTheSecondInterstitial) {
  TestWorld tw;
  boot_then_play(tw);
  auto* player = tw.component<HealthManager>("GameController/Player");
  player->ApplyDamage(600);
  ASSERT_EQ(tw.world().clock().time_scale(), 0);
  ASSERT_TRUE(tw.component<Button>("Panels/PlayerFailPanel/Revive")->click());
  tw.step_seconds(5, kFrame);  // the waiting panel counts real time while the clock is stopped
  EXPECT_TRUE(tw.log().contains("Revive"));
  EXPECT_TRUE(tw.log().contains("Revive1"));
  EXPECT_EQ(tw.store().get_int("rewadads"), 0);
  EXPECT_EQ(tw.world().clock().time_scale(), 1);
  EXPECT_FALSE(player->Dead);
  EXPECT_EQ(player->health, 500);
  EXPECT_FALSE(active(tw, "Panels/PlayerFailPanel"));
}

}  // namespace
}  // namespace sky::test
