/*
 * Answers each native ad request after the unit's latency, with either an ad filled from the
 * unit's settings or an error. The ad copies its texts and its list of refused parts, so it needs
 * neither loader nor settings afterwards.
 */
#include "platform/phone/native_ad.h"

#include <algorithm>

#include "platform/phone/ad_context.h"

namespace sky {

using Detail = ServiceTrace::Detail;

NativeAd::NativeAd(const AdUnitSettings& unit)
    : icon_(unit.native_icon), headline_(unit.native_headline), body_(unit.native_body),
      refused_(unit.native_refused_views) {}

// Refused names are matched by text, and a refusal leaves views_ unchanged. Repeats are not
// filtered: registering the same view twice lists it twice.
bool NativeAd::register_view(const char* part, std::string_view view) {
  if (view.empty() || std::find(refused_.begin(), refused_.end(), part) != refused_.end()) return false;
  views_.emplace_back(view);
  return true;
}

bool NativeAd::register_icon_image_view(std::string_view view) { return register_view("icon", view); }
bool NativeAd::register_headline_text_view(std::string_view view) { return register_view("headline", view); }
bool NativeAd::register_body_text_view(std::string_view view) { return register_view("body", view); }

NativeAdLoader::NativeAdLoader(std::shared_ptr<AdContext> context, std::string unit_id)
    : context_(std::move(context)), unit_id_(std::move(unit_id)) {}

void NativeAdLoader::load_ad(const AdRequest&) {
  if (!context_->alive) return;
  // A copy taken at request time and captured by value, so settings changed during the wait do not
  // alter this answer.
  auto unit = context_->settings.for_unit(unit_id_);
  context_->trace.line("ads", "native.load", unit_id_, "pending");
  context_->post(unit.load_latency, shared_from_this(), [unit](NativeAdLoader& self) {
    auto& trace = self.context_->trace;
    if (unit.fill) {
      trace.line("ads", "native.loaded", self.unit_id_, "ok",
                 {Detail("headline", unit.native_headline), Detail("icon", unit.native_icon)});
      // The loader keeps no pointer to the ad, so the handler must store it for the ad to live on.
      fire(self.on_native_ad_loaded, std::make_shared<NativeAd>(unit));
    } else {
      AdError error{3, unit.no_fill_message};
      trace.line("ads", "native.failed_to_load", self.unit_id_, "error",
                 {Detail("code", error.code), Detail("message", error.message)});
      fire(self.on_failed_to_load, error);
    }
  });
}

}  // namespace sky
