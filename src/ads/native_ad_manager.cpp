/*
 * Loads one native ad and spreads its parts over the panel's widgets. Start sets up the ad SDK,
 * whose answer leads to RequestNativeAd; that makes a loader, and the loader answers through one
 * of the two handlers. The callbacks hold a Ref instead of a bare pointer and check it before use,
 * so an answer that finds the component gone is dropped.
 */
#include "ads/native_ad_manager.h"

#include <string_view>

#include "platform/phone/services_system.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"

namespace sky {

namespace {
// The SDK names the icon as an asset string ("texture:ads/x.png"); the widget holds the bare name.
TextureRef texture_from_asset(std::string_view asset) {
  // "texture:ads/x.png" gives "ads/x.png". A string without the prefix, or one shorter than it,
  // does not match and is kept whole.
  constexpr std::string_view prefix = "texture:";
  if (asset.substr(0, prefix.size()) == prefix) asset.remove_prefix(prefix.size());
  TextureRef ref;
  ref.name = std::string(asset);
  return ref;
}

// An unset widget gives an empty name; the register calls are still made with it.
std::string view_name(const Component* widget) { return widget ? widget->game_object().name() : std::string(); }
}  // namespace

void NativeAdManager::Start() {
  Ref<NativeAdManager> self(this);
  world().system<ServicesSystem>().services().ads().initialize([self](const InitializationStatus&) {
    if (NativeAdManager* s = self.get()) s->RequestNativeAd();
  });
}

void NativeAdManager::RequestNativeAd() {
  // Keeping the loader in the member lets it outlive this call; a second request replaces it.
  loader_ = world().system<ServicesSystem>().services().ads().create_native_ad_loader(NativeAdUnitId);
  Ref<NativeAdManager> self(this);
  // Both callbacks are set before load_ad, so an answer that comes during that call already finds
  // them.
  loader_->on_native_ad_loaded = [self](std::shared_ptr<NativeAd> loaded) {
    if (NativeAdManager* s = self.get()) s->HandleNativeAdLoaded(std::move(loaded));
  };
  loader_->on_failed_to_load = [self](const AdError& error) {
    if (NativeAdManager* s = self.get()) s->HandleNativeAdFailedToLoad(error);
  };
  loader_->load_ad(AdRequest{});
}

void NativeAdManager::HandleNativeAdLoaded(std::shared_ptr<NativeAd> loaded) {
  debug_log("Native ad loaded.");
  // Stored first, because the lines below read the icon, the texts and the view registration
  // through the member. Widgets that were not set are skipped.
  nativeAd = std::move(loaded);
  if (AdIconTexture) AdIconTexture->texture = texture_from_asset(nativeAd->icon_texture());
  if (AdHeadline) AdHeadline->text = nativeAd->headline_text();
  if (AdDescription) AdDescription->text = nativeAd->body_text();
  // A refused view is only reported: the panel still shows the ad.
  if (!nativeAd->register_icon_image_view(view_name(AdIconTexture.get()))) debug_log("error registering icon");
  if (!nativeAd->register_headline_text_view(view_name(AdHeadline.get()))) debug_log("error registering headline");
  if (!nativeAd->register_body_text_view(view_name(AdDescription.get())))
    debug_log("error registering description");
  if (AdLoaded) AdLoaded->set_active(true);
  if (AdLoading) AdLoading->set_active(false);
}

void NativeAdManager::HandleNativeAdFailedToLoad(const AdError& error) {
  // Only logs: AdLoaded and AdLoading keep the state they had, and no new request is made.
  debug_log("Native ad failed to load: " + error.get_message());
}

void register_native_ad_manager_type() {
  register_component<NativeAdManager>("NativeAdManager")
      .field("NativeAdUnitId", &NativeAdManager::NativeAdUnitId, "ad unit the native ad is loaded from")
      .field("AdIconTexture", &NativeAdManager::AdIconTexture, "image that shows the loaded ad's icon")
      .field("AdHeadline", &NativeAdManager::AdHeadline, "label that shows the loaded ad's headline")
      .field("AdDescription", &NativeAdManager::AdDescription, "label that shows the loaded ad's body text")
      .field("AdLoaded", &NativeAdManager::AdLoaded, "Shown once an ad is in place")
      .field("AdLoading", &NativeAdManager::AdLoading, "Shown until then (and for good when the load fails)")
      .op("RequestNativeAd", &NativeAdManager::RequestNativeAd);
}

}  // namespace sky
