/*
 * Creates the ads and tells the window what to draw, with one context shared between this object
 * and every ad it makes. The cap, consent check and other switches are written into that context,
 * so they also reach ads created earlier. Banners and the ad on screen are tracked there by weak
 * pointers, so the game's handles decide how long they live.
 */
#include "platform/phone/mobile_ads.h"

#include <algorithm>

#include "platform/phone/ad_context.h"

namespace sky {

using Detail = ServiceTrace::Detail;

// settings_ must stay declared before context_, because it is passed in here and members are built
// in declaration order.
MobileAds::MobileAds(MainThreadDispatcher& dispatcher, const ServiceTrace& trace)
    : context_(std::make_shared<AdContext>(dispatcher, trace, settings_)) {}

// Ads share ownership of the context and can outlive this object; the cleared flag makes their
// later loads and shows return early.
MobileAds::~MobileAds() { context_->alive = false; }

void MobileAds::apply_settings(const nlohmann::json& document, const std::string& source_name) {
  settings_.apply(document, source_name);
}

void MobileAds::initialize(std::function<void(const InitializationStatus&)> done) {
  context_->trace.line("ads", "initialize", "", "pending");
  // The callback uses this, so it first checks through the context that the object still exists;
  // the destructor clears alive.
  std::weak_ptr<AdContext> weak = context_;
  context_->dispatcher.post_after(settings_.init_latency(), [this, weak, done = std::move(done)] {
    auto context = weak.lock();
    if (!context || !context->alive) return;
    initialized_ = true;
    context->trace.line("ads", "initialize.done", "", "ok");
    if (done) done(InitializationStatus{});
  });
}

std::shared_ptr<BannerView> MobileAds::create_banner_view(std::string unit_id, AdSize size,
                                                          AdPosition position) {
  // The trace below reads the id back from the banner because unit_id has been moved from.
  auto banner = std::make_shared<BannerView>(context_, std::move(unit_id), size, position);
  context_->trace.line("ads", "banner.create", banner->unit_id(), "ok",
                       {Detail::word("size", std::to_string(size.width) + "x" + std::to_string(size.height)),
                        Detail::word("anchor", to_string(position))});
  // Entries of released banners are dropped at each creation, so the list does not grow with dead
  // ones.
  auto& list = context_->banners;
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& b) { return b.expired(); }), list.end());
  list.push_back(banner);
  return banner;
}

std::shared_ptr<InterstitialAd> MobileAds::create_interstitial_ad(std::string unit_id) {
  // Traced before the move below empties unit_id.
  context_->trace.line("ads", "interstitial.create", unit_id, "ok");
  return std::make_shared<InterstitialAd>(context_, std::move(unit_id));
}

std::shared_ptr<RewardedAd> MobileAds::create_rewarded_ad(std::string unit_id) {
  context_->trace.line("ads", "rewarded.create", unit_id, "ok");
  return std::make_shared<RewardedAd>(context_, std::move(unit_id));
}

void MobileAds::load_app_open_ad(std::string unit_id, ScreenOrientation orientation, const AdRequest&,
                                 AppOpenAd::LoadCallback done) {
  // This pointer goes away on return, so the load itself has to keep the ad alive until its
  // answer.
  auto ad = std::make_shared<AppOpenAd>(context_, std::move(unit_id), orientation, std::move(done));
  ad->begin_load();
}

std::shared_ptr<NativeAdLoader> MobileAds::create_native_ad_loader(std::string unit_id) {
  context_->trace.line("ads", "native.create", unit_id, "ok");
  return std::make_shared<NativeAdLoader>(context_, std::move(unit_id));
}

// A destroyed banner may still be held by the game, so a successful lock is not enough and
// is_destroyed is tested too.
std::vector<BannerOverlay> MobileAds::visible_banners() const {
  std::vector<BannerOverlay> out;
  if (context_->waiting_for_consent()) return out;  // the form comes first; banners appear once it is answered
  for (auto& weak : context_->banners) {
    auto banner = weak.lock();
    if (banner && !banner->is_destroyed() && banner->is_visible() && banner->is_loaded())
      out.push_back({banner->unit_id(), banner->size(), banner->position(), banner});
  }
  return out;
}

std::optional<FullScreenOverlay> MobileAds::showing_full_screen_ad() const {
  auto ad = context_->showing.lock();
  if (!ad) return std::nullopt;
  // A negative length means the ad has no automatic close; it is reported as 0, so -1 gives 0 and
  // 5 stays 5.
  return FullScreenOverlay{ad->unit_id(), ad->kind(), std::max(0.0, ad->length())};
}

void MobileAds::set_user_closes(bool on) { context_->user_closes = on; }

void MobileAds::set_frequency_cap(std::function<double()> seconds) { context_->frequency_cap = std::move(seconds); }

void MobileAds::set_consent_pending(std::function<bool()> pending) { context_->consent_pending = std::move(pending); }

void MobileAds::set_new_user_hold(bool on) { context_->held_for_new_user = on; }

bool MobileAds::new_user_hold() const { return context_->held_for_new_user; }

void MobileAds::set_page_opener(std::function<void(const std::string&)> open) { context_->open_page = std::move(open); }

// The close is only posted, so a second call before the next pump can also return true; its extra
// close is then ignored.
bool MobileAds::close_full_screen_ad() {
  auto ad = context_->showing.lock();
  if (!ad) return false;
  ad->close_by_user();
  return true;
}

}  // namespace sky
