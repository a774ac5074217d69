/*
 * Connects the shared full-screen ad lifecycle to an interstitial's public handlers: load_ad and
 * show only start the work, and the base class's later answers are passed on by the private hooks.
 */
#include "platform/phone/interstitial_ad.h"

namespace sky {

using Detail = ServiceTrace::Detail;

InterstitialAd::InterstitialAd(std::shared_ptr<AdContext> context, std::string unit_id)
    : FullScreenAd(std::move(context), std::move(unit_id), "interstitial") {}

void InterstitialAd::load_ad(const AdRequest&) { start_load(false); }
// The result is dropped; showing too early leaves just a trace line.
void InterstitialAd::show() { start_show(); }

void InterstitialAd::load_answered(const AdError* error) {
  if (error) fire(on_failed_to_load, *error);
  else fire(on_loaded);
}

void InterstitialAd::opened() {
  trace("opening", "ok");
  fire(on_opening);
}

void InterstitialAd::closing() {
  trace("closed", "ok");
  fire(on_closed);
}

void InterstitialAd::presentation_failed(const AdError& error) {
  trace("failed_to_show", "error", {Detail("code", error.code), Detail("message", error.message)});
  fire(on_failed_to_show, error);
}

}  // namespace sky
