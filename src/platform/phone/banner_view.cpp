/*
 * Runs a banner through loading, showing, clicking and removal. Loaded and visible are separate
 * flags, and a click counts only when both are set. The results of a load and of a click are
 * posted through the shared ad context, so the game's callbacks run after the call that caused
 * them has returned.
 */
#include "platform/phone/banner_view.h"

#include "platform/phone/ad_context.h"

namespace sky {

using Detail = ServiceTrace::Detail;

BannerView::BannerView(std::shared_ptr<AdContext> context, std::string unit_id, AdSize size,
                       AdPosition position)
    : context_(std::move(context)), unit_id_(std::move(unit_id)), size_(size), position_(position) {}

void BannerView::load_ad(const AdRequest&) {
  if (destroyed_ || !context_->alive) return;
  // The settings are copied at the time of the call, so a change made while the load is pending
  // does not alter its outcome.
  auto unit = context_->settings.for_unit(unit_id_);
  context_->trace.line("ads", "banner.load", unit_id_, "pending");
  context_->post(unit.load_latency, shared_from_this(), [unit](BannerView& self) {
    auto& trace = self.context_->trace;
    if (unit.fill) {
      // Set before on_loaded fires, so the handler already sees is_loaded() as true. A failed load
      // leaves the flag alone: a banner loaded earlier stays loaded.
      self.loaded_ = true;
      trace.line("ads", "banner.loaded", self.unit_id_, "ok");
      fire(self.on_loaded);
    } else {
      AdError error{3, unit.no_fill_message};
      trace.line("ads", "banner.failed_to_load", self.unit_id_, "error",
                 {Detail("code", error.code), Detail("message", error.message)});
      fire(self.on_failed_to_load, error);
    }
  });
}

void BannerView::show() {
  if (destroyed_ || !context_->alive) return;
  visible_ = true;
  context_->trace.line("ads", "banner.show", unit_id_, "ok", {Detail("loaded", loaded_)});
}

void BannerView::hide() {
  if (destroyed_ || !context_->alive) return;
  visible_ = false;
  context_->trace.line("ads", "banner.hide", unit_id_, "ok");
}

void BannerView::destroy() {
  if (destroyed_) return;
  // Nothing resets this flag, so later calls to load, show, hide or click do nothing. It is set
  // even when the SDK is gone; only the trace line needs a live context.
  destroyed_ = true;
  visible_ = false;
  if (context_->alive) context_->trace.line("ads", "banner.destroy", unit_id_, "ok");
}

bool BannerView::click() {
  if (destroyed_ || !context_->alive || !loaded_ || !visible_) return false;
  // Read once, so the page that opens is the one named in the trace.
  const std::string url = context_->settings.for_unit(unit_id_).click_url;
  context_->trace.line("ads", "banner.click", unit_id_, "ok", {Detail("url", url)});
  context_->post(0, shared_from_this(), [url](BannerView& self) {
    self.context_->trace.line("ads", "banner.opening", self.unit_id_, "ok");
    fire(self.on_opening);
    // The SDK opens the advertiser's page itself; the game only hears opening and closed.
    if (self.context_->open_page) self.context_->open_page(url);
    // on_opening or the page opener may have destroyed the banner; closed is then neither traced
    // nor fired.
    if (self.destroyed_) return;
    self.context_->trace.line("ads", "banner.closed", self.unit_id_, "ok");
    fire(self.on_closed);
  });
  return true;
}

}  // namespace sky
