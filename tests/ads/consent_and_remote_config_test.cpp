// The consent chain and the remote configuration chain of the ad service,
// with the simulated consent SDK and remote configuration service.
#include <fstream>

#include <gtest/gtest.h>

#include "ads_run.h"

namespace sky::test {
namespace {

using nlohmann::json;

// Each case runs the consent chain for 10 s and counts its form loads and shows. An answered form
// is followed by one more load that is not shown, hence 2 loads for 1 show. An error in any step
// ends the chain: a failed load gives 1 load and no show, and a failed show is not repeated.
TEST(GoogleAdsConsent, TheFormIsShownOnlyWhileConsentIsRequired) {
  struct Case {
    const char* name;
    json consent;
    int shows;  // forms shown within 10 s
    int loads;  // forms loaded within 10 s
    // Null where no error text is expected; the log is then not searched for one.
    const char* error_line;
  };
  const Case cases[] = {
      {"required, answered", {{"region", "eea"}}, 1, 2, nullptr},
      {"not required", {{"region", "not_eea"}}, 0, 1, nullptr},
      {"test device outside the area", {{"region", "eea"}, {"test_device", true}}, 1, 2, nullptr},
      // Each round: a load (0.3 s), the form on screen (2 s), closed: five rounds start in 10 s.
      {"closed without an answer", {{"user_answer", "close"}, {"answer_after", 2}}, 5, 5, nullptr},
      {"no form", {{"form_available", false}}, 0, 0, nullptr},
      {"update fails", {{"update_error", "Network error."}}, 0, 0, "Network error."},
      {"load fails", {{"load_error", "Form load failed."}}, 0, 1, "Form load failed."},
      {"show fails", {{"show_error", "Form show failed."}}, 1, 1, "Form show failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsRun run(json{{"consent", c.consent}});
    run.seconds(10);
    // The same request must go out in every case, including those where the update itself fails.
    EXPECT_TRUE(run.tw.log().contains("@consent update - pending debug_geography=eea under_age=false"));
    EXPECT_EQ(run.lines("@consent show_form "), c.shows);
    EXPECT_EQ(run.lines("@consent load_form "), c.loads);
    if (c.error_line) {
      EXPECT_TRUE(run.tw.log().contains(c.error_line));
    }
    EXPECT_TRUE(run.ads().bannerView) << "consent never holds the ads back";
  }
}

// Both runs keep their state in one shared folder, which stands in for the phone's storage across
// restarts. AdsRun would give each run a folder of its own, so the world is set up by hand here.
TEST(GoogleAdsConsent, AnAnswerFromAnEarlierRunIsNotAskedAgain) {
  TempDir data;
  for (int run_number = 0; run_number < 2; ++run_number) {
    TestWorld tw;
    auto& system = tw.world().system<ServicesSystem>();
    system.configure(data.path(), data.path() / "progress.db");
    // The assertion below counts trace lines, so tracing has to be on before the scene loads.
    system.services().set_tracing(true);
    tw.load_scene_text(ads_scene(), "Ads");
    tw.step_seconds(5);
    EXPECT_EQ(tw.log().count("@consent show_form - pending"), run_number == 0 ? 1 : 0);
  }
}

// A remote document with a distinct value for every key.
json distinct_remote_values() {
  // The flags use several spellings on purpose: "true", "yes" and "1" must read as true, and
  // "false", "no", "0" and "off" as false.
  return {{"AppId", "r~app"},     {"AppOpen", "r/open"},   {"Banner1", "r/banner"}, {"BigBanner", "r/big"},
          {"Rewarded", "r/rew"},  {"Inter1", "r/i1"},      {"Inter2", "r/i2"},      {"PlayAd", "false"},
          {"HomeAd", "true"},     {"PauseAd", "false"},    {"NextAd", "no"},        {"ResumeAd", "yes"},
          {"RestartAd", "0"},     {"LevelSelectionAd", "1"}, {"MissionAd", "off"}};
}

// The temporary stream is closed at the end of its statement, so the file is complete before its
// path is returned.
std::string write_remote_document(const TestWorld& tw, const json& values) {
  auto file = tw.temp_dir() / "remote.json";
  std::ofstream(file) << values.dump();
  return file.string();
}

// The scene sets ResumeAd, LevelSelectionAd and FetchId to false, so finding them true afterwards
// shows that the remote document has overruled the scene.
TEST(GoogleAdsRemoteConfig, EveryKeyIsAppliedInOrderOverTheSceneSettings) {
  AdsRun run({}, "", R"(, "ResumeAd": false, "LevelSelectionAd": false, "FetchId": false)",
             [](TestWorld& tw) {
               // The source is set before the scene loads, so the service's first fetch already
               // reads this document.
               tw.world().system<ServicesSystem>().services().apply_settings(
                   {{"remote_config", {{"source", write_remote_document(tw, distinct_remote_values())}}}});
             });
  run.seconds(1.5);
  GoogleAds& ads = run.ads();
  EXPECT_EQ(ads.AppId_fB, "r~app");
  EXPECT_TRUE(ads.FetchId);
  EXPECT_EQ(ads.AppOpenId, "r/open");
  EXPECT_EQ(ads.BannerId, "r/banner");
  EXPECT_EQ(ads.BigBannerId, "r/big");
  EXPECT_EQ(ads.BigBannerId2, "r/big") << "one key serves both medium rectangles";
  EXPECT_EQ(ads.RewardedId, "r/rew");
  EXPECT_EQ(ads.InterId, "r/i1");
  EXPECT_EQ(ads.InterId2, "r/i2");
  const bool flags[] = {ads.PlayAd, ads.HomeAd, ads.PauseAds, ads.NextAd, ads.ResumeAd, ads.RestartAd,
                        ads.LevelSelectionAd, ads.MissionAd};
  const bool expected[] = {false, true, false, false, true, false, true, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[i], expected[i]) << "flag " << i;

  // Read in the order of the key table, "BigBanner" twice.
  const char* order[] = {"AppId", "AppOpen", "Banner1", "BigBanner", "BigBanner", "Rewarded", "Inter1", "Inter2",
                         "PlayAd", "HomeAd", "PauseAd", "NextAd", "ResumeAd", "RestartAd", "LevelSelectionAd",
                         "MissionAd"};
  const std::string& log = run.tw.log().text();
  // The search position only moves forward, so a key read out of order is not found. Stepping past
  // each match makes the second "BigBanner" need a log line of its own.
  size_t at = 0;
  for (const char* key : order) {
    at = log.find(std::string("@remote get_value ") + key + " ", at);
    ASSERT_NE(at, std::string::npos) << key;
    ++at;
  }

  run.seconds(2);
  EXPECT_EQ(ads.appId, "r~app") << "the remote id is copied at start-up: AppId turned FetchId on";
  EXPECT_EQ(ads.MediumRectangleView->unit_id(), "r/big");
  EXPECT_EQ(ads.MediumRectangleView2->unit_id(), "r/big");
  EXPECT_EQ(ads.bannerView->unit_id(), "r/banner");
}

TEST(GoogleAdsRemoteConfig, ValuesArrivingAfterStartupChangeOnlyLaterRequests) {
  // The fetch takes 5 s: at 3 s the ads have been requested with the scene's ids, and at 6 s the
  // remote values have replaced the settings.
  AdsRun run(json{{"remote_config", {{"fetch_latency", 5}}}});
  run.seconds(3);
  GoogleAds& ads = run.ads();
  EXPECT_EQ(ads.appId, "") << "FetchId is on from the start, so the still empty remote id is copied";
  EXPECT_EQ(ads.bannerView->unit_id(), "scene/banner");
  EXPECT_EQ(ads.interstitial->unit_id(), "scene/inter1");
  run.seconds(3);
  EXPECT_EQ(ads.InterId, "skyrope/inter1");
  EXPECT_EQ(ads.bannerView->unit_id(), "scene/banner") << "ads already requested keep their unit id";
  EXPECT_EQ(ads.interstitial->unit_id(), "scene/inter1");
  // Showing the interstitial uses up the one requested with the scene id; the wait covers its
  // close and the request that follows.
  ads.Showinterstial();
  run.seconds(8);
  ASSERT_TRUE(ads.interstitial);
  EXPECT_EQ(ads.interstitial->unit_id(), "skyrope/inter1") << "the request after the close uses the remote id";
}

// Both failures still read all 16 values. With nothing ever fetched they come back empty, which
// clears BannerId and turns PlayAd off although the scene sets it to true. After a failed
// dependency check the remote values are applied as usual.
TEST(GoogleAdsRemoteConfig, FailuresStillApplyTheKeysWithWhatTheServiceHolds) {
  struct Case {
    const char* name;
    json settings;
    const char* banner_id;  // BannerId once the chain has run
    bool play_ad;
  };
  const Case cases[] = {
      {"fetch fails, nothing fetched before", {{"remote_config", {{"source", "config/missing.json"}}}}, "", false},
      {"dependency check fails", {{"dependencies", {{"status", "unavailable"}}}}, "skyrope/banner", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsRun run(c.settings, "", R"(, "PlayAd": true)");
    run.seconds(1.5);
    EXPECT_EQ(run.lines("@remote get_value "), 16);
    EXPECT_EQ(run.ads().BannerId, c.banner_id);
    EXPECT_EQ(run.ads().PlayAd, c.play_ad);
  }
}

// When the dependency check throws, neither the fetch nor the ad start-up runs, while the consent
// form is still shown once. A direct ShowBanner call then creates the banner by itself.
TEST(GoogleAdsRemoteConfig, ABrokenInstallSkipsTheAdStartupButNotConsent) {
  AdsRun run(json{{"dependencies", {{"throws", true}}}});
  run.seconds(5);
  EXPECT_EQ(run.lines("@remote fetch "), 0);
  EXPECT_EQ(run.lines("@ads "), 0) << "no ad start-up at all";
  EXPECT_EQ(run.lines("@consent show_form "), 1);
  run.ads().ShowBanner();
  EXPECT_TRUE(run.ads().bannerView) << "callers can still ask for ads";
}

// PauseAds is checked as true first, so the false seen later can only come from the second fetch,
// made after the source was switched to the new document.
TEST(GoogleAdsRemoteConfig, ARefreshAppliesNewValues) {
  AdsRun run;
  run.seconds(3);
  EXPECT_TRUE(run.ads().PauseAds);
  json values = distinct_remote_values();
  run.phone.apply_settings({{"remote_config", {{"source", write_remote_document(run.tw, values)}}}});
  run.ads().FetchRemoteConfig();
  run.seconds(1);
  EXPECT_FALSE(run.ads().PauseAds) << "\"PauseAd\" = \"false\" turns the pause interstitial off";
  EXPECT_EQ(run.ads().InterId, "r/i1");
}

}  // namespace
}  // namespace sky::test
