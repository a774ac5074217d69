/*
 * Works out a widget's rectangle from its parent's, with the offset stored in the transform's
 * local position. rect_in() feeds the component's values to layout_rect(), which does the
 * arithmetic in the parent's units, while canvas_scale() gives the factor from reference to screen
 * pixels.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine/reflection.h"
#include "platform/engine/transform.h"

namespace sky {

Vec2 RectTransform::anchoredPosition() const {
  const Vec3& p = transform().local_position();
  return {p.x, p.y};
}

void RectTransform::set_anchoredPosition(Vec2 p) {
  // z is carried over, so sliding a widget leaves its depth alone.
  const Vec3& old = transform().local_position();
  transform().set_local_position({p.x, p.y, old.z});
}

UiRect RectTransform::rect_in(const UiRect& parent) const {
  return layout_rect(parent, anchorMin, anchorMax, pivot, anchoredPosition(), sizeDelta);
}

UiRect layout_rect(const UiRect& parent, const Vec2& anchor_min, const Vec2& anchor_max, const Vec2& pivot,
                   const Vec2& anchored_position, const Vec2& size_delta) {
  const Vec2 span_min = parent.at(anchor_min);
  const Vec2 span_max = parent.at(anchor_max);
  // With a parent spanning 0 to 800, anchors at 0 and 1 and a delta of -20, the size is 780; a
  // centred pivot and no offset then give 10 to 790.
  const Vec2 size = (span_max - span_min) + size_delta;
  // The offset is measured from the point of the anchors' span that lies under the pivot.
  const Vec2 reference = span_min + pivot * (span_max - span_min);
  UiRect r;
  r.min = reference + anchored_position - pivot * size;
  r.max = r.min + size;
  return r;
}

float canvas_scale(const Vec2& screen_size, const Vec2& reference_resolution) {
  // Without a usable height, 1 avoids a division by zero and a zero or negative scale.
  if (reference_resolution.y <= 0 || screen_size.y <= 0) return 1;
  return screen_size.y / reference_resolution.y;
}

void register_rect_transform_type() {
  // anchoredPosition goes through its accessors because the component has no field for it.
  register_component<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin, "lower-left anchor [x, y], 0..1 of the parent's rectangle")
      .field("anchorMax", &RectTransform::anchorMax, "upper-right anchor [x, y], 0..1 of the parent's rectangle")
      .field("pivot", &RectTransform::pivot, "the point [x, y] (0..1 of its own rectangle) placed at anchoredPosition")
      .property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition, "reference pixels [x, y] from the anchors to the pivot")
      .field("sizeDelta", &RectTransform::sizeDelta, "Reference pixels added to the anchors' span (the size when both anchors meet)");
}

}  // namespace sky
