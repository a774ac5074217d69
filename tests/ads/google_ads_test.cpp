// The ad service through the frame loop, with the real dispatcher and the
// simulated SDKs: start-up, banners, interstitials behind the waiting panel,
// rewards, app-open ads and the "RemoveAds" rule.
#include <gtest/gtest.h>

#include "ads_run.h"
#include "platform/store/kv_store.h"

namespace sky::test {
namespace {

using nlohmann::json;

// Each memory size gets a run of its own, checked once just before the 2 s delay ends and again
// well after it. The banners must be there at every size, while both interstitials and the
// app-open ad depend on memory.
TEST(GoogleAdsStartup, MemoryDecidesWhatIsLoadedInAdvance) {
  struct Case {
    int memory_mb;
    bool full_screen_ads;
  };
  // 1024 and 1025 pin the limit from both sides: at 1024 MB no full-screen ad is loaded in
  // advance, one megabyte more and all three are.
  for (Case c : {Case{512, false}, Case{1024, false}, Case{1025, true}, Case{4096, true}}) {
    SCOPED_TRACE(c.memory_mb);
    AdsRun run(json{{"device_memory_mb", c.memory_mb}});
    run.seconds(1.9);
    EXPECT_FALSE(run.ads().bannerView) << "nothing is requested before the 2 s start-up delay";
    // Brings the run to 4 s, so the requests made at about 2 s have had time to finish loading.
    run.seconds(2.1);
    GoogleAds& ads = run.ads();
    EXPECT_EQ(ads.Ram, c.memory_mb);
    ASSERT_TRUE(ads.bannerView && ads.MediumRectangleView && ads.MediumRectangleView2);
    EXPECT_FALSE(ads.bannerView->is_visible()) << "a requested banner waits hidden for its show";
    EXPECT_EQ(ads.bannerView->size(), AdSize::banner());
    EXPECT_EQ(ads.bannerView->position(), AdPosition::TopRight);
    for (auto* view : {ads.MediumRectangleView.get(), ads.MediumRectangleView2.get()}) {
      EXPECT_EQ(view->size(), AdSize::medium_rectangle());
      EXPECT_EQ(view->position(), AdPosition::TopLeft);
    }
    // Both medium rectangles share size and position, so only the pointers can show that each slot
    // holds a view of its own.
    EXPECT_NE(ads.MediumRectangleView, ads.MediumRectangleView2);
    EXPECT_EQ(ads.IsInterstitialAvailable(), c.full_screen_ads);
    EXPECT_EQ(ads.IsInterstitialAvailable2(), c.full_screen_ads);
    EXPECT_EQ(ads.ad != nullptr, c.full_screen_ads);
    EXPECT_FALSE(ads.rewardedAd) << "no rewarded ad is loaded at start-up";
    EXPECT_EQ(run.lines("@ads initialize "), 1);
  }
}

// With 1024 MB nothing is preloaded, so the first call finds no interstitial and only requests
// one. The second call, a second later, finds it loaded and raises the panel.
TEST(GoogleAdsStartup, LowMemoryFirstInterstitialRequestShowsNothingThenTheLoadedOneShows) {
  AdsRun run(json{{"device_memory_mb", 1024}});
  run.seconds(3);
  run.ads().Showinterstial();
  run.tw.step();
  EXPECT_FALSE(run.panel().active_self());
  ASSERT_TRUE(run.ads().interstitial);
  // The slot is filled as soon as the request is made; a non-null pointer therefore does not mean
  // the ad is ready to show.
  EXPECT_FALSE(run.ads().IsInterstitialAvailable());
  run.seconds(1);
  run.ads().Showinterstial();
  EXPECT_TRUE(run.panel().active_self());
  // The show follows the panel's wait rather than the call, so the trace is read only after 2.2 s.
  run.seconds(2.2);
  EXPECT_EQ(run.lines("@ads interstitial.show "), 1);
}

TEST(GoogleAdsStartup, StartSetsTheClockAndRegistersOnlyTheFirstService) {
  const std::string second = R"(
    {"id": "ads2", "name": "SecondAds", "components": [{"type": "GoogleAds", "BannerId": "second/banner"}]})";
  // The clock is stopped in the set-up callback, so the scale of 1 expected further down has to
  // come from the service's start.
  AdsRun run({}, second, "", [](TestWorld& tw) { tw.world().clock().set_time_scale(0); });
  GameObject* first_object = run.tw.find("GoogleAds");
  EXPECT_EQ(GoogleAds::instance.get(), first_object->get_component<GoogleAds>());
  run.seconds(3);
  EXPECT_EQ(run.tw.world().clock().time_scale(), 1.0f);
  // The copy is not the service but runs its own start-up all the same.
  GoogleAds* copy = run.tw.component<GoogleAds>("SecondAds");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->bannerView);

  // This load sorts the two services: the registered one is kept along with its child panel, the
  // copy goes with its scene.
  run.tw.load_scene_text(R"({"objects": [{"id": "x", "name": "Other"}]})", "Other");
  run.tw.step();
  EXPECT_EQ(run.tw.find("GoogleAds"), first_object) << "the service's object survives scene loads";
  EXPECT_NE(run.tw.find("GoogleAds/AdCanvace"), nullptr) << "and so does its waiting panel";
  EXPECT_EQ(run.tw.find("SecondAds"), nullptr);
  EXPECT_EQ(GoogleAds::instance.get(), first_object->get_component<GoogleAds>());

  // A service in a later scene does not replace the registered one either.
  run.tw.load_scene_text(ads_scene(), "Again");
  run.tw.step();
  EXPECT_EQ(GoogleAds::instance.get(), first_object->get_component<GoogleAds>());
}

// The three banner kinds follow one pattern, so one body drives them all: a show on an empty slot
// creates a hidden banner, and a later show makes it visible.
TEST(GoogleAdsBanners, ShowBeforeLoadRequestsHiddenAndTheNextShowShows) {
  struct Case {
    // Member pointers let each row name its own operations and slot; they are applied to the
    // service with the .* operator.
    void (GoogleAds::*show)();
    void (GoogleAds::*hide)();
    std::shared_ptr<BannerView> GoogleAds::*slot;
    const char* unit;
    bool logs;  // the standard banner writes "ShowBanner" / "HideBanner"
  };
  for (Case c : {Case{&GoogleAds::ShowBanner, &GoogleAds::HideBanner, &GoogleAds::bannerView, "scene/banner", true},
                 Case{&GoogleAds::ShowMediumBanner, &GoogleAds::HideMediumBanner, &GoogleAds::MediumRectangleView,
                      "scene/big1", false},
                 Case{&GoogleAds::ShowMediumBanner2, &GoogleAds::HideMediumBanner2, &GoogleAds::MediumRectangleView2,
                      "scene/big2", false}}) {
    SCOPED_TRACE(c.unit);
    AdsRun run;
    // One frame only: the start-up delay has not passed, so the slots are still empty and the
    // first show has to create the banner itself.
    run.tw.step();
    GoogleAds& ads = run.ads();
    (ads.*c.show)();
    ASSERT_TRUE(ads.*c.slot);
    EXPECT_EQ((ads.*c.slot)->unit_id(), c.unit) << "the scene's id: the remote values have not arrived yet";
    EXPECT_FALSE((ads.*c.slot)->is_visible());
    // Long enough for the banner to load, yet short of the 2 s start-up, so the banner under test
    // is still the one the show requested.
    run.seconds(1);
    EXPECT_TRUE(run.tw.log().contains("HandleAdLoaded event received"));
    (ads.*c.show)();
    EXPECT_TRUE((ads.*c.slot)->is_visible());
    // Show was called twice but logs once, because the call that only requested the banner writes
    // nothing.
    EXPECT_EQ(run.tw.log().count("ShowBanner"), c.logs ? 1 : 0);
    (ads.*c.hide)();
    EXPECT_FALSE((ads.*c.slot)->is_visible());
    EXPECT_EQ(run.tw.log().count("HideBanner"), c.logs ? 1 : 0);
  }
}

TEST(GoogleAdsBanners, DestroyEmptiesTheStandardSlotAndTheNextShowRequestsAgain) {
  AdsRun run;
  run.seconds(3);
  // This shared pointer keeps the old view alive after the slot lets go of it. Its destroyed state
  // can still be read, and its address cannot be reused by the new banner, which the last
  // comparison relies on.
  auto old = run.ads().bannerView;
  run.ads().DestroyBanner();
  EXPECT_TRUE(old->is_destroyed());
  EXPECT_FALSE(run.ads().bannerView);
  EXPECT_TRUE(run.tw.log().contains("DetroyBanner"));
  run.ads().DestroyBanner();
  EXPECT_EQ(run.tw.log().count("DetroyBanner"), 1) << "an empty slot has nothing to destroy";
  run.ads().ShowBanner();
  EXPECT_TRUE(run.ads().bannerView);
  EXPECT_NE(run.ads().bannerView, old);
}

// The waiting panel, the show and the panel going, all in real time: the
// clock is stopped as on the pause panel.
TEST(GoogleAdsInterstitials, SlotOneShowsBehindTheWaitingPanelInRealTime) {
  AdsRun run;
  run.seconds(3);
  run.tw.world().clock().set_time_scale(0);
  run.ads().Showinterstial();
  EXPECT_TRUE(run.panel().active_self());
  // A negative value means the moment has not been seen yet; each time is taken once, in the first
  // frame where its condition holds.
  double shown_at = -1, panel_gone_at = -1;
  // The frame limit ends the loop even if the panel never goes; the time checks below then fail
  // instead of the test hanging.
  for (int frame = 0; frame < 300 && panel_gone_at < 0; ++frame) {
    run.tw.step();
    const double now = run.tw.world().clock().real_time();
    if (shown_at < 0 && run.lines("@ads interstitial.show ") == 1) shown_at = now;
    if (!run.panel().active_self()) panel_gone_at = now;
  }
  ASSERT_GT(shown_at, 0);
  // The panel must outlast the show by 0.1 s and go less than two 1/60 s frames later, so before
  // about 0.133 s. The small 1e-6 absorbs rounding in the summed frame times.
  EXPECT_GE(panel_gone_at - shown_at, 0.1 - 1e-6);
  EXPECT_LT(panel_gone_at - shown_at, 0.1 + 2.0 / 60);
  // It closes by itself; the slot is loaded again, with the remote unit id now in place.
  run.seconds(5.5);
  EXPECT_TRUE(run.tw.log().contains("HandleAdClosed event received"));
  ASSERT_TRUE(run.ads().interstitial);
  EXPECT_EQ(run.ads().interstitial->unit_id(), "skyrope/inter1");
  EXPECT_TRUE(run.ads().IsInterstitialAvailable());
}

// The store is compared in every frame, so a reward that comes too early, too late or under the
// wrong key fails. For type 2, "rewadads" must read 0 until the frame in which the panel is gone
// and 1 in that frame, while "coinsR" stays 0 throughout.
TEST(GoogleAdsInterstitials, SlotTwoRewardIsWrittenInTheFrameThePanelCloses) {
  struct Case {
    int type;
    const char* key;  // null: no reward
  };
  // Types 0, 3 and -1 lie just outside the two paying values: their ad is still shown once, but
  // nothing is written.
  for (Case c : {Case{1, "coinsR"}, Case{2, "rewadads"}, Case{0, nullptr}, Case{3, nullptr}, Case{-1, nullptr}}) {
    SCOPED_TRACE(c.type);
    AdsRun run;
    run.seconds(3);
    run.tw.world().clock().set_time_scale(0);
    run.ads().Showinterstial2(c.type);
    bool closed = false;
    for (int frame = 0; frame < 300 && !closed; ++frame) {
      run.tw.step();
      closed = !run.panel().active_self();
      for (const char* key : {"coinsR", "rewadads"}) {
        // The null test on the key must come before the string is built from it, since a
        // std::string cannot be made from a null pointer.
        const int expected = closed && c.key && std::string(c.key) == key ? 1 : 0;
        ASSERT_EQ(run.store().get_int(key, 0), expected) << key << " in frame " << frame;
      }
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(run.lines("@ads interstitial.show skyrope/inter2 "), 1);
  }
}

TEST(GoogleAdsInterstitials, SlotTwoNotLoadedGrantsNothingAndRequestsIt) {
  AdsRun run(json{{"device_memory_mb", 1024}});
  run.seconds(3);
  run.ads().Showinterstial2(2);
  // Longer than the whole panel sequence takes elsewhere in these tests, so a panel or reward that
  // was merely late would have appeared by now.
  run.seconds(3);
  EXPECT_FALSE(run.panel().active_self());
  EXPECT_EQ(run.store().get_int("rewadads", 0), 0);
  EXPECT_EQ(run.lines("@ads interstitial.create skyrope/inter2 "), 1);
  EXPECT_TRUE(run.ads().IsInterstitialAvailable2());
}

// The scene is replaced 1 s into the wait, before the ad is shown. The show, the closing of the
// panel and the reward must all still happen, which needs the sequence to live on the object that
// survives the load.
TEST(GoogleAdsInterstitials, ASceneChangeDuringTheWaitDoesNotStopTheSequence) {
  AdsRun run;
  run.seconds(3);
  run.ads().Showinterstial2(1);
  run.seconds(1);
  run.tw.load_scene_text(R"({"objects": [{"id": "x", "name": "Other"}]})", "Other");
  run.seconds(1.5);
  EXPECT_EQ(run.lines("@ads interstitial.show "), 1);
  EXPECT_FALSE(run.panel().active_self());
  EXPECT_EQ(run.store().get_int("coinsR", 0), 1);
}

// The kind decides only what is written: "revive" sets "rewadads" and restarts the clock, "coins"
// adds 200 to the 50 already stored, and any other spelling tried here pays nothing. The ad plays
// and the events are raised in all cases.
TEST(GoogleAdsRewarded, RewardKindsAreExactAndCaseSensitive) {
  struct Case {
    const char* kind;
    int rewadads;
    int coins;
    bool revive;  // "rtype1" logged and the clock running again
  };
  // Each earned reward raises the scene's three event lists, in order; here they call
  // banner operations of the service so the order shows in the log.
  const std::string events = R"(,
    "OnwatchvideoAd": [{"target": "#ads/GoogleAds", "call": "HideBanner"}],
    "OnwatchvideoAdlevels": [{"target": "#ads/GoogleAds", "call": "ShowBanner"}],
    "doublereward": [{"target": "#ads/GoogleAds", "call": "DestroyBanner"}])";
  for (Case c : {Case{"revive", 1, 50, true}, Case{"coins", 0, 250, false}, Case{"Coins", 0, 50, false},
                 Case{"Revive", 0, 50, false}, Case{"", 0, 50, false}}) {
    SCOPED_TRACE(c.kind);
    AdsRun run({}, "", events);
    run.store().set_int("coins", 50);
    run.seconds(3);
    // The events below hide, show and destroy the standard banner, so there has to be one in the
    // slot; destroying an empty slot would log nothing.
    run.ads().ShowBanner();
    run.ads().ShowRewardedAd(c.kind);
    run.tw.step();
    EXPECT_EQ(run.lines("@ads rewarded."), 0) << "no rewarded ad before a caller loads one";
    run.ads().CreateAndLoadRewardedAd();
    run.seconds(1.5);
    ASSERT_TRUE(run.ads().IsRewardedAvailable());
    // Stopped so that a running clock afterwards can only be the work of the "revive" reward.
    run.tw.world().clock().set_time_scale(0);
    // Drops the "ShowBanner" line written during set-up, which would otherwise be found first and
    // upset the order check.
    run.tw.log().clear();
    run.ads().ShowRewardedAd(c.kind);
    run.seconds(9);
    EXPECT_EQ(run.store().get_int("rewadads", 0), c.rewadads);
    EXPECT_EQ(run.store().get_int("coins", 0), c.coins);
    EXPECT_EQ(run.tw.log().contains("rtype1"), c.revive);
    EXPECT_EQ(run.tw.world().clock().time_scale(), c.revive ? 1.0f : 0.0f);
    const std::string& log = run.tw.log().text();
    const size_t hide = log.find("HideBanner\n"), show = log.find("ShowBanner\n"), destroy = log.find("DetroyBanner\n"),
                 earned = log.find("HandleRewardedAdRewarded event received for 1 Reward\n");
    ASSERT_NE(earned, std::string::npos);
    // This also proves that the three event lines are present. A missing line gives npos, the
    // largest size_t, which cannot be less than the position after it, and the last position was
    // just asserted to be found.
    EXPECT_TRUE(hide < show && show < destroy && destroy < earned);
    // Closed: a fresh one is loaded for the next caller.
    EXPECT_TRUE(run.tw.log().contains("HandleRewardedAdClosed event received"));
    run.seconds(1.5);
    EXPECT_TRUE(run.ads().IsRewardedAvailable());
  }
}

// The rule, operation by operation: each call is made where, without ads
// removed, it reaches the SDK (shown by the value 0 rows).
TEST(GoogleAdsRemoveAds, NonZeroBlocksExactlyTheMarkedOperations) {
  // The state picks the path an operation takes: before start-up the slots are empty and a show
  // ends in a create, once loaded the same show reaches the ad itself.
  enum class State { BeforeStartup, Loaded };
  struct Case {
    const char* op;
    // A null value stands for an operation without an argument and is passed on as a null pointer.
    json arg;
    State state;
    const char* sdk_call;  // the trace line the operation leads to
    bool blocked;
  };
  // The marks do not follow a simple pattern. Banner requests are blocked themselves, while
  // interstitial requests go through although the shows that lead to them are blocked. Hiding is
  // blocked as well, destroying is not, and neither app-open operation is.
  const Case cases[] = {
      {"ShowBanner", nullptr, State::BeforeStartup, "@ads banner.create ", true},
      {"ShowBanner", nullptr, State::Loaded, "@ads banner.show ", true},
      {"HideBanner", nullptr, State::Loaded, "@ads banner.hide ", true},
      {"RequestBanner", nullptr, State::BeforeStartup, "@ads banner.create ", true},
      {"DestroyBanner", nullptr, State::Loaded, "@ads banner.destroy ", false},
      {"ShowMediumBanner", nullptr, State::BeforeStartup, "@ads banner.create ", true},
      {"ShowMediumBanner", nullptr, State::Loaded, "@ads banner.show ", true},
      {"HideMediumBanner", nullptr, State::Loaded, "@ads banner.hide ", true},
      {"RequestMediumBanner", nullptr, State::BeforeStartup, "@ads banner.create ", true},
      {"ShowMediumBanner2", nullptr, State::BeforeStartup, "@ads banner.create ", true},
      {"ShowMediumBanner2", nullptr, State::Loaded, "@ads banner.show ", true},
      {"HideMediumBanner2", nullptr, State::Loaded, "@ads banner.hide ", true},
      {"RequestMediumBanner2", nullptr, State::BeforeStartup, "@ads banner.create ", true},
      {"Showinterstial", nullptr, State::BeforeStartup, "@ads interstitial.create ", true},
      {"Showinterstial", nullptr, State::Loaded, "@ads interstitial.show ", true},
      {"Showinterstial2", 1, State::BeforeStartup, "@ads interstitial.create ", true},
      {"Showinterstial2", 1, State::Loaded, "@ads interstitial.show ", true},
      {"RequestInterstitial", nullptr, State::BeforeStartup, "@ads interstitial.create ", false},
      {"RequestInterstitial2", nullptr, State::BeforeStartup, "@ads interstitial.create ", false},
      {"ShowRewardedAd", "coins", State::Loaded, "@ads rewarded.show ", true},
      {"CreateAndLoadRewardedAd", nullptr, State::BeforeStartup, "@ads rewarded.create ", false},
      {"LoadAd", nullptr, State::BeforeStartup, "@ads app_open.load ", false},
      {"ShowAdIfAvailable", nullptr, State::Loaded, "@ads app_open.show ", false},
  };
  for (const Case& c : cases) {
    for (int removed : {0, 1, 7}) {
      SCOPED_TRACE(std::string(c.op) + (c.state == State::Loaded ? " loaded" : " before start-up") +
                   " RemoveAds=" + std::to_string(removed));
      // Every row and value starts afresh, because a call changes the slots, the store and the log
      // that the next one would read.
      AdsRun run;
      run.tw.step();
      constexpr float dt = 0.05f;  // coarse frames: only what is called matters here
      if (c.state == State::Loaded) {
        run.seconds(3, dt);
        // Start-up loads no rewarded ad, so one is loaded here; the three banners are put on show
        // so that the hide rows have something to hide.
        run.ads().CreateAndLoadRewardedAd();
        run.ads().ShowBanner();
        run.ads().ShowMediumBanner();
        run.ads().ShowMediumBanner2();
        run.seconds(1.5, dt);
      }
      // Set only after the ads are in place, so a blocked row is stopped by the rule at the call
      // and not by an empty slot.
      run.store().set_int("RemoveAds", removed);
      run.tw.log().clear();
      // The call must be reported as made: an operation that was never reached would leave the
      // same empty trace as a blocked one.
      ASSERT_TRUE(run.tw.world().call(run.ads(), c.op, c.arg.is_null() ? nullptr : &c.arg));
      // For the rows before start-up this window also passes the 2 s delay. With ads removed
      // start-up requests nothing, so a create line seen then comes from the called operation.
      run.seconds(2.5, dt);
      // With the value 7, "ShowBanner" must leave no line and "DestroyBanner" at least one; with 0
      // every row must leave one. Any non-zero value counts as removed.
      EXPECT_EQ(run.lines(c.sdk_call) > 0, !(removed && c.blocked));
      if (removed && c.blocked) {
        EXPECT_EQ(run.store().get_int("coinsR", 0), 0);
        EXPECT_FALSE(run.panel().active_self());
      }
    }
  }
}

TEST(GoogleAdsRemoveAds, StartupRequestsNothingAndClosedAdsAreNotReplaced) {
  {
    AdsRun run({}, "", "", [](TestWorld& tw) { tw.store().set_int("RemoveAds", 1); });
    run.seconds(4);
    EXPECT_EQ(run.lines("@ads initialize "), 1) << "the SDK is still initialised";
    EXPECT_EQ(run.lines("@ads banner.create "), 0);
    EXPECT_EQ(run.lines("@ads interstitial.create "), 0);
    EXPECT_EQ(run.lines("@ads app_open.load "), 0);
  }
  AdsRun run;
  run.seconds(3);
  run.ads().CreateAndLoadRewardedAd();
  run.seconds(1.5);
  run.ads().Showinterstial();
  run.seconds(2.2);
  // The interstitial is already on screen at this point. It may finish and report its closing, but
  // the reload that normally follows must not happen, so the slot stays empty.
  run.store().set_int("RemoveAds", 1);
  run.tw.log().clear();
  run.seconds(6);
  EXPECT_TRUE(run.tw.log().contains("HandleAdClosed event received"));
  EXPECT_FALSE(run.ads().interstitial);
  EXPECT_EQ(run.lines("@ads interstitial.create "), 0);

  // The rule blocks the rewarded show itself, so it is lifted for the one frame that starts the ad
  // and set again before the ad closes.
  run.store().set_int("RemoveAds", 0);
  run.ads().ShowRewardedAd("coins");
  run.tw.step();
  run.store().set_int("RemoveAds", 1);
  run.seconds(9);
  EXPECT_TRUE(run.tw.log().contains("HandleRewardedAdClosed event received"));
  // The log was cleared after the first rewarded ad was created, so any create line here would be
  // a replacement.
  EXPECT_EQ(run.lines("@ads rewarded.create "), 0);
}

TEST(GoogleAdsAppOpen, ShownWithAdsRemovedAndLoadedAgainAfterDismissal) {
  AdsRun run;
  run.seconds(4);
  ASSERT_TRUE(run.ads().ad);
  run.store().set_int("RemoveAds", 1);
  run.ads().ShowAdIfAvailable();
  run.tw.step(2);
  for (const char* line : {"AppOpenShowing", "Displayed app open ad", "Recorded ad impression",
                           "Received paid event. (currency: USD, value: 1250"})
    EXPECT_TRUE(run.tw.log().contains(line)) << line;
  EXPECT_TRUE(run.ads().isShowingAd);
  run.seconds(5.5);
  EXPECT_TRUE(run.tw.log().contains("Closed app open ad"));
  EXPECT_FALSE(run.ads().isShowingAd);
  // One load from start-up and one after the dismissal. The second happens with ads removed, since
  // loading an app-open ad is not subject to the rule.
  EXPECT_EQ(run.tw.log().count("AppOpenLoading"), 2);
  run.seconds(1);
  EXPECT_EQ(run.tw.log().count("AppOpen Loaded"), 2);
  EXPECT_TRUE(run.ads().ad);
}

// Two different failures: without fill the load itself fails and a later show only logs that there
// is no ad, while a failed presentation starts from a loaded ad and leaves the slot empty.
TEST(GoogleAdsAppOpen, FailuresAreLoggedWithTheSdkMessage) {
  {
    AdsRun run(json{{"units", {{"skyrope/app_open", {{"fill", false}}}}}});
    run.seconds(4);
    EXPECT_TRUE(run.tw.log().contains("Failed to load the ad. (reason: No fill.)"));
    EXPECT_EQ(run.tw.log().count("AppOpenLoading"), 1) << "no retry";
    run.ads().ShowAdIfAvailable();
    EXPECT_TRUE(run.tw.log().contains("adnotavailable"));
  }
  AdsRun run(json{{"units", {{"skyrope/app_open", {{"present_fails", true}}}}}});
  run.seconds(4);
  run.ads().ShowAdIfAvailable();
  run.tw.step(2);
  EXPECT_TRUE(run.tw.log().contains("Failed to present the ad (reason: The ad could not be presented.)"));
  EXPECT_FALSE(run.ads().ad);
  run.seconds(2);
  EXPECT_EQ(run.tw.log().count("AppOpenLoading"), 1) << "a failed presentation loads no new ad";
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// The network's frequency cap as the game meets it: the service asks where it
// always asks, a request inside the cap fails as "no fill", and the service's
// own handling (ask again at the next placement, no reward) runs.
TEST(GoogleAdsFrequencyCap, ANewPlayerGetsNoFullScreenAdBeforeTheFirstMissionThenOnePerCap) {
  AdsRun run(json{{"remote_config", {{"defaults", {{"FullScreenAdCap", "90"}}}}}});
  run.seconds(3.5);
  EXPECT_FALSE(run.ads().IsInterstitialAvailable());
  EXPECT_FALSE(run.ads().IsInterstitialAvailable2());
  EXPECT_EQ(run.ads().ad, nullptr);
  EXPECT_EQ(run.lines("Failed to load the ad. (reason: No fill.)"), 1) << "the app-open ad of a first run";
  run.ads().Showinterstial();
  run.seconds(1);
  EXPECT_FALSE(run.ads().IsInterstitialAvailable()) << "asked again before play: still no fill";

  // From here on requests can be filled. The next show call still finds an empty slot and only
  // requests; the one a second later shows.
  run.ads().PlayStarted();  // the first mission begins
  run.ads().Showinterstial();
  run.seconds(1);
  ASSERT_TRUE(run.ads().IsInterstitialAvailable());
  run.ads().Showinterstial();
  run.seconds(2.2);
  EXPECT_EQ(run.lines("@ads interstitial.show "), 1);
  run.seconds(6);  // closed by itself; slot 1 asks again at once, inside the cap

  // Slot 2 for the coin reward, inside the cap: no fill, so no reward.
  for (int i = 0; i < 2; ++i) {
    // A call on an empty slot asks for an ad and pays nothing, so the second round proves that the
    // first request was not filled.
    run.ads().Showinterstial2(1);
    run.seconds(3);
  }
  EXPECT_EQ(run.store().get_int("coinsR", 0), 0);
  EXPECT_EQ(run.lines("@ads interstitial.show "), 1);
  // A lower bound: the two start-up requests, the ask before play and slot 1's reload after
  // closing already make four, before slot 2's own attempts.
  EXPECT_GE(run.lines("@ads interstitial.failed_to_load "), 4);

  // The show was at least 6 + 2 * 3 + 80 = 92 s ago, just outside the cap of 90. The next call can
  // then load an ad and the one after it shows it and pays the reward.
  run.seconds(80);  // past 90 s since the show
  run.ads().Showinterstial2(1);
  run.seconds(1);
  run.ads().Showinterstial2(1);
  run.seconds(2.2);
  EXPECT_EQ(run.lines("@ads interstitial.show "), 2);
  EXPECT_EQ(run.store().get_int("coinsR", 0), 1);
}

// The only difference in set-up from the new player is the stored "CurrentLevel". Its value is 0,
// so having the key is enough and no level beyond the first is needed.
TEST(GoogleAdsFrequencyCap, AReturningPlayerGetsTheAdsLoadedAtStartUp) {
  AdsRun run(json{{"remote_config", {{"defaults", {{"FullScreenAdCap", "90"}}}}}}, "", "",
             [](TestWorld& tw) { tw.store().set_int("CurrentLevel", 0); });
  run.seconds(3.5);
  EXPECT_TRUE(run.ads().IsInterstitialAvailable());
  EXPECT_TRUE(run.ads().IsInterstitialAvailable2());
  EXPECT_NE(run.ads().ad, nullptr);
}

}  // namespace
}  // namespace sky::test
