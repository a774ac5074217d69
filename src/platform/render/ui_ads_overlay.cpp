/*
 * Paints simulated ads with quads, rounded boxes and text, reading everything it shows from
 * AdOverlaySystem and keeping no ad state of its own. The constructor registers draw as an overlay
 * callback and the destructor removes it, so world, renderer and UI renderer must all outlive this
 * object. Each draw opens one UI batch, paints the banners, then the full-screen ad on top, and
 * closes the batch. Rectangles have y growing upwards, so a card's top edge is max.y.
 */
#include "platform/render/ui_ads_overlay.h"

#include <cmath>
#include <string>

#include "platform/ads/ad_overlay_system.h"

namespace sky {
namespace {

const Color kCard{0.96f, 0.96f, 0.97f, 1};
const Color kInk{0.13f, 0.14f, 0.18f, 1};
const Color kBadge{0.98f, 0.76f, 0.1f, 1};
const Color kAccent{0.16f, 0.5f, 0.95f, 1};

// Moves all four edges inwards: a box 10 wide inset by 1.5 comes out 7 wide. A box narrower than
// twice the inset would turn inside out.
UiRect inset(const UiRect& r, float by) { return {r.min + by, r.max - by}; }

}  // namespace

AdsOverlayRenderer::AdsOverlayRenderer(World& world, Renderer& renderer, UiRenderer& ui)
    : world_(world), renderer_(renderer), ui_(ui) {
  overlay_id_ = renderer_.add_overlay(kOverlayOrder, [this](const OverlayFrame& f) { draw(f); });
}

AdsOverlayRenderer::~AdsOverlayRenderer() { renderer_.remove_overlay(overlay_id_); }

void AdsOverlayRenderer::draw(const OverlayFrame& frame) {
  AdOverlaySystem* ads = world_.find_system<AdOverlaySystem>();
  // Leaves before begin, so that begin and end stay paired.
  if (!ads) return;
  const Vec2 screen{static_cast<float>(frame.width), static_cast<float>(frame.height)};
  const float dp = AdOverlaySystem::density(screen);
  ui_.begin(frame.width, frame.height);

  for (const AdOverlaySystem::Banner& b : ads->banners()) {
    ui_.quad(b.rect, {0.1f, 0.1f, 0.12f, 1});
    const UiRect card = inset(b.rect, 1.5f * dp);
    ui_.quad(card, kCard);
    // A 300 by 250 banner is tall (250 > 150) and a 320 by 50 one is not (50 < 160).
    const bool tall = b.rect.size().y > b.rect.size().x * 0.5f;
    const float text = tall ? 16 * dp : 12 * dp;
    // A small "Test Ad" badge in the corner, as real test ads carry.
    const UiRect badge{{card.min.x, card.max.y - 14 * dp}, {card.min.x + 46 * dp, card.max.y}};
    ui_.quad(badge, kBadge);
    ui_.text("Test Ad", 9 * dp, badge, TextAnchor::MiddleCenter, kInk);
    UiRect body = card;
    // Keeps the text clear of the badge: a tall banner gives up the strip along its top, a wide
    // one the badge's 46 dp plus a 4 dp gap on the left.
    if (tall) body.max.y -= 14 * dp;
    else body.min.x += 50 * dp;
    ui_.text(tall ? "Test advertisement\n" + b.ad.unit_id : "Test advertisement  " + b.ad.unit_id, text, body,
             TextAnchor::MiddleCenter, kInk);
  }

  if (const auto& fs = ads->full_screen()) {
    // The whole screen: the game behind it is covered and takes no input.
    ui_.quad({{0, 0}, screen}, {0.04f, 0.05f, 0.08f, 0.97f});
    // On a 1280 by 720 screen with dp 1 the fixed limits win: 560 by 260, not 896 by 518.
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
    // Seconds are rounded up, so 0.3 s left still reads 1 and the countdown does not show 0 while
    // the ad is locked.
    std::string hint;
    if (kind == "rewarded")
      hint = fs->closable_in > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(fs->closable_in))) + " s"
                                 : "Reward earned: close the ad to collect it";
    else
      hint = "No real ad is shown: this build simulates the ads SDK";
    UiRect hint_box{{card.min.x + 16 * dp, card.min.y + 10 * dp}, {card.max.x - 16 * dp, card.min.y + 56 * dp}};
    ui_.text(hint, 13 * dp, hint_box, TextAnchor::MiddleCenter, kAccent);
    // The close control: a round button with a cross, once the ad may be closed.
    const UiRect& x = fs->close;
    // The same limit as in the reward hint, so the cross and the earned message appear in the same
    // frame.
    if (fs->closable_in <= 0) {
      ui_.rounded(x, x.size().x * 0.5f, {0.95f, 0.95f, 0.95f, 0.95f});
      ui_.text("X", x.size().y * 0.55f, x, TextAnchor::MiddleCenter, kInk);
    } else {
      ui_.rounded(x, x.size().x * 0.5f, {1, 1, 1, 0.25f});
      ui_.text(std::to_string(static_cast<int>(std::ceil(fs->closable_in))), x.size().y * 0.5f, x,
               TextAnchor::MiddleCenter, {1, 1, 1, 0.9f});
    }
  }
  ui_.end();
}

}  // namespace sky
