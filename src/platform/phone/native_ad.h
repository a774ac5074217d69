#pragma once
// Simulated native ads: a loader for a unit id hands out a NativeAd with an
// icon texture, a headline and a body text; the game registers the scene
// objects that display them, and the SDK may refuse a registration.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phone/ad_types.h"
#include "platform/phone/ads_settings.h"

namespace sky {

struct AdContext;

class NativeAd {
public:
  explicit NativeAd(const AdUnitSettings& unit);

  /// The icon as a texture asset name ("texture:ads/native_icon.png").
  const std::string& icon_texture() const { return icon_; }
  const std::string& headline_text() const { return headline_; }
  const std::string& body_text() const { return body_; }

  /// Registers the scene object (by name) that displays each part; false when
  /// refused (an empty name, or a part the unit's settings refuse).
  bool register_icon_image_view(std::string_view view);
  bool register_headline_text_view(std::string_view view);
  bool register_body_text_view(std::string_view view);

  /// The registered views, in registration order (for the window's clicks).
  const std::vector<std::string>& registered_views() const { return views_; }

private:
  bool register_view(const char* part, std::string_view view);
  std::string icon_, headline_, body_;
  std::vector<std::string> refused_;
  std::vector<std::string> views_;
};

class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
public:
  /// Made by MobileAds::create_native_ad_loader.
  NativeAdLoader(std::shared_ptr<AdContext> context, std::string unit_id);

  std::function<void(std::shared_ptr<NativeAd>)> on_native_ad_loaded;
  std::function<void(const AdError&)> on_failed_to_load;

  /// One of the two handlers follows after the unit's latency.
  void load_ad(const AdRequest& request);

  bool is_destroyed() const { return false; }
  const std::string& unit_id() const { return unit_id_; }

private:
  std::shared_ptr<AdContext> context_;
  std::string unit_id_;
};

}  // namespace sky
