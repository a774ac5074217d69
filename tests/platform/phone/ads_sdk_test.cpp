// The simulated ads and consent SDKs through the PhoneServices aggregate,
// with real settings files, threads and SQLite in a temp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/phone/phone_services.h"
#include "platform/base/log.h"

namespace fs = std::filesystem;
using namespace sky;

namespace {

// Gives each test its own folder, settings files, event list and hand-driven clock. A test may
// rewrite the settings, then calls open() to build the services, makes requests, and moves time
// with run_until, during which the callbacks arrive. Nothing here waits for real time to pass.
struct ServicesFixture : ::testing::Test {
  fs::path root;
  std::unique_ptr<PhoneServices> services;
  std::vector<std::string> events;
  // The time last given to pump. Frames add 0.1 and stop within 0.05 of the target, so rounding in
  // the sum does not cost or add a frame: run_until(0.2) from 0 pumps at 0.1 and 0.2. A target
  // already reached pumps nothing.
  double t = 0;

  void SetUp() override {
    // The running test's name makes the folder its own, so differently named tests do not share
    // files.
    root = fs::temp_directory_path() /
           ("sky_ads_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left, since stored consent would change the
    // starting status.
    fs::remove_all(root);
    // The times in the tests follow from these numbers: a load is answered 0.5 s after the
    // request, a full-screen ad closes 3 s after it is shown, and the unit named dry gets no ad.
    write("content/config/ads.json",
          R"({"load_latency": 0.5, "auto_close_after": 3, "init_latency": 0.2,
              "units": {"dry": {"fill": false, "no_fill_message": "No fill."}}})");
    // An update or a form load takes 0.1 s, and the simulated user answers a form 1 s after it is
    // shown.
    write("content/config/consent.json", R"({"latency": 0.1, "answer_after": 1})");
  }
  void TearDown() override {
    // The services go first so that they are done with their files under root before the folder is
    // removed.
    services.reset();
    fs::remove_all(root);
  }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(root / name) << text;
  }
  PhoneServices& open() {
    // The old services must be gone before the new ones are built: make_unique alone would run
    // while they still had the same database open. References taken from an earlier open() are
    // invalid from here on.
    services.reset();
    services = std::make_unique<PhoneServices>(
        PhoneServices::Options{root / "content", root / "data", root / "data" / "progress.db"});
    return *services;
  }
  // Pumps frames of 0.1 s up to real time `until`.
  void run_until(double until) {
    while (t + 0.05 < until) services->pump(t += 0.1);
  }
  // The text is copied into the callback, so it outlives the caller's string. The callback also
  // keeps a pointer to the fixture and must not run after it.
  std::function<void()> note(std::string what) {
    return [this, what] { events.push_back(what); };
  }
};

}  // namespace

TEST_F(ServicesFixture, CallbacksComeOnlyAtPumpAfterTheUnitsLatencyWithFillPerUnit) {
  auto& ads = open().ads();
  // Run-time settings are laid over the file: slow gets its own latency while dry keeps the
  // refusal the file gave it.
  services->apply_settings({{"units", {{"slow", {{"load_latency", 2.0}}}}}});
  auto served = ads.create_interstitial_ad("served");
  auto dry = ads.create_interstitial_ad("dry");
  auto slow = ads.create_interstitial_ad("slow");
  for (auto* ad : {&served, &dry, &slow}) {
    // The id is copied into the callbacks, so they do not need to reach back into the ad that
    // calls them.
    std::string id = (*ad)->unit_id();
    (*ad)->on_loaded = note(id + " loaded");
    (*ad)->on_failed_to_load = [this, id](const AdError& e) { events.push_back(id + " failed: " + e.message); };
    (*ad)->load_ad(AdRequest{});
  }
  // The dispatcher is pumped directly to hit exact times that frames of 0.1 s would miss. An
  // answer due at 0.5 stays back at 0.49 and comes at 0.5 itself.
  services->dispatcher().pump(0.49);
  EXPECT_TRUE(events.empty());
  services->dispatcher().pump(0.5);
  // Answers due at the same moment come in the order of the requests.
  EXPECT_EQ(events, (std::vector<std::string>{"served loaded", "dry failed: No fill."}));
  EXPECT_TRUE(served->is_loaded());
  EXPECT_FALSE(dry->is_loaded());
  EXPECT_FALSE(slow->is_loaded());
  services->dispatcher().pump(2.5);
  EXPECT_TRUE(slow->is_loaded());
}

TEST_F(ServicesFixture, ReleasedOrDestroyedAdsDropTheirPendingCallbacks) {
  auto& ads = open().ads();
  auto banner = ads.create_banner_view("b", AdSize::banner(), AdPosition::TopRight);
  auto inter = ads.create_interstitial_ad("i");
  banner->on_loaded = note("banner");
  inter->on_loaded = note("inter");
  banner->load_ad({});
  inter->load_ad({});
  // Two ways to give up an ad with a load pending: destroy() leaves the object alive, while
  // reset() frees it, so a late callback there would touch freed memory.
  banner->destroy();
  inter.reset();
  run_until(2);
  EXPECT_TRUE(events.empty());
}

TEST_F(ServicesFixture, BannerSizesAnchorsAndVisibility) {
  auto& ads = open().ads();
  auto banner = ads.create_banner_view("b", AdSize::banner(), AdPosition::TopRight);
  auto rect = ads.create_banner_view("m", AdSize::medium_rectangle(), AdPosition::TopLeft);
  banner->load_ad({});
  rect->load_ad({});
  // Hidden before its answer arrives: the load must not make the banner visible by itself.
  rect->hide();
  run_until(1);
  auto visible = ads.visible_banners();
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].unit_id, "b");
  EXPECT_EQ(visible[0].size, (AdSize{320, 50}));
  EXPECT_EQ(AdSize::medium_rectangle(), (AdSize{300, 250}));
  // Showing needs neither a new load nor a pump, because the banner was filled while hidden.
  rect->show();
  EXPECT_EQ(ads.visible_banners().size(), 2u);
}

TEST_F(ServicesFixture, InterstitialOpensAtOnceAndClosesItselfAfterTheSetSeconds) {
  auto& ads = open().ads();
  auto inter = ads.create_interstitial_ad("i");
  inter->on_opening = note("opening");
  inter->on_closed = note("closed");
  inter->load_ad({});
  run_until(1);
  inter->show();
  EXPECT_FALSE(inter->is_loaded());  // an ad is shown once
  // The ad counts as showing straight after show(), before any pump; its opening callback waits
  // for the next frame.
  ASSERT_TRUE(ads.showing_full_screen_ad());
  EXPECT_EQ(ads.showing_full_screen_ad()->kind, "interstitial");
  run_until(1.1);
  EXPECT_EQ(events, (std::vector<std::string>{"opening"}));
  // Shown at 1 with 3 s to run, the ad is due to close at 4, so the checks at 3.9 and 4.0 bracket
  // that moment.
  run_until(3.9);
  EXPECT_EQ(events.size(), 1u);
  run_until(4.0);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  EXPECT_FALSE(ads.showing_full_screen_ad());
}

TEST_F(ServicesFixture, WindowModeAdStaysUntilClosedByTheUser) {
  auto& ads = open().ads();
  // A negative value turns the automatic close off, so the ad outlasts the 3 s from the settings
  // file.
  services->apply_settings({{"auto_close_after", -1}});
  auto inter = ads.create_interstitial_ad("i");
  inter->on_closed = note("closed");
  inter->load_ad({});
  run_until(1);
  inter->show();
  run_until(100);
  EXPECT_TRUE(events.empty());
  // Closing succeeds at once, but its callback still waits for the next pump, so game code is not
  // called from inside this call.
  EXPECT_TRUE(ads.close_full_screen_ad());
  EXPECT_TRUE(events.empty());
  run_until(100.1);
  EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
}

TEST_F(ServicesFixture, RewardedPaysTheSetAmountAndTypeBeforeClosing) {
  auto& ads = open().ads();
  // A fractional amount shows that the reward is not cut to a whole number on its way to the game.
  services->apply_settings({{"units", {{"r", {{"reward_amount", 2.5}, {"reward_type", "coins"}}}}}});
  auto rewarded = ads.create_rewarded_ad("r");
  rewarded->on_earned_reward = [this](const Reward& r) {
    events.push_back("earned " + shortest_number(r.amount) + " " + r.type);
  };
  rewarded->on_closed = note("closed");
  rewarded->load_ad({});
  run_until(1);
  rewarded->show([this](const Reward& r) { events.push_back("callback " + shortest_number(r.amount) + " " + r.type); });
  run_until(4);
  // The callback given to show() comes first, then the ad's own event, and the close last, so a
  // game can pay out before it resumes.
  EXPECT_EQ(events, (std::vector<std::string>{"callback 2.5 coins", "earned 2.5 coins", "closed"}));
}

TEST_F(ServicesFixture, AppOpenLoadShowAndPaidValueIs64Bit) {
  auto& ads = open().ads();
  // Nine thousand million is above 4294967296, the first value that 32 bits cannot hold, so a
  // narrower field along the way would change it.
  services->apply_settings({{"paid_currency", "EUR"}, {"paid_value", 9000000000LL}});
  std::shared_ptr<AppOpenAd> held;
  ads.load_app_open_ad("ao", ScreenOrientation::Landscape, {}, [&](std::shared_ptr<AppOpenAd> ad, const AdError* e) {
    EXPECT_EQ(e, nullptr);
    // The caller has to keep the ad: the pointer handed over here is what the test shows later.
    held = std::move(ad);
  });
  run_until(1);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->orientation(), ScreenOrientation::Landscape);
  AdValue paid;
  held->on_presented = note("presented");
  held->on_impression = note("impression");
  held->on_paid = [&](const AdValue& v) { paid = v; events.push_back("paid"); };
  held->on_dismissed = note("dismissed");
  held->on_failed_to_present = [this](const AdError& e) { events.push_back("failed: " + e.message); };
  held->show();
  // Shown at 1 and closed 3 s later, the ad has sent its whole sequence of callbacks by 4.5.
  run_until(4.5);
  EXPECT_EQ(events, (std::vector<std::string>{"presented", "impression", "paid", "dismissed"}));
  EXPECT_EQ(paid.currency_code, "EUR");
  EXPECT_EQ(paid.value, 9000000000LL);
  // The held object is still valid after dismissal, but a second show is answered through the
  // failure callback.
  held->show();  // used up
  run_until(5);
  EXPECT_EQ(events.back(), "failed: The ad has already been shown.");
}

TEST_F(ServicesFixture, AppOpenFailuresReachTheGame) {
  auto& ads = open().ads();
  std::string load_error;
  ads.load_app_open_ad("dry", ScreenOrientation::Landscape, {},
                       [&](std::shared_ptr<AppOpenAd> ad, const AdError* e) {
                         EXPECT_FALSE(ad);
                         // A failed load gives a null ad together with an error; a successful one
                         // gives an ad and a null error.
                         load_error = e ? e->message : "";
                       });
  // This unit loads normally and fails only when shown, so the two kinds of failure are tested
  // apart.
  services->apply_settings({{"units", {{"bad", {{"present_fails", true}}}}}});
  std::shared_ptr<AppOpenAd> held;
  ads.load_app_open_ad("bad", ScreenOrientation::Landscape, {},
                       [&](std::shared_ptr<AppOpenAd> ad, const AdError*) { held = ad; });
  run_until(1);
  EXPECT_EQ(load_error, "No fill.");
  ASSERT_TRUE(held);
  held->on_presented = note("presented");
  held->on_failed_to_present = [this](const AdError& e) { events.push_back("failed: " + e.message); };
  held->show();
  run_until(5);
  // A failed presentation must not report presented first, or a game might pause for an ad that
  // never appears.
  EXPECT_EQ(events, (std::vector<std::string>{"failed: The ad could not be presented."}));
}

TEST_F(ServicesFixture, NativeAdContentAndRefusedRegistrations) {
  auto& ads = open().ads();
  // The refuse list names the assets whose registration is to fail, so a game's handling of a
  // false result can be exercised.
  services->apply_settings({{"native", {{"headline", "Hello"}, {"refuse", {"headline"}}}}});
  auto loader = ads.create_native_ad_loader("n");
  std::shared_ptr<NativeAd> native;
  loader->on_native_ad_loaded = [&](std::shared_ptr<NativeAd> ad) { native = std::move(ad); };
  loader->load_ad({});
  run_until(1);
  ASSERT_TRUE(native);
  EXPECT_EQ(native->headline_text(), "Hello");
  EXPECT_EQ(native->icon_texture(), "texture:ads/native_icon.png");
  EXPECT_TRUE(native->register_icon_image_view("AdIcon"));
  EXPECT_FALSE(native->register_headline_text_view("AdHeadline"));
  EXPECT_TRUE(native->register_body_text_view("AdBody"));
  // An empty view name is refused even for an asset that accepted a proper name just before.
  EXPECT_FALSE(native->register_body_text_view(""));
}

TEST_F(ServicesFixture, DeviceMemoryAndInitialisation) {
  auto& ads = open().ads();
  EXPECT_EQ(ads.device_memory_mb(), 4096);
  services->apply_settings({{"device_memory_mb", 1024}});
  EXPECT_EQ(ads.device_memory_mb(), 1024);
  bool done = false;
  ads.initialize([&](const InitializationStatus&) { done = true; });
  // The configured init_latency is 0.2 s, so the callback is still outstanding after the frame at
  // 0.1 and comes with the one at 0.2.
  run_until(0.1);
  EXPECT_FALSE(done);
  run_until(0.2);
  EXPECT_TRUE(done);
  EXPECT_TRUE(ads.is_initialized());
}

TEST_F(ServicesFixture, MalformedSettingsFileIsOneLineAndDefaults) {
  // The file is broken before open() and the log is captured before it too, because the complaint
  // is written while the services are being built.
  write("content/config/ads.json", "{\"fill\": fals");
  LogCapture log;
  auto& ads = open().ads();
  EXPECT_TRUE(log.text().starts_with("settings: config/ads.json: bad JSON at byte ")) << log.text();
  EXPECT_TRUE(log.text().ends_with("; using the default settings\n")) << log.text();
  // Exactly one newline, so a broken file cannot fill the log with a message for each missing
  // setting.
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_EQ(ads.device_memory_mb(), 4096);
  EXPECT_TRUE(ads.settings().for_unit("any").fill);
  log.clear();
  // Valid JSON of the wrong type: only this key falls back to its default, and the message names
  // where it came from.
  services->apply_settings({{"fill", "no"}});
  EXPECT_EQ(log.text(), "settings: \"fill\" in run-time settings should be true or false; using its default\n");
}

// Consent: (region, test device, debug geography, under age) -> status after update.
TEST_F(ServicesFixture, ConsentStatusByRegion) {
  // Inputs and expected status of a row. The debug geography counts only on a test device, and the
  // under-age tag wins over the region, so an under-age user in the eea row ends at NotRequired.
  struct Case { const char* region; bool test_device; DebugGeography debug; bool under_age; ConsentStatus status; };
  const Case cases[] = {
      {"eea", false, DebugGeography::Disabled, false, ConsentStatus::Required},
      {"not_eea", false, DebugGeography::Disabled, false, ConsentStatus::NotRequired},
      {"not_eea", false, DebugGeography::EEA, false, ConsentStatus::NotRequired},  // only test devices
      {"not_eea", true, DebugGeography::EEA, false, ConsentStatus::Required},
      {"eea", false, DebugGeography::EEA, true, ConsentStatus::NotRequired},
  };
  // One set of services serves all the rows. That works because each row sets every input again
  // and no form is answered, so no obtained status is carried on.
  auto& consent = open().consent();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.region) + (c.test_device ? " test" : "") + (c.under_age ? " under age" : ""));
    services->apply_settings({{"consent", {{"region", c.region}, {"test_device", c.test_device}}}});
    ConsentRequestParameters params;
    params.tag_for_under_age_of_consent = c.under_age;
    params.consent_debug_settings.debug_geography = c.debug;
    bool updated = false;
    consent.update(params, [&](const FormError* e) { updated = e == nullptr; });
    // The target is relative because the clock keeps running from row to row; 0.2 s covers the 0.1
    // s latency.
    run_until(t + 0.2);
    EXPECT_TRUE(updated);
    EXPECT_EQ(consent.consent_status(), c.status);
    EXPECT_TRUE(consent.is_consent_form_available());
  }
}

TEST_F(ServicesFixture, ObtainedConsentPersistsAcrossReopen) {
  {
    auto& consent = open().consent();
    EXPECT_EQ(consent.consent_status(), ConsentStatus::Unknown);
    // The timeline: the update is answered at 0.1, the form requested at 0.2 arrives by 0.3, and
    // once shown at 0.4 it is answered at 1.4, between the checks at 1.3 and 1.5.
    consent.update({}, [](const FormError*) {});
    run_until(0.2);
    ASSERT_EQ(consent.consent_status(), ConsentStatus::Required);
    std::shared_ptr<ConsentForm> form;
    consent.load_form([&](std::shared_ptr<ConsentForm> f, const FormError*) { form = f; });
    run_until(0.4);
    ASSERT_TRUE(form);
    bool dismissed = false;
    form->show([&](const FormError* e) { dismissed = e == nullptr; });
    run_until(1.3);
    EXPECT_FALSE(dismissed);  // the user takes answer_after seconds
    run_until(1.5);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(consent.consent_status(), ConsentStatus::Obtained);
  }
  // The clock has to restart with the new services: left at 1.5, the run_until(0.2) below would
  // pump nothing and the update would never be answered.
  t = 0;
  // Reopening destroys the first services, so the earlier consent reference is confined to the
  // block above.
  auto& again = open().consent();
  EXPECT_EQ(again.consent_status(), ConsentStatus::Obtained);  // known before the update
  again.update({}, [](const FormError*) {});
  run_until(0.2);
  // The region would give Required, as it did the first time, so the stored answer has to win over
  // a fresh update.
  EXPECT_EQ(again.consent_status(), ConsentStatus::Obtained);
  // The game's own keys in the same file are not touched: the SDK uses its own table.
  EXPECT_EQ(services->sdk_state().get("consent", "status"), std::optional<std::string>("obtained"));
}

TEST_F(ServicesFixture, ConsentErrorsAndAClosedFormStaysRequired) {
  auto& consent = open().consent();
  services->apply_settings({{"consent", {{"update_error", "offline"}, {"user_answer", "close"}}}});
  std::string error;
  consent.update({}, [&](const FormError* e) { error = e ? e->message : ""; });
  run_until(0.2);
  EXPECT_EQ(error, "offline");
  // A failed update leaves the status as it was instead of guessing one from the region.
  EXPECT_EQ(consent.consent_status(), ConsentStatus::Unknown);
  services->apply_settings({{"consent", {{"update_error", ""}}}});
  consent.update({}, [](const FormError*) {});
  run_until(0.4);
  std::shared_ptr<ConsentForm> form;
  consent.load_form([&](std::shared_ptr<ConsentForm> f, const FormError*) { form = f; });
  run_until(0.6);
  ASSERT_TRUE(form);
  // The user closes the form without choosing. It goes up at 0.6 and is answered at 1.6, so
  // running to 2 leaves time for the status to change if it were going to.
  form->show([](const FormError*) {});
  run_until(2);
  EXPECT_EQ(consent.consent_status(), ConsentStatus::Required);
}

TEST_F(ServicesFixture, TraceLinesForCallsAndCallbacks) {
  // Opened before the capture starts, so that lines written during start-up do not count against
  // the exact comparison at the end.
  open();
  LogCapture log;
  services->apply_settings({{"trace", true}});
  auto rewarded = services->ads().create_rewarded_ad("r");
  rewarded->load_ad({});
  // Loaded at 0.5, shown then and closed at 3.5; the consent update that follows is answered at
  // 3.6. The expected lines keep to that order.
  run_until(0.5);
  rewarded->show([](const Reward&) {});
  run_until(3.5);
  services->consent().update({}, [](const FormError*) {});
  run_until(3.6);
  services->analytics().log_event("exit");
  services->remote_config().get_value("Inter1");
  const char* expected[] = {
      "@ads rewarded.create r ok",
      "@ads rewarded.load r pending",
      "@ads rewarded.loaded r ok",
      "@ads rewarded.show r ok auto_close_after=3",
      "@ads rewarded.opening r ok",
      "@ads rewarded.reward r ok amount=1 type=\"Reward\"",
      "@ads rewarded.earned_reward r ok amount=1 type=\"Reward\"",
      "@ads rewarded.closed r ok",
      "@consent update - pending debug_geography=disabled under_age=false",
      "@consent update.done - ok status=required form_available=true",
      "@analytics log_event exit ok session=\"1\"",
      "@remote get_value Inter1 ok value=\"\" source=static",
  };
  std::string all;
  for (auto* line : expected) all += std::string(line) + "\n";
  // The whole log is compared, so an extra, missing or reordered line fails the test as surely as
  // a changed one.
  EXPECT_EQ(log.text(), all);
}

// The network's frequency cap, a publisher setting read from the remote
// configuration (its default, or a fetched value over it) at each answer.
TEST_F(ServicesFixture, TheFrequencyCapAnswersNoFillInsideItAndExpiresAdsServedBefore) {
  write("content/config/services.json", R"({"remote_config": {"defaults": {"FullScreenAdCap": "90"}}})");
  auto& ads = open().ads();
  // Returns the ad so that the caller keeps it: dropping it would also drop the pending callbacks
  // this test waits for.
  auto load = [&](const std::string& unit) {
    auto ad = ads.create_interstitial_ad(unit);
    ad->on_loaded = note(unit + " loaded");
    ad->on_failed_to_load = [this, unit](const AdError& e) { events.push_back(unit + " failed: " + e.message); };
    ad->on_failed_to_show = [this, unit](const AdError& e) { events.push_back(unit + " not shown: " + e.message); };
    ad->on_opening = note(unit + " opening");
    ad->load_ad({});
    return ad;
  };
  auto first = load("a");
  auto second = load("b");  // served before the cap starts
  run_until(1);
  first->show();
  run_until(10);  // shown at 1, closed by itself at 4
  auto inside = load("c");
  // The second ad was loaded before the first one went up, but at 10 it lies inside the 90 s that
  // began at 1, so it is refused as expired. That is reported before the answer to c, which still
  // has its latency to wait.
  second->show();
  run_until(20);
  EXPECT_EQ(events, (std::vector<std::string>{"a loaded", "b loaded", "a opening", "b not shown: The ad has expired.",
                                              "c failed: No fill."}));
  // A rewarded ad is the player's own choice: the cap leaves it alone.
  events.clear();
  // Requested at about 20, well inside the same 90 s that refused c.
  auto rewarded = ads.create_rewarded_ad("r");
  rewarded->on_loaded = note("r loaded");
  rewarded->load_ad({});
  run_until(21);
  EXPECT_EQ(events, (std::vector<std::string>{"r loaded"}));
  // 90 s after the first went up, the network fills again.
  events.clear();
  run_until(90.9);
  // The cap runs from 1 to 91. This request at 90.9 is refused although its answer is due only at
  // about 91.4, so what counts is the time of the request.
  auto early = load("d");
  run_until(91.05);
  // Asked for once the 90 s are over, it is filled, and its answer arrives after d's.
  auto after = load("e");
  run_until(92);
  EXPECT_EQ(events, (std::vector<std::string>{"d failed: No fill.", "e loaded"}));
}

TEST_F(ServicesFixture, ANewUserIsHeldUntilPlayBeginsAndCapZeroMeansNoCapAndNoHold) {
  write("content/config/services.json", R"({"remote_config": {"defaults": {"FullScreenAdCap": "90"}}})");
  auto& ads = open().ads();
  std::vector<std::string> answers;
  auto app_open = [&] {
    ads.load_app_open_ad("ao", ScreenOrientation::Landscape, {}, [&](std::shared_ptr<AppOpenAd> ad, const AdError* e) {
      // The error is read only when there is no ad, as it is null on success.
      answers.push_back(ad ? "loaded" : e->message);
    });
  };
  // With the hold on, the load is refused although no ad has been shown yet, so the cap itself
  // cannot be the cause.
  ads.set_new_user_hold(true);
  app_open();
  run_until(1);
  // Lifting the hold affects new requests; the refused one is not tried again, so the game has to
  // ask once more.
  ads.set_new_user_hold(false);
  app_open();
  run_until(2);
  EXPECT_EQ(answers, (std::vector<std::string>{"No fill.", "loaded"}));
  // 0 (here from the run-time settings, as a fetched remote value would set it) switches both off.
  answers.clear();
  services->apply_settings({{"remote_config", {{"defaults", {{"FullScreenAdCap", "0"}}}}}});
  // The hold is set exactly as before, and the load now succeeds because a cap of 0 disables it.
  ads.set_new_user_hold(true);
  app_open();
  run_until(3);
  EXPECT_EQ(answers, (std::vector<std::string>{"loaded"}));
}

TEST_F(ServicesFixture, NoAdShowsWhileTheConsentFormWaitsForTheAnswer) {
  auto& s = open();
  // The form now waits for answer_form() instead of answering itself 1 s after it is shown, so the
  // test decides how long it stays up.
  s.consent().set_user_answers(true);
  ConsentRequestParameters p;
  std::shared_ptr<ConsentForm> form;
  s.consent().update(p, [&](const FormError*) {
    // The form is requested from inside the update's callback, so both latencies run one after the
    // other and it is there well before 1.
    s.consent().load_form([&](std::shared_ptr<ConsentForm> f, const FormError*) { form = std::move(f); });
  });
  auto inter = s.ads().create_interstitial_ad("i");
  inter->on_failed_to_show = [this](const AdError& e) { events.push_back("not shown: " + e.message); };
  inter->load_ad({});
  auto banner = s.ads().create_banner_view("b", AdSize::banner(), AdPosition::TopRight);
  banner->load_ad({});
  banner->show();
  run_until(1);
  ASSERT_TRUE(form);
  form->show([this](const FormError*) { events.push_back("answered"); });
  run_until(1.5);
  ASSERT_TRUE(s.consent().form_on_screen());
  // The banner was loaded and told to show before the form went up, so it is the form that keeps
  // it out of the list.
  EXPECT_TRUE(s.ads().visible_banners().empty()) << "a banner drawn beside the consent form";
  inter->show();
  run_until(2);
  // The exact list also shows that the form has not been answered yet, a full second after it went
  // up.
  EXPECT_EQ(events, (std::vector<std::string>{"not shown: The consent form is on screen."}));
  s.consent().answer_form("consent");
  run_until(2.5);
  // The banner returns by itself once the form is answered, with no new load or show.
  EXPECT_EQ(s.ads().visible_banners().size(), 1u);
}
