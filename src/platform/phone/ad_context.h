#pragma once
// What every simulated ad object shares with the MobileAds that made it.
// Ads hold it by shared_ptr, so an ad the game keeps after the SDK is gone
// finds `alive` false and does nothing instead of touching a dead queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/phone/ads_settings.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/service_trace.h"

namespace sky {

class BannerView;

/// A full-screen ad while it is on screen (for the window's overlay and its click).
class ShowingAd {
public:
  virtual ~ShowingAd() = default;
  virtual const std::string& unit_id() const = 0;
  virtual const char* kind() const = 0;  ///< "interstitial", "rewarded", "app_open"
  /// Seconds the ad runs before it may be closed (its video), as the unit's auto_close_after says.
  virtual double length() const = 0;
  /// The user closed it (window mode click): the closing callbacks follow at the next pump.
  virtual void close_by_user() = 0;
};

struct AdContext {
  AdContext(MainThreadDispatcher& d, const ServiceTrace& t, const AdsSettings& s)
      : dispatcher(d), trace(t), settings(s) {}
  MainThreadDispatcher& dispatcher;
  const ServiceTrace& trace;
  const AdsSettings& settings;
  bool alive = true;
  /// Window mode: full-screen ads stay until the player closes them (no auto-close).
  bool user_closes = false;
  std::weak_ptr<ShowingAd> showing;  ///< the full-screen ad on screen, if any
  /// Opens a clicked ad's page (the platform's browser); none: the click goes no further.
  std::function<void(const std::string& url)> open_page;
  std::vector<std::weak_ptr<BannerView>> banners;
  /// The publisher's frequency cap: seconds of play between two interstitial
  /// or app-open ads (0: no cap), read at each decision so a remote value applies at once.
  std::function<double()> frequency_cap;
  /// A new user gets no interstitial or app-open ad until the app says play has begun.
  bool held_for_new_user = false;
  double last_full_screen_at = -1;  ///< real time the last capped kind went on screen
  /// The consent form is on screen: no ad may show before the user has answered it.
  std::function<bool()> consent_pending;
  bool waiting_for_consent() const { return consent_pending && consent_pending(); }

  bool full_screen_busy() const { return !showing.expired(); }
  /// An interstitial or app-open ad asked for now is refused, as a real network does inside its cap.
  bool full_screen_capped() const {
    const double cap = frequency_cap ? frequency_cap() : 0;
    if (cap <= 0) return false;
    if (held_for_new_user) return true;
    return last_full_screen_at >= 0 && dispatcher.now() - last_full_screen_at < cap;
  }

  /// Posts `step(ad)` after `delay`; it is dropped when the ad has been
  /// released or destroyed by then, which is how a request is abandoned.
  template <class Ad, class Step>
  void post(double delay, const std::shared_ptr<Ad>& ad, Step step) {
    std::weak_ptr<Ad> weak = ad;
    dispatcher.post_after(delay, [weak, step = std::move(step)] {
      auto self = weak.lock();
      if (self && !self->is_destroyed()) step(*self);
    });
  }
};

/// Calls a copy of `handler`, so a handler that replaces or destroys its own
/// ad does not pull the function out from under itself.
template <class Handler, class... Args>
void fire(const Handler& handler, Args&&... args) {
  if (!handler) return;
  Handler copy = handler;
  copy(std::forward<Args>(args)...);
}

}  // namespace sky
