#include "platform/ui/widgets.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace sky {

bool Button::click() {
  if (!interactable || !is_active_and_enabled()) return false;
  run_bindings(onClick);
  return true;
}

void Slider::set_value_without_notify(float v) { value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue)); }

void Slider::set_value(float v) {
  const float before = value_;
  set_value_without_notify(v);
  if (value_ == before) return;
  const Json event = value_;
  run_bindings(onValueChanged, &event);
}

void register_ui_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_component<Text>("Text").field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize);
  register_component<Image>("Image")
      .property("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
      .field("color", &Image::color)
      .field("sprite", &Image::sprite);
  register_component<RawImage>("RawImage").field("texture", &RawImage::texture).field("color", &RawImage::color);
  register_component<Button>("Button").field("interactable", &Button::interactable).field("onClick", &Button::onClick);
  register_component<Slider>("Slider")
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("interactable", &Slider::interactable)
      .property("value", &Slider::value, &Slider::set_value_without_notify)
      .field("onValueChanged", &Slider::onValueChanged);
  register_component<Canvas>("Canvas").field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace sky
