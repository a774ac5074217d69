#pragma once
// Draws the simulated ads over everything in a window: banners at their
// anchors and sizes, a full-screen ad as a covering card, clearly a test
// advertisement, with its countdown and close control, and above them all the
// consent form as a modal dialog with its choices.
#include "platform/phone/ad_overlay_system.h"
#include "platform/overlay/ui_renderer.h"

namespace sky {

class AdsOverlayRenderer {
public:
  /// Above the widgets.
  static constexpr int kOverlayOrder = 200;
  AdsOverlayRenderer(World& world, Renderer& renderer, UiRenderer& ui);
  ~AdsOverlayRenderer();
  AdsOverlayRenderer(const AdsOverlayRenderer&) = delete;
  AdsOverlayRenderer& operator=(const AdsOverlayRenderer&) = delete;

private:
  void draw(const OverlayFrame& frame);
  void draw_consent_form(const AdOverlaySystem::ConsentModal& form, const Vec2& screen, float dp);
  World& world_;
  Renderer& renderer_;
  UiRenderer& ui_;
  int overlay_id_ = 0;
};

}  // namespace sky
