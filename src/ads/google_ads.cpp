#include "ads/google_ads.h"

namespace sky {

void GoogleAds::Awake() {}
void GoogleAds::Start() {}
void GoogleAds::ShowBanner() {}
void GoogleAds::HideBanner() {}
void GoogleAds::DestroyBanner() {}
void GoogleAds::RequestBanner() {}
void GoogleAds::ShowMediumBanner() {}
void GoogleAds::HideMediumBanner() {}
void GoogleAds::RequestMediumBanner() {}
void GoogleAds::ShowMediumBanner2() {}
void GoogleAds::HideMediumBanner2() {}
void GoogleAds::RequestMediumBanner2() {}
void GoogleAds::Showinterstial() {}
void GoogleAds::Showinterstial2(int) {}
void GoogleAds::RequestInterstitial() {}
void GoogleAds::RequestInterstitial2() {}
bool GoogleAds::IsInterstitialAvailable() { return false; }
bool GoogleAds::IsInterstitialAvailable2() { return false; }
void GoogleAds::ShowRewardedAd(std::string) {}
void GoogleAds::CreateAndLoadRewardedAd() {}
bool GoogleAds::IsRewardedAvailable() { return false; }
void GoogleAds::LoadAd() {}
void GoogleAds::ShowAdIfAvailable() {}
void GoogleAds::FetchRemoteConfig() {}

void register_ads_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_component<GoogleAds>("GoogleAds");
}

}  // namespace sky
