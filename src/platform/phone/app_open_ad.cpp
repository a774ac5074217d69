/*
 * Turns the life of an app-open ad into trace lines and the game's callbacks. show() starts the
 * presentation of a loaded ad through the base class, and the overrides below report how loading,
 * opening, closing or failing went.
 */
#include "platform/phone/app_open_ad.h"

namespace sky {

using Detail = ServiceTrace::Detail;

AppOpenAd::AppOpenAd(std::shared_ptr<AdContext> context, std::string unit_id,
                     ScreenOrientation orientation, LoadCallback loaded)
    : FullScreenAd(std::move(context), std::move(unit_id), "app_open"),
      orientation_(orientation), load_callback_(std::move(loaded)) {}

void AppOpenAd::show() {
  if (destroyed_ || !context_->alive) return;
  if (state_ == State::Loaded) {
    start_show();
    return;
  }
  AdError error{4, "The ad has already been shown."};
  trace("show", "error", {Detail("message", error.message)});
  // Posted rather than called, so on_failed_to_present does not run inside the caller's show().
  context_->post(0, std::static_pointer_cast<FullScreenAd>(shared_from_this()),
                 [error](FullScreenAd& self) { static_cast<AppOpenAd&>(self).presentation_failed(error); });
}

void AppOpenAd::load_answered(const AdError* error) {
  // Moved out before the call, so the load is answered at most once and the ad does not hold on to
  // what the callback captured.
  auto callback = std::move(load_callback_);
  load_callback_ = nullptr;
  if (!callback) return;
  if (error) {
    callback(nullptr, error);
  } else {
    callback(std::static_pointer_cast<AppOpenAd>(shared_from_this()), nullptr);
  }
}

void AppOpenAd::opened() {
  trace("presented", "ok");
  fire(on_presented);
  // The handler just fired may have destroyed the ad; the remaining reports are then dropped.
  if (destroyed_) return;
  trace("impression", "ok");
  fire(on_impression);
  if (destroyed_) return;
  // The value is in micros: 1500000 stands for 1.5 of the currency.
  AdValue value{unit_.paid_currency, unit_.paid_value};
  trace("paid", "ok", {Detail("currency", value.currency_code), Detail("value", static_cast<long long>(value.value))});
  fire(on_paid, value);
}

void AppOpenAd::closing() {
  trace("dismissed", "ok");
  fire(on_dismissed);
}

void AppOpenAd::presentation_failed(const AdError& error) {
  trace("failed_to_present", "error", {Detail("code", error.code), Detail("message", error.message)});
  fire(on_failed_to_present, error);
}

}  // namespace sky
