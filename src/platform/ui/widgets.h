#pragma once
// User interface widgets: the data the game writes and the events it binds.
// Drawing belongs to the window; headless runs keep the same state.
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"

namespace sky {

/// A text label.
class Text : public Behaviour {
public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 24;
};

/// An image; `fillAmount` (0..1) is how much of it shows (progress and health bars).
class Image : public Behaviour {
public:
  float fillAmount() const { return fill_amount_; }
  void set_fillAmount(float v) { fill_amount_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  Color color{1, 1, 1, 1};
  TextureRef sprite;

private:
  float fill_amount_ = 1;
};

/// An image showing a texture as it is.
class RawImage : public Behaviour {
public:
  TextureRef texture;
  Color color{1, 1, 1, 1};
};

/// A clickable button. `onClick` runs when clicked while active and interactable.
class Button : public Behaviour {
public:
  bool interactable = true;
  std::vector<Binding> onClick;
  /// Clicks it; returns false (and runs nothing) when it is inactive or not interactable.
  bool click();
};

/// A slider with `value` in [minValue, maxValue]; `onValueChanged` gets the new value.
class Slider : public Behaviour {
public:
  float minValue = 0;
  float maxValue = 1;
  bool interactable = true;
  std::vector<Binding> onValueChanged;
  float value() const { return value_; }
  /// Sets the value (clamped); fires `onValueChanged` when it changed.
  void set_value(float v);
  void set_value_without_notify(float v);

private:
  float value_ = 0;
};

/// The root of a screen's widgets; a disabled canvas hides them all.
class Canvas : public Behaviour {
public:
  int sortingOrder = 0;
};

void register_ui_types();

}  // namespace sky
