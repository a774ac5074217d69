/*
 * Draws simulated advertising over a finished frame: banners first, then a full-screen ad, then
 * the consent form, so that later layers cover earlier ones. The constructor registers a callback
 * with the renderer and the destructor removes it. Each callback reads the current state of the
 * world's AdOverlaySystem, which owns the rectangles, the countdown and the pressed and focused
 * choices; nothing here changes them. All drawing goes through the UiRenderer between one begin
 * and one end, with y growing upwards.
 */
#include "platform/overlay/ads_overlay_renderer.h"

#include <cmath>
#include <string>

#include "platform/phone/ad_overlay_system.h"

namespace sky {
namespace {

const Color kCard{0.96f, 0.96f, 0.97f, 1};
const Color kInk{0.13f, 0.14f, 0.18f, 1};
const Color kBadge{0.98f, 0.76f, 0.1f, 1};
const Color kAccent{0.16f, 0.5f, 0.95f, 1};

// A negative amount grows the rectangle: the focus rings use -3 * dp to reach 3 * dp past a button
// on all sides.
UiRect inset(const UiRect& r, float by) { return {r.min + by, r.max - by}; }

// The words of the consent form: what a real one says, and that this one is a test.
const char* const kConsentTitle = "Skyrope asks for your consent";
const char* const kConsentBody =
    "This app uses advertising to stay free. With your consent, Skyrope and its ad partners may store and "
    "read information on your device and use your personal data to choose the ads you see and to measure "
    "how they perform. Without it you still see ads, but they are not chosen using your data.";
const char* const kConsentTest = "Test form: this build simulates the consent SDK and sends no data anywhere.";

}  // namespace

AdsOverlayRenderer::AdsOverlayRenderer(World& world, Renderer& renderer, UiRenderer& ui)
    : world_(world), renderer_(renderer), ui_(ui) {
  // The callback holds this object's address, so it must be removed before the object dies; the id
  // is kept for that.
  overlay_id_ = renderer_.add_overlay(kOverlayOrder, [this](const OverlayFrame& f) { draw(f); });
}

AdsOverlayRenderer::~AdsOverlayRenderer() { renderer_.remove_overlay(overlay_id_); }

void AdsOverlayRenderer::draw(const OverlayFrame& frame) {
  // Looked up again on each frame, so no pointer is held between frames and a world without the
  // system draws nothing.
  AdOverlaySystem* ads = world_.find_system<AdOverlaySystem>();
  if (!ads) return;
  const Vec2 screen{static_cast<float>(frame.width), static_cast<float>(frame.height)};
  const float dp = AdOverlaySystem::density(screen);
  ui_.begin(frame.width, frame.height);

  for (const AdOverlaySystem::Banner& b : ads->banners()) {
    ui_.quad(b.rect, {0.1f, 0.1f, 0.12f, 1});
    // The dark quad beneath stays visible around the card as a border 1.5 * dp wide.
    const UiRect card = inset(b.rect, 1.5f * dp);
    ui_.quad(card, kCard);
    // A 300 by 250 banner is tall (250 > 150) and gets two lines of larger text; a 320 by 50 one
    // is not (50 < 160) and gets a single line.
    const bool tall = b.rect.size().y > b.rect.size().x * 0.5f;
    const float text = tall ? 16 * dp : 12 * dp;
    // A small "Test Ad" badge in the corner, as real test ads carry.
    const UiRect badge{{card.min.x, card.max.y - 14 * dp}, {card.min.x + 46 * dp, card.max.y}};
    ui_.quad(badge, kBadge);
    ui_.text("Test Ad", 9 * dp, badge, TextAnchor::MiddleCenter, kInk);
    // The text keeps clear of the badge: a tall banner gives up the 14 * dp strip at its top, a
    // wide one 50 * dp at its left, the badge's 46 and a gap of 4.
    UiRect body = card;
    if (tall) body.max.y -= 14 * dp;
    else body.min.x += 50 * dp;
    ui_.text(tall ? "Test advertisement\n" + b.ad.unit_id : "Test advertisement  " + b.ad.unit_id, text, body,
             TextAnchor::MiddleCenter, kInk);
  }

  if (const auto& fs = ads->full_screen()) {
    // The whole screen: the game behind it is covered and takes no input.
    ui_.quad({{0, 0}, screen}, {0.04f, 0.05f, 0.08f, 0.97f});
    // The card takes a share of the screen up to a limit: with dp at 1, a width of 600 gives 420,
    // while 1000 would give 700 and is held at 560.
    const float w = std::min(screen.x * 0.7f, 560 * dp), h = std::min(screen.y * 0.72f, 260 * dp);
    const Vec2 c = screen * 0.5f;
    const UiRect card{c - Vec2{w, h} * 0.5f, c + Vec2{w, h} * 0.5f};
    ui_.rounded(card, 14 * dp, kCard);
    const UiRect badge{{card.min.x + 14 * dp, card.max.y - 34 * dp}, {card.min.x + 100 * dp, card.max.y - 12 * dp}};
    ui_.rounded(badge, 5 * dp, kBadge);
    ui_.text("TEST AD", 11 * dp, badge, TextAnchor::MiddleCenter, kInk);
    const std::string& kind = fs->ad.kind;
    const std::string title = kind == "rewarded" ? "Rewarded test advertisement"
                              : kind == "app_open" ? "App-open test advertisement"
                                                   : "Test advertisement";
    UiRect title_box{{card.min.x, c.y + 10 * dp}, {card.max.x, card.max.y - 40 * dp}};
    ui_.text(title, 24 * dp, title_box, TextAnchor::MiddleCenter, kInk);
    UiRect unit_box{{card.min.x, c.y - 30 * dp}, {card.max.x, c.y + 6 * dp}};
    ui_.text(fs->ad.unit_id, 14 * dp, unit_box, TextAnchor::MiddleCenter, {0.35f, 0.37f, 0.42f, 1});
    std::string hint;
    // Rounding up keeps the count honest: 4.2 seconds left reads 5, and 0 is never shown because
    // this branch needs a value above zero.
    if (kind == "rewarded")
      hint = fs->closable_in > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(fs->closable_in))) + " s"
                                 : "Reward earned: close the ad to collect it";
    else
      hint = "No real ad is shown: this build simulates the ads SDK";
    UiRect hint_box{{card.min.x + 16 * dp, card.min.y + 10 * dp}, {card.max.x - 16 * dp, card.min.y + 56 * dp}};
    ui_.text(hint, 13 * dp, hint_box, TextAnchor::MiddleCenter, kAccent);
    // The close control: a round button with a cross, once the ad may be closed.
    const UiRect& x = fs->close;
    // This is the same limit the reward hint uses, so the cross and the "Reward earned" text
    // appear in the same frame.
    if (fs->closable_in <= 0) {
      ui_.rounded(x, x.size().x * 0.5f, {0.95f, 0.95f, 0.95f, 0.95f});
      ui_.text("X", x.size().y * 0.55f, x, TextAnchor::MiddleCenter, kInk);
    } else {
      // Until then a faint disc in the same place shows the seconds left instead of the cross.
      ui_.rounded(x, x.size().x * 0.5f, {1, 1, 1, 0.25f});
      ui_.text(std::to_string(static_cast<int>(std::ceil(fs->closable_in))), x.size().y * 0.5f, x,
               TextAnchor::MiddleCenter, {1, 1, 1, 0.9f});
    }
  }
  if (const auto& form = ads->consent_form()) draw_consent_form(*form, screen, dp);
  ui_.end();
}

// Lays the text out from both ends of the card: badge and title hang from its top, the note and
// the body stand on the choices, and the body gets the height left between. It must run between
// the UI renderer's begin and end.
void AdsOverlayRenderer::draw_consent_form(const AdOverlaySystem::ConsentModal& form, const Vec2& screen, float dp) {
  // The game stays visible, dimmed, behind the dialog: the player sees what asks.
  ui_.quad({{0, 0}, screen}, {0.02f, 0.03f, 0.06f, 0.62f});
  const UiRect& card = form.card;
  // Drawn before the card and 3 * dp lower, so only a strip along the bottom remains visible.
  ui_.rounded({card.min - Vec2{0, 3 * dp}, card.max - Vec2{0, 3 * dp}}, 16 * dp, {0, 0, 0, 0.35f});  // its shadow
  ui_.rounded(card, 16 * dp, kCard);

  const float pad = 20 * dp;
  const UiRect badge{{card.min.x + pad, card.max.y - pad - 18 * dp}, {card.min.x + pad + 78 * dp, card.max.y - pad}};
  ui_.rounded(badge, 5 * dp, kBadge);
  ui_.text("TEST FORM", 10 * dp, badge, TextAnchor::MiddleCenter, kInk);

  const UiRect title{{card.min.x + pad, badge.min.y - 40 * dp}, {card.max.x - pad, badge.min.y - 6 * dp}};
  ui_.text(kConsentTitle, 19 * dp, title, TextAnchor::MiddleLeft, kInk);
  // The note fills 6 to 28 * dp above this edge and the body starts at 30 * dp, so the two cannot
  // overlap.
  const float row_top = form.choices[AdOverlaySystem::kDecline].rect.max.y;
  const UiRect body{{card.min.x + pad, row_top + 30 * dp}, {card.max.x - pad, title.min.y - 4 * dp}};
  ui_.text(kConsentBody, 11.5f * dp, body, TextAnchor::UpperLeft, {0.27f, 0.29f, 0.34f, 1});
  const UiRect note{{card.min.x + pad, row_top + 6 * dp}, {card.max.x - pad, row_top + 28 * dp}};
  ui_.text(kConsentTest, 10 * dp, note, TextAnchor::MiddleLeft, {0.55f, 0.4f, 0.05f, 1});

  for (int i = 0; i < static_cast<int>(form.choices.size()); ++i) {
    const AdOverlaySystem::ConsentModal::Choice& c = form.choices[i];
    const bool pressed = form.pressed == i, focused = form.focused == i;
    if (i == AdOverlaySystem::kClose) {
      // Half the width makes a square rectangle a circle; the focus ring adds the same 3 * dp to
      // rectangle and radius, so it stays concentric.
      const float r = c.rect.size().x * 0.5f;
      if (focused) ui_.rounded(inset(c.rect, -3 * dp), r + 3 * dp, kAccent);
      ui_.rounded(c.rect, r, pressed ? Color{0.78f, 0.8f, 0.85f, 1} : Color{0.89f, 0.9f, 0.93f, 1});
      ui_.text("X", c.rect.size().y * 0.5f, c.rect, TextAnchor::MiddleCenter, kInk);
      continue;
    }
    // Both answers look alike: neither is the "right" one.
    if (focused) ui_.rounded(inset(c.rect, -3 * dp), 11 * dp, kInk);
    const Color fill = pressed ? Color{0.1f, 0.36f, 0.75f, 1} : kAccent;
    ui_.rounded(c.rect, 8 * dp, fill);
    ui_.text(c.label, 14 * dp, c.rect, TextAnchor::MiddleCenter, {1, 1, 1, 1});
  }
}

}  // namespace sky
