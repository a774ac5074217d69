#include "platform/phone/ad_overlay_system.h"

#include <algorithm>

#include "platform/phone/services_system.h"
#include "platform/services/application.h"
#include "platform/ui/ui_system.h"

namespace sky {

AdOverlaySystem::~AdOverlaySystem() = default;

void AdOverlaySystem::enable() {
  enabled_ = true;
  tell_sdks();
  world_.system<UiSystem>().set_overlay([this](const PointerEvent& e) { return take(e); }, [this] { return back(); },
                                        [this] { return keys(); }, [this](const Vec2& p) { return covers(p); });
}

MobileAds* AdOverlaySystem::ads() const {
  auto* s = world_.find_system<ServicesSystem>();
  return s ? &s->services().ads() : nullptr;
}

ConsentInformation* AdOverlaySystem::consent() const {
  auto* s = world_.find_system<ServicesSystem>();
  return s ? &s->services().consent() : nullptr;
}

void AdOverlaySystem::tell_sdks() {
  if (MobileAds* a = ads()) {
    a->set_user_closes(true);
    a->set_page_opener([&world = world_](const std::string& url) { world.system<Application>().OpenURL(url); });
  }
  if (ConsentInformation* c = consent()) c->set_user_answers(true);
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
  const Vec2 screen = world_.system<UiSystem>().screen_size();
  const float dp = density(screen);
  ConsentInformation* c = consent();
  if (!c || !c->form_on_screen()) {
    consent_.reset();
    consent_pointer_ = -1;
  } else {
    if (!consent_) {
      consent_ = ConsentModal{};
      row_focus_ = kDecline;
    }
    // A card of at most 420 x 240 dp in the middle; the two answers side by
    // side at its foot, of one size and weight (neither is pushed on the
    // player), and a close control in its top right corner.
    const Vec2 size{std::min(screen.x - 32 * dp, 420 * dp), std::min(screen.y - 24 * dp, 240 * dp)};
    const Vec2 mid = screen * 0.5f;
    consent_->card = {mid - size * 0.5f, mid + size * 0.5f};
    const UiRect& card = consent_->card;
    const float pad = 20 * dp, gap = 12 * dp, tall = 40 * dp;
    const float wide = (size.x - 2 * pad - gap) * 0.5f;
    const Vec2 row{card.min.x + pad, card.min.y + pad};
    const float x = 30 * dp, in = 10 * dp;
    consent_->choices = {
        {"decline", "Do not consent", {row, row + Vec2{wide, tall}}},
        {"consent", "Consent", {row + Vec2{wide + gap, 0}, row + Vec2{2 * wide + gap, tall}}},
        {"close", "Close", {{card.max.x - in - x, card.max.y - in - x}, {card.max.x - in, card.max.y - in}}},
    };
  }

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
  const float size = 32 * dp;  // a 32 dp square in the top right corner, 8 dp in
  const float inset = 8 * dp;
  full_screen_->close = {{screen.x - inset - size, screen.y - inset - size}, {screen.x - inset, screen.y - inset}};
}

bool AdOverlaySystem::take(const PointerEvent& e) {
  refresh();
  if (consent_) return take_for_consent(e);  // the form is above everything, ads included
  if (!full_screen_) {
    // A banner sits above the game: a tap on it is the banner's (its click), not the HUD's under it.
    const std::vector<Banner> on_screen = banners();
    auto under = [&](const Vec2& p) -> const Banner* {
      for (auto it = on_screen.rbegin(); it != on_screen.rend(); ++it)  // the last drawn is on top
        if (it->rect.contains(p)) return &*it;
      return nullptr;
    };
    if (e.phase == PointerPhase::Down) {
      const Banner* b = under({e.x, e.y});
      if (!b) return false;
      banner_pointer_ = e.pointer;
      banner_pressed_ = b->ad.view;
      return true;
    }
    if (e.phase == PointerPhase::Up && e.pointer == banner_pointer_) {
      // A click is a tap that lifts on the banner it went down on; sliding off cancels.
      const Banner* b = under({e.x, e.y});
      auto view = banner_pressed_.lock();
      if (b && view && b->ad.view.lock() == view) view->click();
      banner_pointer_ = -1;
      banner_pressed_.reset();
    }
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

bool AdOverlaySystem::covers(const Vec2& p) {
  refresh();
  if (consent_ || full_screen_) return true;  // both lie over the whole screen
  for (const Banner& b : banners())
    if (b.rect.contains(p)) return true;
  return false;
}

bool AdOverlaySystem::take_for_consent(const PointerEvent& e) {
  int at = -1;
  for (size_t i = 0; i < consent_->choices.size(); ++i)
    if (consent_->choices[i].rect.contains({e.x, e.y})) at = static_cast<int>(i);
  if (e.phase == PointerPhase::Down) {
    if (at >= 0) {
      consent_pointer_ = e.pointer;
      consent_down_on_ = at;
      consent_->pressed = at;
    }
  } else if (e.pointer == consent_pointer_) {
    // Like a button: it answers when the finger lifts on the choice it went down on.
    consent_->pressed = at == consent_down_on_ ? at : -1;
    if (e.phase == PointerPhase::Up) {
      consent_pointer_ = -1;
      consent_->pressed = -1;
      if (at >= 0 && at == consent_down_on_) answer(at);
    }
  }
  return true;  // the game under the form sees nothing
}

void AdOverlaySystem::answer(int choice) {
  ConsentInformation* c = consent();
  if (!c || !consent_ || choice < 0 || choice >= static_cast<int>(consent_->choices.size())) return;
  c->answer_form(consent_->choices[choice].answer);
  refresh();  // the form is gone at once; the game hears the answer at the next pump
}

bool AdOverlaySystem::back() {
  refresh();
  if (consent_) {
    // Back on the consent form is its close control: no answer, so consent stays required.
    answer(kClose);
    return true;
  }
  if (!full_screen_) return false;
  // The phone's back key closes the ad once it may be closed; either way the game does not see it.
  if (full_screen_->closable_in <= 0)
    if (MobileAds* a = ads()) a->close_full_screen_ad();
  return true;
}

bool AdOverlaySystem::keys() {
  refresh();
  if (!consent_ && !full_screen_) return false;
  Input& input = world_.input();
  const char* const names[] = {"UiUp", "UiDown", "UiLeft", "UiRight", "Submit"};
  bool down[5] = {};
  for (int i = 0; i < 5; ++i) down[i] = input.get_button_down(names[i]);
  // Nothing reaches the game under the overlay this frame: the screens keep
  // their focus and the hero stands (a key held on reads again once it is gone).
  input.mute_for_this_frame();
  if (!consent_) return true;
  const auto [up, dn, left, right, submit] = down;
  int& f = consent_->focused;
  if (f < 0) {
    // The first key only shows where the focus is, on the first answer (no choice is made blind).
    if (up || dn || left || right || submit) f = kDecline;
    return true;
  }
  // The answers are a row under the close control.
  if (left && f == kConsent) f = kDecline;
  else if (right && f == kDecline) f = kConsent;
  else if (up && f != kClose) row_focus_ = f, f = kClose;
  else if (dn && f == kClose) f = row_focus_;
  else if (submit) answer(f);
  return true;
}

void AdOverlaySystem::after_input() {
  if (!enabled_) return;
  // Services made afresh (a runner configuring them after the window opened) must learn it too.
  tell_sdks();
  refresh();
}

}  // namespace sky
