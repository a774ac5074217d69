/*
 * Implements how the widgets react: a button turns a press and release by one pointer into a
 * click, a slider turns a pointer's position into a value, and a back key runs its bindings or
 * falls back on its object's button. Button and Slider each remember in pointer_ the one pointer
 * that holds them, so a second finger is ignored meanwhile. Slider values set from code and by
 * dragging pass through the same clamp and visual update. The registration at the end exposes the
 * types, their enums and their fields by name.
 */
#include "platform/ui/widgets.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_button.h"

namespace sky {

bool Button::click() {
  if (!interactable || !is_active_and_enabled()) return false;
  run_bindings(onClick);
  return true;
}

Button::State Button::state() const {
  // The order of the tests is the priority: a button made non-interactable while held shows as
  // disabled, and a held one shows as pressed even when it has the keys' focus.
  if (!interactable) return State::Disabled;
  if (pointer_ >= 0) return State::Pressed;
  if (highlighted || hovered) return State::Highlighted;
  return State::Normal;
}

Color Button::tint() const {
  switch (state()) {
    case State::Disabled: return disabledColor;
    case State::Pressed: return pressedColor;
    case State::Highlighted: return highlightedColor;
    case State::Normal: break;
  }
  return normalColor;
}

void Button::pointer_down(const PointerContext& p) {
  if (interactable && pointer_ < 0) pointer_ = p.pointer;
}

void Button::pointer_up(const PointerContext& p, bool inside) {
  if (p.pointer != pointer_) return;
  // Cleared before the click, so bindings that look at the button's state find it released.
  pointer_ = -1;
  // Sliding off a button before lifting the finger cancels the press, as on a phone.
  if (inside) click();
}

void Button::pointer_cancel(int pointer) {
  if (pointer == pointer_) pointer_ = -1;
}

void Button::OnDisable() {
  // Forgets the press along with both highlights; otherwise the button could come back looking
  // pressed and refuse new pointers, since pointer_down needs pointer_ below 0.
  pointer_ = -1;
  highlighted = false;
  hovered = false;
}

void Slider::set_value_without_notify(float v) {
  // std::clamp needs its lower bound first. Sorting the two ends lets a slider run backwards: with
  // minValue 10 and maxValue 0, setting 12 stores 10.
  value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  update_visuals();
}

void Slider::set_value(float v) {
  const float before = value_;
  set_value_without_notify(v);
  // Compares after clamping, so pushing a slider that is already at its end further runs no
  // bindings.
  if (value_ == before) return;
  const Json event = value_;
  run_bindings(onValueChanged, &event);
}

float Slider::normalized_value() const {
  // Equal ends would divide by zero. A reversed range works out by itself: from 10 down to 0, the
  // value 7.5 gives -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::update_visuals() {
  // The children are moved through their horizontal anchors, which are fractions of the parent, so
  // no pixel width is needed. At 0.25 the fill spans 0 to 0.25 and both knob anchors sit at 0.25;
  // the vertical anchors are kept.
  const float f = normalized_value();
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin = {0, fill->anchorMin.y};
    fill->anchorMax = {f, fill->anchorMax.y};
  }
  if (RectTransform* knob = handleRect.get()) {
    knob->anchorMin = {f, knob->anchorMin.y};
    knob->anchorMax = {f, knob->anchorMax.y};
  }
}

void Slider::pointer_down(const PointerContext& p) {
  if (!interactable || pointer_ >= 0) return;
  pointer_ = p.pointer;
  // The value jumps to the pressed point at once, without waiting for a first drag.
  drag_to(p);
}

void Slider::pointer_drag(const PointerContext& p) {
  if (p.pointer == pointer_) drag_to(p);
}

// The release position is not used: the value stays where the last press or drag put it.
void Slider::pointer_up(const PointerContext& p, bool) {
  if (p.pointer == pointer_) pointer_ = -1;
}

void Slider::drag_to(const PointerContext& p) {
  const float w = p.rect.size().x;
  // Position and rectangle are both in screen pixels, so the canvas scale cancels out. On a slider
  // from x = 200 to 600, a pointer at 300 gives 0.25, which is 2.5 in a range of 0 to 10. A
  // rectangle without width gives minValue.
  const float f = w > 0 ? std::clamp((p.position.x - p.rect.min.x) / w, 0.0f, 1.0f) : 0;
  set_value(minValue + f * (maxValue - minValue));
}

void BackKey::press() {
  if (!onBack.empty()) {
    run_bindings(onBack);
  } else if (Button* b = get_component<Button>()) {
    // Goes through click, so an inactive or non-interactable button runs nothing; handle_back
    // counts the key as taken all the same.
    b->click();
  }
}

void register_widget_types() {
  register_enum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                             {"UpperCenter", TextAnchor::UpperCenter},
                             {"UpperRight", TextAnchor::UpperRight},
                             {"MiddleLeft", TextAnchor::MiddleLeft},
                             {"MiddleCenter", TextAnchor::MiddleCenter},
                             {"MiddleRight", TextAnchor::MiddleRight},
                             {"LowerLeft", TextAnchor::LowerLeft},
                             {"LowerCenter", TextAnchor::LowerCenter},
                             {"LowerRight", TextAnchor::LowerRight}});
  register_enum<ImageType>({{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
  register_enum<FillMethod>(
      {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}});
  register_enum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}, {"WorldSpace", RenderMode::WorldSpace}});
  register_component<Text>("Text")
      .field("text", &Text::text, "what the label shows")
      .field("color", &Text::color, "colour of the letters (RGBA, 0..1)")
      .field("fontSize", &Text::fontSize, "letter height in reference pixels")
      .field("alignment", &Text::alignment, "where the text sits in its rectangle (UpperLeft .. LowerRight)")
      .field("raycastTarget", &Text::raycastTarget, "Labels let pointers through to what lies under them unless asked not to");
  // fillAmount is a property rather than a field so that values written by name pass through
  // set_fillAmount, which limits them to 0..1.
  register_component<Image>("Image")
      .property("fillAmount", &Image::fillAmount, &Image::set_fillAmount, "the part of a Filled image drawn, 0..1")
      .field("color", &Image::color, "tint (RGBA, 0..1), multiplied with the sprite")
      .field("sprite", &Image::sprite, "the texture drawn (\"texture:...\"); none: a plain rectangle of the colour")
      .field("imageType", &Image::type, "Simple (the whole sprite) or Filled (cut by fillAmount)")  // "type" names the component in scene files
      .field("fillMethod", &Image::fillMethod, "how a Filled image is cut: Horizontal, Vertical or Radial360")
      .field("fillOrigin", &Image::fillOrigin, "Where filling starts: 0 left/bottom/top-of-circle, 1 right/top (horizontal, vertical)")
      .field("raycastTarget", &Image::raycastTarget, "An image catches pointers (a panel's background keeps taps off the world behind it)");
  register_component<RawImage>("RawImage")
      .field("texture", &RawImage::texture, "the texture drawn (\"texture:...\")")
      .field("color", &RawImage::color, "tint (RGBA, 0..1), multiplied with the texture")
      .field("raycastTarget", &RawImage::raycastTarget, "takes pointer input (a tap on it does not reach what is below)");
  register_component<Button>("Button")
      .field("interactable", &Button::interactable, "takes clicks; a disabled button shows disabledColor")
      .field("onClick", &Button::onClick, "bindings run on a click")
      .field("normalColor", &Button::normalColor, "tint of the target graphic at rest")
      .field("highlightedColor", &Button::highlightedColor, "tint under a resting mouse or the keys' focus")
      .field("pressedColor", &Button::pressedColor, "tint while held down")
      .field("disabledColor", &Button::disabledColor, "tint while not interactable");
  register_component<Slider>("Slider")
      .field("minValue", &Slider::minValue, "value at the left end")
      .field("maxValue", &Slider::maxValue, "value at the right end")
      .field("interactable", &Slider::interactable, "takes drags")
      .field("fillRect", &Slider::fillRect, "The fill (stretched from the left to the value) and the knob (at the value); optional children")
      .field("handleRect", &Slider::handleRect, "the handle widget, moved with the value")
      .property("value", &Slider::value, &Slider::set_value_without_notify, "the current value, minValue..maxValue (set without running onValueChanged)")
      .field("onValueChanged", &Slider::onValueChanged, "bindings run with the new value when a drag changes it");
  register_component<Canvas>("Canvas")
      .field("sortingOrder", &Canvas::sortingOrder, "drawing order among canvases: higher on top")
      .field("referenceResolution", &Canvas::referenceResolution, "reference pixels [w, h]; the reference height fills the screen height")
      .field("renderMode", &Canvas::renderMode, "World canvases (health bars over characters) float at their object's place in the scene: one reference pixel is `worldPixelSize` metres")
      .field("worldPixelSize", &Canvas::worldPixelSize, "WorldSpace canvases: metres per reference pixel");
  register_component<BackKey>("BackKey").field("onBack", &BackKey::onBack, "bindings run when the back key reaches this screen (topmost first)");
}

}  // namespace sky
