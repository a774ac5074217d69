#include "ads/big_banner_ad_exit.h"

#include "ads/google_ads.h"
#include "platform/engine/reflection.h"

namespace sky {

void Big_BannerADExit::OnEnable() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->ShowMediumBanner();
}

void Big_BannerADExit::OnDisable() {
  // The rectangle goes with its dialog: left up, it would lie over the menu's own buttons after "No".
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->HideMediumBanner();
}

void register_big_banner_ad_exit_type() { register_component<Big_BannerADExit>("Big_BannerADExit"); }

}  // namespace sky
