#pragma once
// Draws the simulated ads over everything in a window: banners at their
// anchors and sizes, and a full-screen ad as a covering card, clearly a test
// advertisement, with its countdown and close control.
#include "platform/render/ui_renderer.h"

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
  World& world_;
  Renderer& renderer_;
  UiRenderer& ui_;
  int overlay_id_ = 0;
};

}  // namespace sky
