/*
 * On enable asks the GoogleAds instance for the second medium rectangle and on disable hides it;
 * without an instance nothing happens.
 */
#include "ads/big_banner_ad2.h"

#include "ads/google_ads.h"
#include "platform/engine/reflection.h"

namespace sky {

void Big_BannerAD2::OnEnable() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->ShowMediumBanner2();
}

void Big_BannerAD2::OnDisable() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->HideMediumBanner2();
}

void register_big_banner_ad2_type() { register_component<Big_BannerAD2>("Big_BannerAD2"); }

}  // namespace sky
