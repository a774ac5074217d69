// The components that place ads on panels and pay the rewards tied to them.
#include <gtest/gtest.h>

#include "ads/native_ad_manager.h"
#include "ads/reward_coins.h"
#include "ads_run.h"
#include "platform/store/kv_store.h"
#include "platform/ui/widgets.h"

namespace sky::test {
namespace {

using nlohmann::json;

// Each case starts with an inactive panel, gives the ad service 3 s to start, then opens and
// closes the panel. The view in the case's slot must appear with the panel and go with it.
TEST(BannerPanels, MediumRectanglesFollowTheirPanels) {
  struct Case {
    const char* type;
    // A pointer to member picks which of the service's views the case looks at; it is applied
    // below with the .* operator.
    std::shared_ptr<BannerView> GoogleAds::*slot;
    bool hidden_with_panel;
  };
  for (Case c : {Case{"Big_BannerAD", &GoogleAds::MediumRectangleView, true},
                 Case{"Big_BannerAD2", &GoogleAds::MediumRectangleView2, true},
                 // The exit dialog's rectangle goes with it too: left up, it lay over the menu's buttons.
                 Case{"Big_BannerADExit", &GoogleAds::MediumRectangleView, true}}) {
    SCOPED_TRACE(c.type);
    AdsRun run({}, std::string(R"({"id": "p", "name": "Panel", "active": false, "components": [{"type": ")") +
                       c.type + R"("}]})");
    run.seconds(3);
    GameObject& panel = *run.tw.find("Panel");
    panel.set_active(true);
    // Must stop the test here on a missing view, because the next lines dereference it.
    ASSERT_TRUE(run.ads().*c.slot);
    EXPECT_TRUE((run.ads().*c.slot)->is_visible());
    panel.set_active(false);
    EXPECT_EQ((run.ads().*c.slot)->is_visible(), !c.hidden_with_panel);
  }
}

// With the time scale at 0 game time stands still, so only a count of real time can hide the
// panel. The two waits bracket the limit: 3.9 s leaves it up, 4.1 s in total takes it down.
TEST(AdCancaveOff, HidesItsPanelAfterFourRealSecondsOnce) {
  AdsRun run({}, R"({"id": "p", "name": "Panel", "components": [{"type": "AdCancaveOff"}]})");
  run.tw.world().clock().set_time_scale(0);
  GameObject& panel = *run.tw.find("Panel");
  run.seconds(3.9);
  EXPECT_TRUE(panel.active_self());
  run.seconds(0.2);
  EXPECT_FALSE(panel.active_self());
  panel.set_active(true);
  run.seconds(5);
  EXPECT_TRUE(panel.active_self()) << "a later activation does not start it again";
}

// Paid starts hidden and Offer shown, so a payment has to flip both, while a run that pays nothing
// leaves them as the scene set them.
const char* const kRewardPanels = R"(
  {"id": "rc", "name": "Reward", "components": [{"type": "RewardCoins", "RewardPanel": "#paid", "NoCoinPanel": "#offer"}]},
  {"id": "paid", "name": "Paid", "active": false},
  {"id": "offer", "name": "Offer"})";

// The "coinsR" value decides the outcome: 1 is a pending reward, which adds 200 coins (100 becomes
// 300) and is reset to 0. Values 2 and 0 leave both the balance and the flag untouched.
TEST(RewardCoins, PaysOnlyAPendingOneAndShowsThePanelForThreeGameSeconds) {
  struct Case {
    int flag;
    int coins_after;
    int flag_after;
  };
  for (Case c : {Case{1, 300, 0}, Case{2, 100, 2}, Case{0, 100, 0}}) {
    SCOPED_TRACE(c.flag);
    AdsRun run({}, kRewardPanels);
    run.store().set_int("coins", 100);
    run.store().set_int("coinsR", c.flag);
    // The store is filled after the scene is loaded but before this first step, and the payment
    // must already be visible when the step ends.
    run.tw.step();
    EXPECT_EQ(run.store().get_int("coins", 0), c.coins_after);
    EXPECT_EQ(run.store().get_int("coinsR", 0), c.flag_after);
    EXPECT_EQ(run.tw.find("Paid")->active_self(), c.flag == 1);
    EXPECT_EQ(run.tw.find("Offer")->active_self(), c.flag != 1);
    if (c.flag != 1) continue;
    // Five seconds at time scale 0 must not count towards the panel's three. Once the scale is
    // back at 1, 3.1 s is enough to hide it.
    run.tw.world().clock().set_time_scale(0);
    run.seconds(5);
    EXPECT_TRUE(run.tw.find("Paid")->active_self()) << "the panel counts game time";
    run.tw.world().clock().set_time_scale(1);
    run.seconds(3.1);
    EXPECT_FALSE(run.tw.find("Paid")->active_self());
    EXPECT_EQ(run.store().get_int("coins", 0), 300) << "paid once";
  }
}

// The two runs differ only in the device memory setting. The balance starts unset and reads as 0,
// so 200 means exactly one payment with 4096 MB, and 0 means the button paid nothing with 1024 MB.
TEST(RewardCoins, TheCoinButtonPaysThroughSlotTwoOnlyWhenItWasLoaded) {
  for (int memory : {4096, 1024}) {
    SCOPED_TRACE(memory);
    AdsRun run(json{{"device_memory_mb", memory}}, kRewardPanels);
    run.seconds(3);
    run.tw.component<RewardCoins>("Reward")->CoinsReward();
    run.seconds(2.5);
    EXPECT_EQ(run.store().get_int("coins", 0), memory > 1024 ? 200 : 0);
    EXPECT_EQ(run.store().get_int("coinsR", 0), 0);
  }
}

// Loading starts shown and Loaded hidden, so the swap of the two tells a finished load from one
// that failed or is still running.
const char* const kNativePanel = R"(
  {"id": "n", "name": "Native", "components": [{"type": "NativeAdManager", "NativeAdUnitId": "scene/native",
    "AdIconTexture": "#icon/RawImage", "AdHeadline": "#head/Text", "AdDescription": "#body/Text",
    "AdLoaded": "#loaded", "AdLoading": "#loading"}]},
  {"id": "icon", "name": "Icon", "components": [{"type": "RawImage"}]},
  {"id": "head", "name": "Headline", "components": [{"type": "Text"}]},
  {"id": "body", "name": "Body", "components": [{"type": "Text"}]},
  {"id": "loaded", "name": "Loaded", "active": false},
  {"id": "loading", "name": "Loading"})";

// A refused registration only adds a log line: texts and icon are filled in all the same. The
// asset called "body" in the settings is reported as "description" in the log.
TEST(NativeAdManager, FillsThePanelEvenWhenARegistrationIsRefusedOrAdsAreRemoved) {
  struct Case {
    json refuse;
    std::vector<std::string> errors;
  };
  for (const Case& c : {Case{json::array(), {}}, Case{{"headline"}, {"error registering headline"}},
                        Case{{"icon", "body"}, {"error registering icon", "error registering description"}}}) {
    SCOPED_TRACE(c.refuse.dump());
    // RemoveAds is stored before the scene loads, so the component meets it from its very start.
    AdsRun run(json{{"native", {{"refuse", c.refuse}}}}, kNativePanel, "",
               [](TestWorld& tw) { tw.store().set_int("RemoveAds", 1); });
    run.seconds(2);
    EXPECT_TRUE(run.tw.log().contains("Native ad loaded."));
    EXPECT_EQ(run.tw.component<RawImage>("Icon")->texture.name, "ads/native_icon.png");
    EXPECT_EQ(run.tw.component<Text>("Headline")->text, "Skyrope");
    EXPECT_EQ(run.tw.component<Text>("Body")->text, "Swing through the city.");
    for (const std::string& line : c.errors) EXPECT_TRUE(run.tw.log().contains(line)) << line;
    // The sum over the three possible messages must equal the number expected (0, 1 and 2 in the
    // cases above), which rules out an error for an asset that was not refused.
    EXPECT_EQ(run.tw.log().count("error registering headline") + run.tw.log().count("error registering icon") +
                  run.tw.log().count("error registering description"),
              static_cast<int>(c.errors.size()));
    EXPECT_TRUE(run.tw.find("Loaded")->active_self());
    EXPECT_FALSE(run.tw.find("Loading")->active_self());
    EXPECT_TRUE(run.tw.component<NativeAdManager>("Native")->nativeAd);
  }
}

TEST(NativeAdManager, AFailedLoadKeepsTheLoadingPanel) {
  // Only the panel's own unit is set to have no fill.
  AdsRun run(json{{"units", {{"scene/native", {{"fill", false}}}}}}, kNativePanel);
  run.seconds(5);
  EXPECT_TRUE(run.tw.log().contains("Native ad failed to load: No fill."));
  EXPECT_EQ(run.lines("@ads native.load "), 1) << "no retry";
  EXPECT_TRUE(run.tw.find("Loading")->active_self());
  EXPECT_FALSE(run.tw.find("Loaded")->active_self());
}

TEST(IntegrationTimedRewards, EachClaimIsCountedAndSavedAtOnce) {
  AdsRun run(json{{"timed_rewards", {{"interval", 1}, {"rewards", {{{"unit", "coins"}, {"reward", 50}}}}}}},
             R"({"id": "t", "name": "Timed", "components": [{"type": "IntegrationTimedRewards"}]})");
  run.store().set_int("MY_REWARD_KEY", 7);
  run.tw.step();
  for (int claim = 0; claim < 2; ++claim) {
    ASSERT_TRUE(run.phone.timed_rewards().claim_prize(0));
    // Waits longer than the 1 s interval, so that the next claim is possible.
    run.seconds(1.1);
  }
  // The start value 7 plus two claims of 50 gives 107, so rewards add to the stored count and do
  // not replace it.
  EXPECT_EQ(run.store().get_int("MY_REWARD_KEY", 0), 107);
  EXPECT_EQ(run.tw.log().count("coins"), 2);
  EXPECT_EQ(run.tw.log().count("50"), 2);
  // A second store opened on the same file sees only what has reached the disk, which shows the
  // count was saved while the game was still running.
  KeyValueStore on_disk;
  ASSERT_TRUE(on_disk.open(run.tw.store_file()));
  EXPECT_EQ(on_disk.get_int("MY_REWARD_KEY", 0), 107);

  // The claim itself still succeeds with the object inactive, but the count must stay at 107.
  run.tw.find("Timed")->set_active(false);
  ASSERT_TRUE(run.phone.timed_rewards().claim_prize(0));
  run.seconds(1.1);
  EXPECT_EQ(run.store().get_int("MY_REWARD_KEY", 0), 107) << "no longer subscribed";
}

}  // namespace
}  // namespace sky::test
