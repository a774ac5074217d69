/*
 * Runs the game's ads from start-up to reward. Awake claims the shared instance, Start opens the
 * consent and remote-config chains and schedules SFunc, and SFunc requests the first ads. Banner
 * views are created hidden and then shown and hidden in place, while interstitial, rewarded and
 * app-open ads are replaced by a new request once closed. The stored "RemoveAds" value gates
 * banner requests and the showing of banners, interstitials and rewarded ads. Callbacks that touch
 * the component go through a Ref and return if it is gone.
 */
#include "ads/google_ads.h"

#include "platform/phone/services_system.h"
#include "platform/base/log.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace {
// A phone with this much memory or less gets banners only: full-screen ads
// loaded in advance would cost it too much.
constexpr std::int32_t kLowMemoryMb = 1024;
constexpr float kStartupDelay = 2;          // game seconds from Start to SFunc
constexpr double kWaitingPanelSeconds = 2;  // real seconds the panel shows before the ad
constexpr double kAfterShowSeconds = 0.1;   // real seconds between the show and the panel going

// Shared by the three banner slots. These need no component, so unlike the other callbacks they
// carry no Ref.
void log_banner_loaded() { debug_log("HandleAdLoaded event received"); }
void log_banner_opened() { debug_log("HandleAdOpened event received"); }
void log_banner_closed() { debug_log("HandleAdClosed event received"); }
}  // namespace

PhoneServices& GoogleAds::services() const { return world().system<ServicesSystem>().services(); }

// Read from the store on each call, so a change during play counts from the next check. A missing
// key reads as 0, which means ads are on.
bool GoogleAds::ads_removed() const { return store().get_int("RemoveAds", 0) != 0; }

// ---- start-up

void GoogleAds::Awake() {
  if (instance) return;  // a later copy keeps running but is not the service
  instance = this;
  // Only the copy that became the instance gets this far and is kept across scene loads.
  world().dont_destroy_on_load(game_object());
}

void GoogleAds::Start() {
  // The SFunc delay counts game seconds, so a clock left at 0 would hold up the ad start-up.
  world().clock().set_time_scale(1);
  // A player who never started a level is new to the game: the network keeps
  // full-screen ads back until the first mission begins.
  if (instance.get() == this) services().ads().set_new_user_hold(!store().has_key("CurrentLevel"));
  ConsentFormInit();
  try {
    InitRemoteConfig();
    // Reached only if InitRemoteConfig did not throw. After a throw SFunc is not scheduled, so
    // none of its requests are made.
    invoke("SFunc", kStartupDelay);
  } catch (const std::exception&) {
    // A broken services install: play goes on without ads requested at start-up.
  }
}

// Lifts the hold that Start sets when the store has no "CurrentLevel" key.
void GoogleAds::PlayStarted() { services().ads().set_new_user_hold(false); }

// Works with the ad unit ids the fields hold at this moment; it does not wait for the remote
// values to arrive.
void GoogleAds::SFunc() {
  Ram = services().ads().device_memory_mb();
  // appId is copied here and not in ApplyRemoteValues, so remote values that arrive later change
  // AppId_fB but leave appId as it is.
  if (FetchId) appId = AppId_fB;
  // The callback is empty: the requests below go out without waiting for the SDK to report that it
  // is ready.
  services().ads().initialize([](const InitializationStatus&) {});
  // The SDK is initialized even when ads are removed; only the requests are skipped.
  if (ads_removed()) return;
  // The limit itself counts as low: 1024 MB gets the three banner views only, 1025 MB also gets
  // the app-open ad and both interstitials.
  if (Ram <= kLowMemoryMb) {
    RequestBanner();
    RequestMediumBanner();
    RequestMediumBanner2();
    return;
  }
  // The rewarded ad is not part of this start-up set; its first load needs a call to
  // CreateAndLoadRewardedAd.
  LoadAd();
  RequestBanner();
  RequestMediumBanner();
  RequestMediumBanner2();
  RequestInterstitial();
  RequestInterstitial2();
}

// ---- banners

void GoogleAds::RequestBannerSlot(std::shared_ptr<BannerView>& slot, const std::string& unit, AdSize size,
                                  AdPosition anchor) {
  // A filled slot is left alone, so repeated requests neither reload nor replace the view. A
  // changed unit id takes effect only once the slot has been emptied, as DestroyBanner does for
  // bannerView.
  if (ads_removed() || slot) return;
  slot = services().ads().create_banner_view(unit, size, anchor);
  // Handlers are attached before load_ad so that no event of the load can be missed.
  slot->on_loaded = log_banner_loaded;
  slot->on_opening = log_banner_opened;
  slot->on_closed = log_banner_closed;
  slot->load_ad(AdRequest{});
  // The view loads out of sight; it appears when ShowBannerSlot finds the slot filled.
  slot->hide();
}

// The request argument is the slot's own request method, which knows its unit, size and corner.
// The line argument may be null, as for the medium rectangles, and then nothing is logged.
void GoogleAds::ShowBannerSlot(std::shared_ptr<BannerView>& slot, void (GoogleAds::*request)(), const char* line) {
  if (ads_removed()) return;
  // With an empty slot this call only creates the view, which starts hidden. It takes a later call
  // to show it.
  if (!slot) {
    (this->*request)();
    return;
  }
  slot->show();
  if (line) debug_log(line);
}

void GoogleAds::HideBannerSlot(std::shared_ptr<BannerView>& slot, const char* line) {
  if (ads_removed() || !slot) return;
  slot->hide();
  if (line) debug_log(line);
}

void GoogleAds::RequestBanner() {
  RequestBannerSlot(bannerView, BannerId, AdSize::banner(), AdPosition::TopRight);
}
void GoogleAds::RequestMediumBanner() {
  RequestBannerSlot(MediumRectangleView, BigBannerId, AdSize::medium_rectangle(), AdPosition::TopLeft);
}
// Uses the same size and corner as the first rectangle, so the two cover the same area if both are
// shown.
void GoogleAds::RequestMediumBanner2() {
  RequestBannerSlot(MediumRectangleView2, BigBannerId2, AdSize::medium_rectangle(), AdPosition::TopLeft);
}

void GoogleAds::ShowBanner() { ShowBannerSlot(bannerView, &GoogleAds::RequestBanner, "ShowBanner"); }
void GoogleAds::ShowMediumBanner() { ShowBannerSlot(MediumRectangleView, &GoogleAds::RequestMediumBanner, nullptr); }
void GoogleAds::ShowMediumBanner2() {
  ShowBannerSlot(MediumRectangleView2, &GoogleAds::RequestMediumBanner2, nullptr);
}

void GoogleAds::HideBanner() { HideBannerSlot(bannerView, "HideBanner"); }
void GoogleAds::HideMediumBanner() { HideBannerSlot(MediumRectangleView, nullptr); }
void GoogleAds::HideMediumBanner2() { HideBannerSlot(MediumRectangleView2, nullptr); }

// Unlike HideBanner this empties the slot, so a later RequestBanner can create a view with the
// current BannerId. It does not test ads_removed, so it also takes down a banner after ads have
// been removed.
void GoogleAds::DestroyBanner() {
  if (!bannerView) return;
  bannerView->destroy();
  debug_log("DetroyBanner");
  bannerView.reset();
}

// ---- interstitials

void GoogleAds::RequestInterstitialSlot(std::shared_ptr<InterstitialAd>& slot, const std::string& unit,
                                        void (GoogleAds::*closed)()) {
  debug_log("intr Loading");
  // Replacing the handle drops an unshown ad together with its pending callbacks.
  slot = services().ads().create_interstitial_ad(unit);
  Ref<GoogleAds> self(this);
  slot->on_loaded = [] { debug_log("HandleAdLoaded event received"); };
  // A failed load is not logged and the handle stays in the slot. As long as it does not report
  // itself loaded, the next show call requests a new ad.
  slot->on_failed_to_load = [](const AdError&) {};
  slot->on_opening = [] { debug_log("HandleAdOpened event received"); };
  // The member pointer sends each slot's close to its own handler, so closing one interstitial
  // refills that slot and leaves the other untouched.
  slot->on_closed = [self, closed] {
    if (GoogleAds* s = self.get()) (s->*closed)();
  };
  slot->load_ad(AdRequest{});
}

void GoogleAds::RequestInterstitial() { RequestInterstitialSlot(interstitial, InterId, &GoogleAds::HandleOnAdClosed); }
void GoogleAds::RequestInterstitial2() {
  RequestInterstitialSlot(interstitial2, InterId2, &GoogleAds::HandleOnAdClosed2);
}

// The slot is filled as soon as an ad is requested, so a handle alone does not mean there is
// something to show.
bool GoogleAds::IsInterstitialAvailable() { return interstitial && interstitial->is_loaded(); }
bool GoogleAds::IsInterstitialAvailable2() { return interstitial2 && interstitial2->is_loaded(); }

// Does not wait for an ad: if none is loaded, this call requests one and shows nothing, and a
// later call can show it.
void GoogleAds::Showinterstial() {
  if (ads_removed()) return;
  if (IsInterstitialAvailable()) {
    start_sequence(showAds());
  } else {
    RequestInterstitial();
  }
}

// The type only matters to showAds2, which pays the reward. Values other than 1 and 2 show the ad
// and pay nothing, and when no ad is loaded the sequence does not start, so nothing is paid
// either.
void GoogleAds::Showinterstial2(int type) {
  if (ads_removed()) return;
  if (IsInterstitialAvailable2()) {
    start_sequence(showAds2(type));
  } else {
    RequestInterstitial2();
  }
}

// Real time, so the panel and the ad also work on the pause panel (clock at 0).
Sequence GoogleAds::showAds() {
  if (AdCanvace) AdCanvace->set_active(true);
  co_await wait_real_seconds(kWaitingPanelSeconds);
  // Tested again because the slot may have changed during the two seconds since Showinterstial
  // checked it.
  if (interstitial) interstitial->show();
  co_await wait_real_seconds(kAfterShowSeconds);
  // The panel is up for about 2.1 s in all: 2 s before the ad and 0.1 s after the show call. The
  // Ref is tested again because the panel may have gone with its scene meanwhile.
  if (AdCanvace) AdCanvace->set_active(false);
}

// Keeps the same timing as showAds but uses slot 2, and ends by storing the reward.
Sequence GoogleAds::showAds2(int type1) {
  if (AdCanvace) AdCanvace->set_active(true);
  co_await wait_real_seconds(kWaitingPanelSeconds);
  if (interstitial2) interstitial2->show();
  co_await wait_real_seconds(kAfterShowSeconds);
  if (AdCanvace) AdCanvace->set_active(false);
  // Paid once the ad has been put up, without waiting for it to close.
  if (type1 == 2) {
    // Stored as a flag, not a count: two ads in a row leave 1, the same as one ad. A "revive" from
    // the rewarded ad sets this key too.
    store().set_int("rewadads", 1);
  } else if (type1 == 1) {
    store().set_int("coinsR", 1);
  }
}

void GoogleAds::HandleOnAdClosed() {
  // The shown ad is released and the slot emptied before the next request, so the new handle never
  // shares the slot with a used ad.
  if (interstitial) interstitial->destroy();
  interstitial.reset();
  // Tested here because RequestInterstitial does not check ads_removed itself.
  if (!ads_removed()) RequestInterstitial();
  debug_log("HandleAdClosed event received");
}

// Refills slot 2 and pays nothing, since showAds2 has already stored the reward by its own timer.
void GoogleAds::HandleOnAdClosed2() {
  if (interstitial2) interstitial2->destroy();
  interstitial2.reset();
  if (!ads_removed()) RequestInterstitial2();
  debug_log("HandleAdClosed event received");
}

// ---- rewarded ad

void GoogleAds::CreateAndLoadRewardedAd() {
  // Replaces any handle already held. The unit id is read now, so a remote change to RewardedId
  // applies from the next call.
  rewardedAd = services().ads().create_rewarded_ad(RewardedId);
  Ref<GoogleAds> self(this);
  rewardedAd->on_loaded = [self] {
    if (GoogleAds* s = self.get()) s->HandleRewardedAdLoaded();
  };
  // Leads to the bindings set on the component. The stored reward takes a separate path, through
  // the callback that ShowRewardedAd hands to show.
  rewardedAd->on_earned_reward = [self](const Reward& reward) {
    if (GoogleAds* s = self.get()) s->HandleUserEarnedReward(reward);
  };
  rewardedAd->on_closed = [self] {
    if (GoogleAds* s = self.get()) s->HandleRewardedAdClosed();
  };
  rewardedAd->load_ad(AdRequest{});
}

bool GoogleAds::IsRewardedAvailable() { return rewardedAd && rewardedAd->is_loaded(); }

void GoogleAds::ShowRewardedAd(std::string type) {
  // Unlike the interstitial calls, this requests nothing when no ad is ready; it just returns.
  if (ads_removed() || !IsRewardedAvailable()) return;
  Ref<GoogleAds> self(this);
  // The type is captured by value because the callback can run after this function, and its
  // parameter, are gone.
  rewardedAd->show([self, type](const Reward&) {
    if (GoogleAds* s = self.get()) s->GrantReward(type);
  });
}

// Matches the exact text, and any other string grants nothing. "revive" sets a flag and sets the
// clock running again; "coins" adds to the stored balance, so 300 becomes 500.
void GoogleAds::GrantReward(const std::string& type) {
  if (type == "revive") {
    store().set_int("rewadads", 1);
    debug_log("rtype1");
    world().clock().set_time_scale(1);
  } else if (type == "coins") {
    store().add_int("coins", 200);
  }
}

void GoogleAds::HandleRewardedAdLoaded() { debug_log("HandleRewardedAdLoaded event received"); }

// The amount and type reported by the SDK go only to the log; the bindings take no value from
// them.
void GoogleAds::HandleUserEarnedReward(const Reward& reward) {
  run_bindings(OnwatchvideoAd);
  run_bindings(OnwatchvideoAdlevels);
  run_bindings(doublereward);
  debug_log("HandleRewardedAdRewarded event received for " + shortest_number(reward.amount) + " " + reward.type);
}

void GoogleAds::HandleRewardedAdClosed() {
  // Gets the next ad ready after each close. The removal check sits here because
  // CreateAndLoadRewardedAd has none.
  if (!ads_removed()) CreateAndLoadRewardedAd();
  debug_log("HandleRewardedAdClosed event received");
}

// ---- app-open ad

void GoogleAds::LoadAd() {
  debug_log("AppOpenLoading");
  Ref<GoogleAds> self(this);
  services().ads().load_app_open_ad(AppOpenId, ScreenOrientation::Landscape, AdRequest{},
                                    [self](std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
                                      GoogleAds* s = self.get();
                                      if (!s) return;
                                      // A failure leaves the ad handle as it was and schedules no
                                      // retry; the next attempt is the next LoadAd call.
                                      if (error) {
                                        debug_log("Failed to load the ad. (reason: " + error->get_message() + ")");
                                        return;
                                      }
                                      debug_log("AppOpen Loaded");
                                      // The handle is stored only once loading has succeeded, so a
                                      // non-empty ad is one that ShowAdIfAvailable can put up.
                                      s->ad = std::move(loaded);
                                    });
}

void GoogleAds::ShowAdIfAvailable() {
  // Only reports that there is no ad; it does not start a load.
  if (!ad) {
    debug_log("adnotavailable");
    return;
  }
  debug_log("AppOpenShowing");
  Ref<GoogleAds> self(this);
  // The handlers are attached before show so that the events of this showing reach the component.
  ad->on_dismissed = [self] {
    if (GoogleAds* s = self.get()) s->HandleAppOpenDismissed();
  };
  ad->on_failed_to_present = [self](const AdError& error) {
    if (GoogleAds* s = self.get()) s->HandleAppOpenFailedToPresent(error);
  };
  ad->on_presented = [self] {
    if (GoogleAds* s = self.get()) s->HandleAppOpenPresented();
  };
  ad->on_impression = [self] {
    if (GoogleAds* s = self.get()) s->HandleAppOpenImpression();
  };
  ad->on_paid = [self](const AdValue& value) {
    if (GoogleAds* s = self.get()) s->HandleAppOpenPaid(value);
  };
  ad->show();
}

void GoogleAds::HandleAppOpenDismissed() {
  debug_log("Closed app open ad");
  // A dismissed ad is used up. It is dropped before LoadAd, so ShowAdIfAvailable finds nothing
  // until the new load succeeds.
  ad.reset();
  isShowingAd = false;
  LoadAd();
}

void GoogleAds::HandleAppOpenFailedToPresent(const AdError& error) {
  debug_log("Failed to present the ad (reason: " + error.get_message() + ")");
  // Drops the ad, so ShowAdIfAvailable reports none until a later LoadAd succeeds.
  ad.reset();
}

void GoogleAds::HandleAppOpenPresented() {
  debug_log("Displayed app open ad");
  isShowingAd = true;
}

void GoogleAds::HandleAppOpenImpression() { debug_log("Recorded ad impression"); }

void GoogleAds::HandleAppOpenPaid(const AdValue& value) {
  // The text has no closing parenthesis: it is written as the game always wrote it.
  debug_log("Received paid event. (currency: " + value.currency_code + ", value: " + std::to_string(value.value));
}

// ---- consent

void GoogleAds::ConsentFormInit() {
  // Starts the consent chain: update, then OnConsentInfoUpdated, LoadConsentForm,
  // OnLoadConsentForm and OnShowForm, which loads a form again. An error at any of these steps is
  // logged and ends the chain.
  ConsentRequestParameters parameters;
  parameters.tag_for_under_age_of_consent = false;
  parameters.consent_debug_settings.debug_geography = DebugGeography::EEA;
  Ref<GoogleAds> self(this);
  services().consent().update(parameters, [self](const FormError* error) {
    if (GoogleAds* s = self.get()) s->OnConsentInfoUpdated(error);
  });
}

void GoogleAds::OnConsentInfoUpdated(const FormError* error) {
  if (error) {
    debug_log(error->message);
    return;
  }
  // Without an available form the chain ends here and nothing is logged.
  if (services().consent().is_consent_form_available()) LoadConsentForm();
}

void GoogleAds::LoadConsentForm() {
  Ref<GoogleAds> self(this);
  services().consent().load_form([self](std::shared_ptr<ConsentForm> form, const FormError* error) {
    if (GoogleAds* s = self.get()) s->OnLoadConsentForm(std::move(form), error);
  });
}

void GoogleAds::OnLoadConsentForm(std::shared_ptr<ConsentForm> form, const FormError* error) {
  if (error) {
    debug_log(error->message);
    return;
  }
  // Held in a field so that the form stays alive after this callback returns, while it is on
  // screen.
  _consentForm = std::move(form);
  // This is what ends the loop with OnShowForm: once the status is no longer Required, the form
  // just loaded is kept but not shown.
  if (services().consent().consent_status() != ConsentStatus::Required) return;
  Ref<GoogleAds> self(this);
  _consentForm->show([self](const FormError* dismissed_error) {
    if (GoogleAds* s = self.get()) s->OnShowForm(dismissed_error);
  });
}

void GoogleAds::OnShowForm(const FormError* error) {
  if (error) {
    debug_log(error->message);
    return;
  }
  // Ask again for as long as the user leaves consent required.
  LoadConsentForm();
}

// ---- remote configuration

void GoogleAds::InitRemoteConfig() {
  // Starts the remote-config chain: dependency check, default app instance, fetch, activate, then
  // ApplyRemoteValues. Each step begins in the callback of the one before, because it needs that
  // one finished.
  Ref<GoogleAds> self(this);
  // Throws at once on a broken install; Start swallows it.
  services().app().check_and_fix_dependencies([self](DependencyStatus) {
    GoogleAds* s = self.get();
    if (!s) return;
    (void)s->services().app().default_instance();
    s->FetchRemoteConfig();
  });
}

void GoogleAds::FetchRemoteConfig() {
  Ref<GoogleAds> self(this);
  // The result flag is not looked at, so activation follows a failed fetch too, and the fields
  // then take whatever values the config holds.
  services().remote_config().fetch([self](bool) {
    GoogleAds* s = self.get();
    if (!s) return;
    // The inner callback gets its own Ref, since the component may go away between the fetch and
    // the activation.
    Ref<GoogleAds> again(s);
    s->services().remote_config().activate([again](bool) {
      if (GoogleAds* t = again.get()) t->ApplyRemoteValues();
    });
  });
}

// Overwrites the ids and flags in one go. Views and ads already created keep the unit they were
// given; the new ids count from the next request.
void GoogleAds::ApplyRemoteValues() {
  RemoteConfig& remote = services().remote_config();
  auto text = [&](std::string_view key) { return remote.get_value(key).string_value(); };
  auto flag = [&](std::string_view key) { return remote.get_value(key).boolean_value(); };
  AppId_fB = text("AppId");
  FetchId = true;
  AppOpenId = text("AppOpen");
  BannerId = text("Banner1");
  BigBannerId = text("BigBanner");
  // Reads the same key as the first rectangle, so one remote unit serves both.
  BigBannerId2 = text("BigBanner");
  RewardedId = text("Rewarded");
  InterId = text("Inter1");
  InterId2 = text("Inter2");
  PlayAd = flag("PlayAd");
  HomeAd = flag("HomeAd");
  // The remote key is "PauseAd", without the final s of the field's name.
  PauseAds = flag("PauseAd");
  NextAd = flag("NextAd");
  ResumeAd = flag("ResumeAd");
  RestartAd = flag("RestartAd");
  LevelSelectionAd = flag("LevelSelectionAd");
  MissionAd = flag("MissionAd");
}

// ---- registration

void register_google_ads_type() {
  // The strings are the names used for lookup, as in the invoke("SFunc") call in Start, so
  // renaming one here means changing its users too. SFunc is private and can be listed because
  // this function is a friend of the class.
  register_component<GoogleAds>("GoogleAds")
      .field("OnwatchvideoAd", &GoogleAds::OnwatchvideoAd, "Raised, in this order, when a rewarded ad's viewer earns the reward")
      .field("OnwatchvideoAdlevels", &GoogleAds::OnwatchvideoAdlevels, "raised after OnwatchvideoAd when a rewarded ad's viewer earns the reward")
      .field("doublereward", &GoogleAds::doublereward, "raised last when a rewarded ad's viewer earns the reward")
      .field("isShowingAd", &GoogleAds::isShowingAd, "True while an app-open ad is on screen")
      .field("AdCanvace", &GoogleAds::AdCanvace, "The waiting panel shown from 2 s (real time) before an interstitial until just after it")
      .field("appId", &GoogleAds::appId, "the app's ad id in use; copied from AppId_fB at ad start-up while FetchId is set")
      .field("AppId_fB", &GoogleAds::AppId_fB, "app ad id from the remote config key \"AppId\"")
      .field("BannerId", &GoogleAds::BannerId, "ad unit of the top-right banner (remote key \"Banner1\")")
      .field("BigBannerId", &GoogleAds::BigBannerId, "ad unit of the first medium rectangle (remote key \"BigBanner\")")
      .field("BigBannerId2", &GoogleAds::BigBannerId2, "ad unit of the second medium rectangle (remote key \"BigBanner\")")
      .field("InterId", &GoogleAds::InterId, "ad unit of interstitial slot 1 (remote key \"Inter1\")")
      .field("InterId2", &GoogleAds::InterId2, "ad unit of interstitial slot 2, the one that grants rewards (remote key \"Inter2\")")
      .field("AppOpenId", &GoogleAds::AppOpenId, "ad unit of the app-open ad (remote key \"AppOpen\")")
      .field("RewardedId", &GoogleAds::RewardedId, "ad unit of the rewarded ad (remote key \"Rewarded\")")
      .field("Ram", &GoogleAds::Ram, "Device memory in MB, read at ad start-up")
      .field("FetchId", &GoogleAds::FetchId, "appId is taken from AppId_fB at ad start-up; set again by the remote config")
      .field("HomeAd", &GoogleAds::HomeAd, "placement flag: an interstitial when going back to the main menu")
      .field("PlayAd", &GoogleAds::PlayAd, "placement flag: an interstitial on the main menu's play and start buttons")
      .field("PauseAds", &GoogleAds::PauseAds, "placement flag: an interstitial when a level is paused")
      .field("NextAd", &GoogleAds::NextAd, "placement flag: an interstitial when going on to the next level")
      .field("ResumeAd", &GoogleAds::ResumeAd, "placement flag from the remote config; resume uses LevelSelectionAd instead")
      .field("RestartAd", &GoogleAds::RestartAd, "placement flag: an interstitial when a level is restarted")
      .field("LevelSelectionAd", &GoogleAds::LevelSelectionAd, "placement flag: an interstitial on level selection and on resume")
      .field("MissionAd", &GoogleAds::MissionAd, "placement flag: an interstitial when a mission's play begins")
      .op("ShowBanner", &GoogleAds::ShowBanner)
      .op("HideBanner", &GoogleAds::HideBanner)
      .op("DestroyBanner", &GoogleAds::DestroyBanner)
      .op("RequestBanner", &GoogleAds::RequestBanner)
      .op("ShowMediumBanner", &GoogleAds::ShowMediumBanner)
      .op("HideMediumBanner", &GoogleAds::HideMediumBanner)
      .op("RequestMediumBanner", &GoogleAds::RequestMediumBanner)
      .op("ShowMediumBanner2", &GoogleAds::ShowMediumBanner2)
      .op("HideMediumBanner2", &GoogleAds::HideMediumBanner2)
      .op("RequestMediumBanner2", &GoogleAds::RequestMediumBanner2)
      .op("Showinterstial", &GoogleAds::Showinterstial)
      .op("Showinterstial2", &GoogleAds::Showinterstial2)
      .op("RequestInterstitial", &GoogleAds::RequestInterstitial)
      .op("RequestInterstitial2", &GoogleAds::RequestInterstitial2)
      .op("IsInterstitialAvailable", &GoogleAds::IsInterstitialAvailable)
      .op("IsInterstitialAvailable2", &GoogleAds::IsInterstitialAvailable2)
      .op("ShowRewardedAd", &GoogleAds::ShowRewardedAd)
      .op("CreateAndLoadRewardedAd", &GoogleAds::CreateAndLoadRewardedAd)
      .op("IsRewardedAvailable", &GoogleAds::IsRewardedAvailable)
      .op("LoadAd", &GoogleAds::LoadAd)
      .op("ShowAdIfAvailable", &GoogleAds::ShowAdIfAvailable)
      .op("FetchRemoteConfig", &GoogleAds::FetchRemoteConfig)
      // Reached by name from its delayed call only.
      .op("SFunc", &GoogleAds::SFunc);
}

}  // namespace sky
