#pragma once
// A simulated interstitial: created for a unit id, loaded with a plain
// request, shown once.
#include <functional>

#include "platform/phone/full_screen_ad.h"

namespace sky {

class InterstitialAd : public FullScreenAd {
public:
  /// Made by MobileAds::create_interstitial_ad.
  InterstitialAd(std::shared_ptr<AdContext> context, std::string unit_id);

  std::function<void()> on_loaded;
  std::function<void(const AdError&)> on_failed_to_load;
  std::function<void()> on_opening;
  std::function<void()> on_closed;
  std::function<void(const AdError&)> on_failed_to_show;

  void load_ad(const AdRequest& request);
  /// Shows it if loaded; otherwise nothing happens.
  void show();

private:
  void load_answered(const AdError* error) override;
  void opened() override;
  void closing() override;
  void presentation_failed(const AdError& error) override;
};

}  // namespace sky
