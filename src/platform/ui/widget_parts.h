#pragma once
// The widget components of one object, found in one pass over its components.
// The widget pass asks every object on screen for up to ten kinds each frame;
// a failed dynamic_cast costs string compares of type names (it was half of
// the pass), while the registered types compare as pointers.
#include "platform/engine/game_object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/widgets.h"

namespace sky {

struct WidgetParts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  Image* image = nullptr;
  RawImage* raw_image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  Joystick* joystick = nullptr;
  TouchButton* touch_button = nullptr;

  /// The first component of each kind on `object` (as get_component finds it).
  explicit WidgetParts(const GameObject& object);
};

}  // namespace sky
