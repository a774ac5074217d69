#include "ads/big_banner_ad_exit.h"

#include "ads/google_ads.h"
#include "platform/engine/reflection.h"

namespace sky {

void Big_BannerADExit::OnEnable() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->ShowMediumBanner();
}

void Big_BannerADExit::OnDisable() {
  // Deliberately nothing: medium rectangle 1 stays on screen after this panel goes.
}

void register_big_banner_ad_exit_type() { register_component<Big_BannerADExit>("Big_BannerADExit"); }

}  // namespace sky
