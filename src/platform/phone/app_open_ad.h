#pragma once
// A simulated app-open ad. It exists only once loaded: MobileAds::
// load_app_open_ad hands it to the load callback. Shown, it reports
// presented, impression and paid at the next pump, dismissed when it closes.
#include <functional>

#include "platform/phone/full_screen_ad.h"

namespace sky {

class AppOpenAd : public FullScreenAd {
public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)>;

  /// Made by MobileAds::load_app_open_ad.
  AppOpenAd(std::shared_ptr<AdContext> context, std::string unit_id, ScreenOrientation orientation,
            LoadCallback loaded);

  std::function<void()> on_presented;
  std::function<void()> on_dismissed;
  std::function<void(const AdError&)> on_failed_to_present;
  std::function<void()> on_impression;
  std::function<void(const AdValue&)> on_paid;

  /// Shows it; an ad already shown answers with on_failed_to_present.
  void show();
  ScreenOrientation orientation() const { return orientation_; }

  void begin_load() { start_load(true); }  ///< used by MobileAds

private:
  void load_answered(const AdError* error) override;
  void opened() override;
  void closing() override;
  void presentation_failed(const AdError& error) override;

  ScreenOrientation orientation_;
  LoadCallback load_callback_;
};

}  // namespace sky
