#pragma once
// A simulated banner view: created for a unit id, a size and an anchor,
// then loaded, shown, hidden and destroyed by the game.
#include <functional>
#include <memory>
#include <string>

#include "platform/phone/ad_types.h"

namespace sky {

struct AdContext;

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
  /// Made by MobileAds::create_banner_view.
  BannerView(std::shared_ptr<AdContext> context, std::string unit_id, AdSize size, AdPosition position);

  std::function<void()> on_loaded;
  std::function<void(const AdError&)> on_failed_to_load;
  std::function<void()> on_opening;  ///< the user opened the banner's page
  std::function<void()> on_closed;   ///< ... and came back

  /// Loads an ad; on_loaded or on_failed_to_load follows after the unit's latency.
  void load_ad(const AdRequest& request);
  /// A new banner view is visible until hidden; it draws once loaded.
  void show();
  void hide();
  /// Removes it for good; pending callbacks are dropped.
  void destroy();
  /// The user clicked it (window mode): at the next pump, opening, its page
  /// (the unit's click_url) through the page opener, then closed. False when
  /// it cannot be clicked (not loaded, hidden or destroyed).
  bool click();

  bool is_loaded() const { return loaded_; }
  bool is_visible() const { return visible_; }
  bool is_destroyed() const { return destroyed_; }
  const std::string& unit_id() const { return unit_id_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

private:
  std::shared_ptr<AdContext> context_;
  std::string unit_id_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool visible_ = true;
  bool destroyed_ = false;
};

}  // namespace sky
