#pragma once
// Fills a panel with a native ad: icon, headline and body text. It does not
// look at "RemoveAds": the native panel shows whether or not ads were removed.
#include <memory>
#include <string>

#include "platform/phone/native_ad.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

class NativeAdManager : public Behaviour {
public:
  std::string NativeAdUnitId;
  /// The loaded ad, or none.
  std::shared_ptr<NativeAd> nativeAd;
  Ref<RawImage> AdIconTexture;
  Ref<Text> AdHeadline;
  Ref<Text> AdDescription;
  /// Shown once an ad is in place.
  Ref<GameObject> AdLoaded;
  /// Shown until then (and for good when the load fails).
  Ref<GameObject> AdLoading;

  void Start() override;
  void RequestNativeAd();

private:
  void HandleNativeAdLoaded(std::shared_ptr<NativeAd> loaded);
  void HandleNativeAdFailedToLoad(const AdError& error);
  std::shared_ptr<NativeAdLoader> loader_;  ///< held until it answers
};

void register_native_ad_manager_type();

}  // namespace sky
