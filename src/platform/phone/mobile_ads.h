#pragma once
// The simulated mobile ads SDK: initialisation, and the factories of every
// kind of ad. Ads are shared_ptr handles owned by the game; releasing (or
// destroying) one abandons its pending callbacks. Every callback runs inside
// MainThreadDispatcher::pump on the frame thread.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/phone/ad_types.h"
#include "platform/phone/ads_settings.h"
#include "platform/phone/app_open_ad.h"
#include "platform/phone/banner_view.h"
#include "platform/phone/interstitial_ad.h"
#include "platform/phone/native_ad.h"
#include "platform/phone/rewarded_ad.h"

namespace sky {

class MainThreadDispatcher;
class ServiceTrace;
struct AdContext;

/// A visible, loaded banner, for the window to draw.
struct BannerOverlay {
  std::string unit_id;
  AdSize size;
  AdPosition position = AdPosition::Top;
  std::weak_ptr<BannerView> view;  ///< for the player's click
};

/// The full-screen ad on screen, for the window to draw and close.
struct FullScreenOverlay {
  std::string unit_id;
  std::string kind;  ///< "interstitial", "rewarded", "app_open"
  double length = 0;  ///< seconds it runs before the player may close it
};

class MobileAds {
public:
  MobileAds(MainThreadDispatcher& dispatcher, const ServiceTrace& trace);
  ~MobileAds();  ///< ads the game still holds go quiet
  MobileAds(const MobileAds&) = delete;
  MobileAds& operator=(const MobileAds&) = delete;

  /// Merges settings of the shape of content/config/ads.json.
  void apply_settings(const nlohmann::json& document, const std::string& source_name);
  const AdsSettings& settings() const { return settings_; }

  /// `done` runs after the init latency (each call gets its own answer).
  void initialize(std::function<void(const InitializationStatus&)> done);
  bool is_initialized() const { return initialized_; }

  /// The device's memory as reported to the game, in MB ("device_memory_mb").
  int device_memory_mb() const { return settings_.device_memory_mb(); }

  std::shared_ptr<BannerView> create_banner_view(std::string unit_id, AdSize size, AdPosition position);
  std::shared_ptr<InterstitialAd> create_interstitial_ad(std::string unit_id);
  std::shared_ptr<RewardedAd> create_rewarded_ad(std::string unit_id);
  /// Loads an app-open ad; `done(ad, nullptr)` or `done(nullptr, &error)`
  /// runs after the unit's latency.
  void load_app_open_ad(std::string unit_id, ScreenOrientation orientation, const AdRequest& request,
                        AppOpenAd::LoadCallback done);
  std::shared_ptr<NativeAdLoader> create_native_ad_loader(std::string unit_id);

  /// Window mode: what to draw, and the user's close click.
  std::vector<BannerOverlay> visible_banners() const;
  std::optional<FullScreenOverlay> showing_full_screen_ad() const;
  /// Closes the full-screen ad on screen (callbacks at the next pump); false when none.
  bool close_full_screen_ad();
  /// Window mode: full-screen ads wait for the player's close instead of closing by themselves.
  void set_user_closes(bool on);
  /// The publisher's frequency cap as the network reads it: seconds between two
  /// interstitial or app-open ads (0 or less: no cap). Inside the cap a load
  /// answers "no fill" and an ad loaded earlier has expired when shown.
  void set_frequency_cap(std::function<double()> seconds);
  /// Whether the consent form is on screen: while it is, a full-screen ad fails
  /// to present and no banner is drawn.
  void set_consent_pending(std::function<bool()> pending);
  /// A new user's first session: no interstitial or app-open ad is served
  /// (while a cap is set) until this is switched off again, when play has begun.
  void set_new_user_hold(bool on);
  bool new_user_hold() const;
  /// How a clicked ad opens its page (the window's browser service); none: clicks open nothing.
  void set_page_opener(std::function<void(const std::string& url)> open);

private:
  AdsSettings settings_;
  std::shared_ptr<AdContext> context_;
  bool initialized_ = false;
};

}  // namespace sky
