#include "platform/ads/ad_overlay_system.h"

#include <algorithm>

#include "platform/ads/services_system.h"
#include "platform/ui/ui_system.h"

namespace sky {

AdOverlaySystem::~AdOverlaySystem() = default;

void AdOverlaySystem::enable() {
  enabled_ = true;
  if (MobileAds* a = ads()) a->set_user_closes(true);
  world_.system<UiSystem>().set_overlay([this](const PointerEvent& e) { return take(e); }, [this] { return back(); });
}

MobileAds* AdOverlaySystem::ads() const {
  auto* s = world_.find_system<ServicesSystem>();
  return s ? &s->services().ads() : nullptr;
}

float AdOverlaySystem::density(const Vec2& screen) { return std::max(screen.y / 360.0f, 0.5f); }

UiRect AdOverlaySystem::banner_rect(const AdSize& size, AdPosition position, const Vec2& screen) {
  const float k = density(screen);
  const Vec2 s{static_cast<float>(size.width) * k, static_cast<float>(size.height) * k};
  Vec2 min{(screen.x - s.x) * 0.5f, (screen.y - s.y) * 0.5f};
  switch (position) {
    case AdPosition::Top: min.y = screen.y - s.y; break;
    case AdPosition::Bottom: min.y = 0; break;
    case AdPosition::TopLeft: min = {0, screen.y - s.y}; break;
    case AdPosition::TopRight: min = {screen.x - s.x, screen.y - s.y}; break;
    case AdPosition::BottomLeft: min = {0, 0}; break;
    case AdPosition::BottomRight: min = {screen.x - s.x, 0}; break;
    case AdPosition::Center: break;
  }
  return {min, min + s};
}

std::vector<AdOverlaySystem::Banner> AdOverlaySystem::banners() const {
  std::vector<Banner> out;
  MobileAds* a = ads();
  if (!a) return out;
  const Vec2 screen = world_.system<UiSystem>().screen_size();
  for (const BannerOverlay& b : a->visible_banners()) out.push_back({b, banner_rect(b.size, b.position, screen)});
  return out;
}

void AdOverlaySystem::refresh() {
  MobileAds* a = ads();
  std::optional<FullScreenOverlay> now = a ? a->showing_full_screen_ad() : std::nullopt;
  if (!now) {
    full_screen_.reset();
    close_pointer_ = -1;
    return;
  }
  const double t = world_.clock().real_time();
  if (!full_screen_ || full_screen_->ad.unit_id != now->unit_id || full_screen_->ad.kind != now->kind) {
    full_screen_ = FullScreen{*now, t, 0, {}};
    close_pointer_ = -1;
  }
  const double wait = full_screen_->ad.kind == "rewarded" ? full_screen_->ad.length : kCloseDelay;
  full_screen_->closable_in = std::max(0.0, full_screen_->shown_at + wait - t);
  const Vec2 screen = world_.system<UiSystem>().screen_size();
  const float size = 32 * density(screen);  // a 32 dp square in the top right corner, 8 dp in
  const float inset = 8 * density(screen);
  full_screen_->close = {{screen.x - inset - size, screen.y - inset - size}, {screen.x - inset, screen.y - inset}};
}

bool AdOverlaySystem::take(const PointerEvent& e) {
  refresh();
  if (!full_screen_) {
    // A banner sits above the game: a tap on it is the banner's, not the HUD's under it.
    if (e.phase != PointerPhase::Down) return false;
    for (const Banner& b : banners())
      if (b.rect.contains({e.x, e.y})) return true;
    return false;
  }
  const bool on_close = full_screen_->closable_in <= 0 && full_screen_->close.contains({e.x, e.y});
  if (e.phase == PointerPhase::Down) {
    if (on_close) close_pointer_ = e.pointer;
  } else if (e.phase == PointerPhase::Up && e.pointer == close_pointer_) {
    close_pointer_ = -1;
    if (on_close) {
      if (MobileAds* a = ads()) a->close_full_screen_ad();
    }
  }
  return true;  // the game behind a full-screen ad sees nothing
}

bool AdOverlaySystem::back() {
  refresh();
  if (!full_screen_) return false;
  // The phone's back key closes the ad once it may be closed; either way the game does not see it.
  if (full_screen_->closable_in <= 0)
    if (MobileAds* a = ads()) a->close_full_screen_ad();
  return true;
}

void AdOverlaySystem::after_input() {
  if (!enabled_) return;
  // Services made afresh (a runner configuring them after the window opened) must learn it too.
  if (MobileAds* a = ads()) a->set_user_closes(true);
  refresh();
}

}  // namespace sky
