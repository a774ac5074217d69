#pragma once
// Draws the screens: every screen canvas laid out by the UiSystem, in its
// order, as batched triangles (a canvas is a few draw calls: the font atlas
// carries a solid texel, so panels, buttons and labels share one batch until
// a sprite texture interrupts it). World canvases (health bars) float over
// their objects inside the 3D pass, hidden by what stands in front of them;
// screen canvases run as an overlay pass of the renderer, on top.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/overlay/ui_font.h"
#include "platform/render/overlay_painter.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace sky {

class UiRenderer {
public:
  /// Order of the widget pass among the renderer's overlays (the ad overlay draws above it).
  static constexpr int kOverlayOrder = 100;

  UiRenderer(World& world, Renderer& renderer);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Loads the font (content/fonts/) and builds the program; false with one message.
  /// Hooks itself into the renderer's overlay passes.
  bool init(std::string* error);

  /// Draw calls of the last frame's widgets: world canvases plus screen canvases.
  int draw_calls() const { return world_draw_calls_ + screen_draw_calls_; }
  /// Those of the world canvases alone (bars over characters).
  int world_draw_calls() const { return world_draw_calls_; }
  /// Vertices the last screen pass sent (six per plain widget, more for text and radial fills).
  int screen_vertices() const { return screen_vertices_; }

  /// The screen pass on its own: lays out every screen canvas for a `width` x `height`
  /// frame, batches and draws it into the bound framebuffer (the overlay pass runs this).
  void draw_screens(int width, int height);
  /// Only its CPU side: layout and batching, nothing drawn (benchmarks; the next `begin` drops the batch).
  void batch_screens(int width, int height);

  // ---- immediate drawing, for other overlay passes (ads, consent form): screen pixels, y up
  void begin(int width, int height);
  void quad(const UiRect& r, const Color& c);
  void textured(const UiRect& r, unsigned texture, const Color& c, Vec2 uv_min = {0, 1}, Vec2 uv_max = {1, 0});
  void text(const std::string& s, float pixels, const UiRect& box, TextAnchor alignment, const Color& c);
  /// A rectangle with rounded corners of `radius` pixels (buttons, panels, badges).
  void rounded(const UiRect& r, float radius, const Color& c);
  /// Draws what was batched since `begin`; returns the number of draw calls.
  int end();

  UiFont& font() { return font_; }

private:
  void draw_world(const OverlayFrame& frame);
  void draw_node(const UiNode& n);
  void draw_image(const UiNode& n, const struct WidgetParts& parts, const class Image& image, Color tint);
  /// Corner radius in pixels of an image's shape: 0 for square ones and sprites.
  float corner_radius(const UiNode& n, const struct WidgetParts& parts, const class Image& image) const;
  void vertex(float x, float y, float u, float v, const Color& c, float coverage);
  void use(unsigned texture);
  void tri(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& ua, const Vec2& ub, const Vec2& uc, const Color& col,
           float coverage);
  void upload_pages();

  World& world_;
  Renderer& renderer_;
  UiFont font_;
  int overlay_id_ = 0;
  int scene_overlay_id_ = 0;
  OverlayPainter painter_;
  std::vector<unsigned> page_textures_;  // the font's atlas pages as the painter holds them
  std::vector<OverlayVertex> verts_;
  std::vector<OverlayBatch> batches_;
  int width_ = 0, height_ = 0;
  int world_draw_calls_ = 0;
  int screen_draw_calls_ = 0;
  int screen_vertices_ = 0;
  float depth_ = 0;
  std::vector<GlyphQuad> glyphs_;
  Vec2 shape_centre_{0, 0};
  Vec3 shape_{0, 0, 0};  // half width, half height, radius of the shape being drawn
};

}  // namespace sky
