/*
 * Passes enable and disable on to the first medium rectangle of the GoogleAds instance, and does
 * nothing while no instance exists.
 */
#include "ads/big_banner_ad.h"

#include "ads/google_ads.h"
#include "platform/engine/reflection.h"

namespace sky {

void Big_BannerAD::OnEnable() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->ShowMediumBanner();
}

void Big_BannerAD::OnDisable() {
  if (GoogleAds* ads = GoogleAds::instance.get()) ads->HideMediumBanner();
}

void register_big_banner_ad_type() { register_component<Big_BannerAD>("Big_BannerAD"); }

}  // namespace sky
