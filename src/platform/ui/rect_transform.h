#pragma once
// Where a widget sits on screen: anchors in its parent's rectangle, a pivot,
// an offset and a size, all in reference pixels of its canvas. The offset is
// the object's local position (x, y), so moving or tweening the transform
// slides the widget.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace sky {

/// An axis-aligned rectangle; y grows upwards (origin at the bottom left, as anchors are).
struct UiRect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  /// Edges included, so a tap on the border of a button still hits it.
  bool contains(const Vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  /// The point at fractions `f` (0..1 per axis) of the rectangle.
  Vec2 at(const Vec2& f) const { return min + f * size(); }
};

class RectTransform : public Component {
public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  /// Reference pixels added to the anchors' span (the size when both anchors meet).
  Vec2 sizeDelta{100, 100};

  /// From the anchors' reference point to the pivot, in reference pixels: the local position's x and y.
  Vec2 anchoredPosition() const;
  void set_anchoredPosition(Vec2 p);

  /// This widget's rectangle inside `parent` (the parent's own rectangle, same units).
  UiRect rect_in(const UiRect& parent) const;
};

/// The rectangle a child takes in `parent` from its layout values.
UiRect layout_rect(const UiRect& parent, const Vec2& anchor_min, const Vec2& anchor_max, const Vec2& pivot,
                   const Vec2& anchored_position, const Vec2& size_delta);

/// Screen pixels per reference pixel: the reference height fills the screen
/// height, so a wider screen gets more room at the sides rather than bigger widgets.
float canvas_scale(const Vec2& screen_size, const Vec2& reference_resolution);

void register_rect_transform_type();

}  // namespace sky
