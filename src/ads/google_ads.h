#pragma once
// The ad service: one component, created at boot and kept across scene
// loads, that owns every ad of the game (a banner, two medium rectangles,
// two interstitial slots, a rewarded ad and an app-open ad), the placement
// flags callers test before asking for an interstitial, and the rewards tied
// to ads. Everything runs on the frame thread; SDK callbacks arrive through
// the phone services' dispatcher, pumped once a frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/phone/app_open_ad.h"
#include "platform/phone/banner_view.h"
#include "platform/phone/consent_information.h"
#include "platform/phone/interstitial_ad.h"
#include "platform/phone/rewarded_ad.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/sequence.h"

namespace sky {

class PhoneServices;

class GoogleAds : public Behaviour {
public:
  /// The registered service; set at creation only while empty.
  static inline Ref<GoogleAds> instance;

  // SDK handles (owned here, shared with nobody).
  std::shared_ptr<BannerView> bannerView;
  std::shared_ptr<BannerView> MediumRectangleView;
  std::shared_ptr<BannerView> MediumRectangleView2;
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<InterstitialAd> interstitial2;
  std::shared_ptr<RewardedAd> rewardedAd;
  /// Raised, in this order, when a rewarded ad's viewer earns the reward.
  std::vector<Binding> OnwatchvideoAd;
  std::vector<Binding> OnwatchvideoAdlevels;
  std::vector<Binding> doublereward;
  std::shared_ptr<AppOpenAd> ad;
  /// True while an app-open ad is on screen.
  bool isShowingAd = false;
  /// The waiting panel shown from 2 s (real time) before an interstitial until just after it.
  Ref<GameObject> AdCanvace;
  std::string appId;
  std::string AppId_fB;
  std::string BannerId;
  std::string BigBannerId;
  std::string BigBannerId2;
  std::string InterId;
  std::string InterId2;
  std::string AppOpenId;
  std::string RewardedId;
  /// Device memory in MB, read at ad start-up.
  std::int32_t Ram = 0;
  bool FetchId = true;
  // Placement flags: callers test them; the service never reads them.
  bool HomeAd = true;
  bool PlayAd = true;
  bool PauseAds = true;
  bool NextAd = true;
  bool ResumeAd = true;
  bool RestartAd = true;
  bool LevelSelectionAd = true;
  bool MissionAd = true;
  std::shared_ptr<ConsentForm> _consentForm;

  void Awake() override;
  void Start() override;

  // Banners.
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void RequestBanner();
  void ShowMediumBanner();
  void HideMediumBanner();
  void RequestMediumBanner();
  void ShowMediumBanner2();
  void HideMediumBanner2();
  void RequestMediumBanner2();

  // Interstitials. Slot 2 grants reward kind `type` (1: "coinsR", 2: "rewadads").
  void Showinterstial();
  /// A mission has started: the network may serve full-screen ads to a new user from now on.
  void PlayStarted();
  void Showinterstial2(int type);
  void RequestInterstitial();
  void RequestInterstitial2();
  bool IsInterstitialAvailable();
  bool IsInterstitialAvailable2();

  // Rewarded ad; `type` is "revive" or "coins" (exact case).
  void ShowRewardedAd(std::string type);
  void CreateAndLoadRewardedAd();
  bool IsRewardedAvailable();

  // App-open ad.
  void LoadAd();
  void ShowAdIfAvailable();

  /// Fetches, activates and applies the remote values; callable again at any time.
  void FetchRemoteConfig();

private:
  PhoneServices& services() const;
  bool ads_removed() const;

  // Start-up.
  void SFunc();
  // Waiting-panel sequences, in real time.
  Sequence showAds();
  Sequence showAds2(int type1);

  // Consent chain.
  void ConsentFormInit();
  void OnConsentInfoUpdated(const FormError* error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<ConsentForm> form, const FormError* error);
  void OnShowForm(const FormError* error);

  // Remote configuration chain.
  void InitRemoteConfig();
  void ApplyRemoteValues();

  // Banner handlers (log only).
  void HandleAdLoaded();
  void HandleAdOpened();
  void HandleAdClosed();
  // Interstitial closed handlers.
  void HandleOnAdClosed();
  void HandleOnAdClosed2();
  // Rewarded handlers.
  void HandleRewardedAdLoaded();
  void HandleUserEarnedReward(const Reward& reward);
  void HandleRewardedAdClosed();
  void GrantReward(const std::string& type);
  // App-open handlers.
  void HandleAppOpenDismissed();
  void HandleAppOpenFailedToPresent(const AdError& error);
  void HandleAppOpenPresented();
  void HandleAppOpenImpression();
  void HandleAppOpenPaid(const AdValue& value);

  void RequestBannerSlot(std::shared_ptr<BannerView>& slot, const std::string& unit, AdSize size,
                         AdPosition anchor);
  void ShowBannerSlot(std::shared_ptr<BannerView>& slot, void (GoogleAds::*request)(), const char* line);
  void HideBannerSlot(std::shared_ptr<BannerView>& slot, const char* line);
  void RequestInterstitialSlot(std::shared_ptr<InterstitialAd>& slot, const std::string& unit,
                               void (GoogleAds::*closed)());

  friend void register_google_ads_type();
};

/// Registers GoogleAds.
void register_google_ads_type();

}  // namespace sky
