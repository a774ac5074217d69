#pragma once
// What a widget that takes pointers (buttons, sliders, the on-screen stick
// and action buttons) is told by the pointer router.
#include "platform/ui/rect_transform.h"

namespace sky {

/// One pointer as a widget sees it: positions in screen pixels, y up.
struct PointerContext {
  int pointer = 0;     ///< mouse 0, fingers by their own ids
  Vec2 position{0, 0};
  UiRect rect;         ///< the widget's rectangle on screen, in pixels
  float scale = 1;     ///< screen pixels per reference pixel of its canvas
};

class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  /// A pointer went down on this widget; it is the widget's until it goes up.
  virtual void pointer_down(const PointerContext&) {}
  /// The pointer moved (anywhere on screen: a drag may leave the widget).
  virtual void pointer_drag(const PointerContext&) {}
  /// The pointer went up; `inside` when it was over the widget then.
  virtual void pointer_up(const PointerContext&, bool /*inside*/) {}
  /// The widget was switched off while it held the pointer: forget it.
  virtual void pointer_cancel(int /*pointer*/) {}
};

}  // namespace sky
