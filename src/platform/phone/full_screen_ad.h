#pragma once
// What interstitial, rewarded and app-open ads share: loading after the
// unit's latency, being shown once, the one-full-screen-ad-at-a-time rule,
// and closing by itself after the unit's auto_close_after (headless) or by
// the user's click (window mode).
#include <memory>
#include <string>

#include "platform/phone/ad_context.h"
#include "platform/phone/ad_types.h"
#include "platform/phone/ads_settings.h"

namespace sky {

class FullScreenAd : public ShowingAd, public std::enable_shared_from_this<FullScreenAd> {
public:
  /// True once loaded, until shown.
  bool is_loaded() const { return state_ == State::Loaded; }
  /// Drops it: pending callbacks are not delivered; on screen it vanishes.
  void destroy();
  bool is_destroyed() const { return destroyed_; }

  const std::string& unit_id() const override { return unit_id_; }
  const char* kind() const override { return kind_; }
  double length() const override { return unit_.auto_close_after; }
  void close_by_user() override;

protected:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Done };

  FullScreenAd(std::shared_ptr<AdContext> context, std::string unit_id, const char* kind);

  /// Starts a load; `hold` keeps the ad alive until it answers (app-open
  /// ads have no owner before their load callback).
  void start_load(bool hold);
  /// Shows a loaded ad: true when it went on screen (opening follows at the
  /// next pump), false when it was not ready (nothing follows) ; a
  /// presentation failure returns true and answers through presentation_failed.
  bool start_show();
  void trace(const char* event, const char* result, std::initializer_list<ServiceTrace::Detail> details = {}) const;

  virtual void load_answered(const AdError* error) = 0;  ///< null: loaded
  virtual void opened() = 0;
  virtual void closing() = 0;
  virtual void presentation_failed(const AdError& error) = 0;

  std::shared_ptr<AdContext> context_;
  std::string unit_id_;
  const char* kind_;
  AdUnitSettings unit_;  ///< read at load time
  State state_ = State::Idle;
  bool destroyed_ = false;

private:
  void close(int serial);
  /// Interstitials and app-open ads fall under the frequency cap; a rewarded ad is the player's own choice.
  bool counts_for_cap() const;
  bool capped() const;
  int show_serial_ = 0;
};

}  // namespace sky
