/*
 * Turns laid-out widgets into coloured, textured triangles and hands them to the painter in
 * batches. A pass runs begin, then the drawing calls, then end; the world pass and the screen pass
 * share one vertex list and one batch list, so a pass must end before the next one begins. Widgets
 * go through draw_node, which picks colours and shapes, down to tri and vertex, which append to
 * the open batch. Paint order is append order, so what is drawn later lies on top.
 */
#include "platform/overlay/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/joystick.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/widget_parts.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

const Color kHighlightRim{1, 1, 1, 0.85f};

}  // namespace

UiRenderer::UiRenderer(World& world, Renderer& renderer) : world_(world), renderer_(renderer) {}

// The overlay callbacks hold this object's pointer, so they are taken out of the renderer here,
// which must therefore outlive this object. An id of 0 means init never got as far as registering
// that pass.
UiRenderer::~UiRenderer() {
  if (overlay_id_) renderer_.remove_overlay(overlay_id_);
  if (scene_overlay_id_) renderer_.remove_overlay(scene_overlay_id_);
}

bool UiRenderer::init(std::string* error) {
  // A damaged font costs the text, not the screens: buttons and bars still draw.
  std::string font_error;
  if (!font_.load(world_.content_dir() / "fonts" / "DejaVuSans-Bold.ttf", "fonts/DejaVuSans-Bold.ttf", &font_error))
    debug_log("screens: " + font_error + "; text is not drawn");
  // Checked before the passes are registered, so a failed init leaves no callback behind.
  if (!painter_.init(error)) return false;
  // Bars over characters go into the 3D pass, depth-tested, so a wall in front hides them;
  // screens draw after it, on top of everything.
  scene_overlay_id_ = renderer_.add_scene_overlay(kOverlayOrder, [this](const OverlayFrame& frame) {
    begin(frame.width, frame.height);
    draw_world(frame);
    world_draw_calls_ = end();
  });
  overlay_id_ = renderer_.add_overlay(kOverlayOrder, [this](const OverlayFrame& frame) { draw_screens(frame.width, frame.height); });
  return true;
}

void UiRenderer::batch_screens(int width, int height) {
  UiSystem& ui = world_.system<UiSystem>();
  // The layout below depends on this size, so it has to be set first.
  ui.set_screen_size({static_cast<float>(width), static_cast<float>(height)});
  begin(width, height);
  for (const UiNode& n : ui.layout()) draw_node(n);
  screen_vertices_ = static_cast<int>(verts_.size());
}

void UiRenderer::draw_screens(int width, int height) {
  batch_screens(width, height);
  screen_draw_calls_ = end();
}

// ---------------------------------------------------------------- batching

void UiRenderer::begin(int width, int height) {
  // Leaves depth_ alone: draw_world sets it per canvas and puts it back to 0 for the flat passes.
  width_ = width;
  height_ = height;
  verts_.clear();
  batches_.clear();
  shape_ = {0, 0, 0};
  upload_pages();
}

// Opens a new batch only when the texture changes, starting at the current end of the vertex list.
// A panel, its label on page 0, a sprite and another panel make three batches: the first two share
// one, and the last cannot rejoin it without breaking paint order.
void UiRenderer::use(unsigned texture) {
  if (batches_.empty() || batches_.back().texture != texture)
    batches_.push_back({texture, static_cast<int>(verts_.size()), 0});
}

// Needs an open batch, so use() must have run since begin. The offset from shape_centre_ and the
// half size and radius in shape_ travel with the vertex, so shapes of different sizes can share a
// batch.
void UiRenderer::vertex(float x, float y, float u, float v, const Color& c, float coverage) {
  verts_.push_back({x, y, u, v, c.r, c.g, c.b, c.a, coverage, x - shape_centre_.x, y - shape_centre_.y, shape_.x,
                    shape_.y, shape_.z, depth_});
  batches_.back().count++;
}

void UiRenderer::tri(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& ua, const Vec2& ub, const Vec2& uc,
                     const Color& col, float coverage) {
  vertex(a.x, a.y, ua.x, ua.y, col, coverage);
  vertex(b.x, b.y, ub.x, ub.y, col, coverage);
  vertex(c.x, c.y, uc.x, uc.y, col, coverage);
}

void UiRenderer::textured(const UiRect& r, unsigned texture, const Color& c, Vec2 uv_min, Vec2 uv_max) {
  if (c.a <= 0) return;
  use(texture);
  const Vec2 a = r.min, b{r.max.x, r.min.y}, d{r.min.x, r.max.y}, e = r.max;
  const Vec2 ua = uv_min, ub{uv_max.x, uv_min.y}, ud{uv_min.x, uv_max.y}, ue = uv_max;
  // The last argument tells the painter how to treat the texture: 0 for sprites, 1 for glyph
  // coverage, 2 for solid shapes.
  tri(a, b, e, ua, ub, ue, c, 0);
  tri(a, e, d, ua, ue, ud, c, 0);
}

void UiRenderer::quad(const UiRect& r, const Color& c) {
  if (c.a <= 0 || page_textures_.empty()) return;
  use(page_textures_[0]);
  // All corners take the same solid texel, so the atlas adds no pattern to the colour.
  const Vec2 w = font_.white_uv();
  const Vec2 a = r.min, b{r.max.x, r.min.y}, d{r.min.x, r.max.y}, e = r.max;
  tri(a, b, e, w, w, w, c, 2);
  tri(a, e, d, w, w, w, c, 2);
}

void UiRenderer::rounded(const UiRect& r, float radius, const Color& c) {
  const Vec2 half = r.size() * 0.5f;
  shape_centre_ = r.center();
  // The radius is capped at half the shorter side: 50 asked for on a 100 x 40 rectangle becomes
  // 20.
  shape_ = {half.x, half.y, std::min({radius, half.x, half.y})};
  quad(r, c);
  // Cleared at once, or the glyphs and sprites that follow would carry this shape too.
  shape_ = {0, 0, 0};
}

void UiRenderer::text(const std::string& s, float pixels, const UiRect& box, TextAnchor alignment, const Color& c) {
  if (s.empty() || c.a <= 0) return;
  glyphs_.clear();
  font_.layout(s, pixels, box, alignment, glyphs_);
  // Layout may have baked new glyphs or opened a new page, so the textures are brought up to date
  // before q.page indexes them.
  upload_pages();
  for (const GlyphQuad& q : glyphs_) {
    use(page_textures_[q.page]);
    const Vec2 a = q.rect.min, b{q.rect.max.x, q.rect.min.y}, d{q.rect.min.x, q.rect.max.y}, e = q.rect.max;
    const Vec2 ua = q.uv_min, ub{q.uv_max.x, q.uv_min.y}, ud{q.uv_min.x, q.uv_max.y}, ue = q.uv_max;
    tri(a, b, e, ua, ub, ue, c, 1);
    tri(a, e, d, ua, ue, ud, c, 1);
  }
}

void UiRenderer::upload_pages() {
  // A reference, so the loop also sees a page that the next call creates.
  const auto& pages = font_.pages();
  font_.ensure_first_page();  // page 0 holds the solid rows shapes are drawn with
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i < page_textures_.size() && !pages[i]->dirty) continue;
    const unsigned id = painter_.upload_coverage(i, pages[i]->pixels.data(), UiFont::kPageSize);
    // Pages are appended in order, which keeps page_textures_[i] the texture of font page i, as
    // text() relies on.
    if (i >= page_textures_.size()) page_textures_.push_back(id);
    font_.mark_uploaded(static_cast<int>(i));
  }
}

int UiRenderer::end() { return painter_.draw(verts_, batches_, width_, height_); }

// ---------------------------------------------------------------- widgets

float UiRenderer::corner_radius(const UiNode& n, const WidgetParts& parts, const Image& image) const {
  // A plain (sprite-less) button gets soft corners: the game's buttons are tiles, not boxes;
  // the on-screen stick, its knob and the action buttons are discs under the thumbs.
  if (image.sprite.is_set()) return 0;
  // The knob has no joystick part of its own; it is recognised by its parent's.
  const Transform* up = n.object->transform().parent();
  const bool disc = parts.touch_button || parts.joystick || (up && WidgetParts(up->game_object()).joystick);
  if (!disc && !parts.button) return 0;
  // A 100 x 40 button gets a radius of 8.8, while a 100 x 100 disc gets 50, a full circle.
  return std::min(n.rect.size().x, n.rect.size().y) * (disc ? 0.5f : 0.22f);
}

void UiRenderer::draw_image(const UiNode& n, const WidgetParts& parts, const Image& image, Color tint) {
  const Color c = image.color * tint;
  if (c.a <= 0) return;
  const bool sprite = image.sprite.is_set();
  const unsigned tex = sprite ? renderer_.texture(image.sprite) : 0;
  const UiRect r = n.rect;
  const float radius = corner_radius(n, parts, image);
  const bool round = radius > 0;
  const float f = image.fillAmount();
  // A Simple image ignores its fill amount, and a full one needs no cutting, so both draw the
  // whole rectangle.
  if (image.type == ImageType::Simple || f >= 1) {
    if (sprite) textured(r, tex, c);
    else if (round) rounded(r, radius, c);
    else quad(r, c);
    return;
  }
  if (f <= 0) return;
  if (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical) {
    const int axis = image.fillMethod == FillMethod::Horizontal ? 0 : 1;
    UiRect part = r;
    Vec2 uv0{0, 0}, uv1{1, 1};
    // A horizontal bar 200 wide at f = 0.25 from origin 0 covers its left 50 pixels and u from 0
    // to 0.25, so a sprite is cropped, not squeezed.
    const float len = r.size()[axis] * f;
    if (image.fillOrigin == 0) {
      part.max[axis] = r.min[axis] + len;
      uv1[axis] = f;
    } else {
      part.min[axis] = r.max[axis] - len;
      uv0[axis] = 1 - f;
    }
    if (sprite) textured(part, tex, c, {uv0.x, uv1.y}, {uv1.x, uv0.y});
    else quad(part, c);
    return;
  }
  // Radial: clockwise from the top, as a clock hand sweeps.
  const Vec2 centre = r.center();
  const Vec2 half = r.size() * 0.5f;
  auto edge = [&](float angle) {
    const Vec2 d{std::sin(angle), std::cos(angle)};
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(tx, ty);
  };
  std::vector<float> angles;
  const float end_angle = f * 6.2831853f;
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) angles.push_back(end_angle * static_cast<float>(i) / steps);
  // The four corner angles join the even steps, otherwise a triangle spanning a corner would cut
  // it off. On a square they are 45, 135, 225 and 315 degrees; at f = 0.5 only the first two lie
  // inside the sweep. One that falls on a step merely adds a triangle without area.
  for (float corner : {std::atan2(half.x, half.y), 3.14159265f - std::atan2(half.x, half.y),
                       3.14159265f + std::atan2(half.x, half.y), 6.2831853f - std::atan2(half.x, half.y)})
    if (corner < end_angle) angles.push_back(corner);
  std::sort(angles.begin(), angles.end());
  const Vec2 w = font_.white_uv();
  auto uv = [&](const Vec2& p) { return sprite ? (p - r.min) / r.size() : w; };
  if (sprite) use(tex);
  else if (!page_textures_.empty()) use(page_textures_[0]);
  else return;
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    const Vec2 a = edge(angles[i]), b = edge(angles[i + 1]);
    // The angles run clockwise, so b comes before a to keep the same winding as the quads.
    tri(centre, b, a, uv(centre), uv(b), uv(a), c, sprite ? 0 : 1);
  }
}

void UiRenderer::draw_node(const UiNode& n) {
  if (!n.has_rect) return;  // a canvas draws its own widgets too (a full-screen backdrop on the canvas object)
  const WidgetParts parts(*n.object);
  Color tint{1, 1, 1, 1};
  const Image* image = parts.image && parts.image->enabled() ? parts.image : nullptr;
  if (const Button* b = parts.button; b && b->enabled()) {
    tint = b->tint();
    // The button under the mouse or the keys' focus wears a light rim, so it reads at a glance
    // whatever its colours are.
    if (image && b->state() == Button::State::Highlighted) {
      const float rim = 3 * n.scale.y;
      const float radius = corner_radius(n, parts, *image);
      // Drawn before the image, so only the border shows around it. The radius grows with the
      // rectangle to keep the rim evenly wide: at scale 1.5 the rim is 4.5, and a radius of 8.8
      // becomes 13.3. Square corners stay square.
      rounded({n.rect.min - rim, n.rect.max + rim}, radius > 0 ? radius + rim : 0, kHighlightRim);
    }
  }
  // A touched action button lights up, so the thumb feels the press.
  if (const TouchButton* t = parts.touch_button; t && t->is_pressed()) tint = {1.5f, 1.5f, 1.5f, 1.25f};
  if (parts.slider) parts.slider->update_visuals();
  if (image) draw_image(n, parts, *image, tint);
  if (const RawImage* raw = parts.raw_image; raw && raw->enabled())
    textured(n.rect, renderer_.texture(raw->texture), raw->color * tint);
  if (const Text* t = parts.text; t && t->enabled())
    text(t->text, static_cast<float>(t->fontSize) * n.scale.y, n.rect, t->alignment, t->color);
}

void UiRenderer::draw_world(const OverlayFrame& frame) {
  const Camera* cam = Camera::main(world_);
  if (!cam) return;
  UiSystem& ui = world_.system<UiSystem>();
  struct Placed {
    Canvas* canvas;
    Vec2 centre;
    float pixels_per_unit;
    float depth;  // of the canvas's place, in normalized device coordinates
  };
  std::vector<Placed> placed;
  for (Canvas* c : world_.find_objects_of_type<Canvas>()) {
    if (c->renderMode != RenderMode::WorldSpace || !c->enabled()) continue;
    const Vec3 at = c->transform().position();
    // Skip what is behind the camera (world_to_pixel mirrors it) by checking the view direction.
    if (glm::dot(at - cam->transform().position(), cam->transform().forward()) <= 0) continue;
    Vec2 p, up;
    if (!renderer_.world_to_pixel(at, frame.width, frame.height, p)) continue;
    // A second point one unit up the camera's own axis gives the scale at this distance: if it
    // lands 80 pixels away and worldPixelSize is 0.01, a canvas unit is 0.8 pixels.
    if (!renderer_.world_to_pixel(at + cam->transform().up(), frame.width, frame.height, up)) continue;
    const Vec4 clip = frame.view_projection * Vec4(at, 1);
    const float depth = clip.z / clip.w;
    if (depth > 1) continue;  // past the far plane, where the scene is not drawn either
    // The pixel's y is flipped because widgets are laid out y up: 100 in a frame 720 high becomes
    // 620.
    placed.push_back({c, {p.x, static_cast<float>(frame.height) - p.y}, glm::length(up - p) * c->worldPixelSize, depth});
  }
  // Far ones first, so a nearer character's bar lies over a farther one's.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
  for (const Placed& w : placed) {
    // The whole canvas stands at its object's depth: flat, facing the camera.
    depth_ = w.depth;
    for (const UiNode& n : ui.lay_out_world_canvas(w.canvas->game_object(), w.centre, w.pixels_per_unit)) draw_node(n);
  }
  // The screen pass shares this field and does not set it, so the last canvas's depth must not
  // remain.
  depth_ = 0;
}

}  // namespace sky
