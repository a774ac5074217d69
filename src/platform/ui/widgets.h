#pragma once
// User interface widgets: the data the game writes and the events it binds.
// Drawing belongs to the window; headless runs keep the same state.
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"
#include "platform/ui/pointer_handler.h"

namespace sky {

/// Where a label's lines sit in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// A text label; `fontSize` in reference pixels.
class Text : public Behaviour {
public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 24;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Labels let pointers through to what lies under them unless asked not to.
  bool raycastTarget = false;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// An image; `fillAmount` (0..1) is how much of it shows (progress and health bars).
class Image : public Behaviour {
public:
  float fillAmount() const { return fill_amount_; }
  void set_fillAmount(float v) { fill_amount_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  Color color{1, 1, 1, 1};
  TextureRef sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Where filling starts: 0 left/bottom/top-of-circle, 1 right/top (horizontal, vertical).
  int fillOrigin = 0;
  /// An image catches pointers (a panel's background keeps taps off the world behind it).
  bool raycastTarget = true;

private:
  float fill_amount_ = 1;
};

/// An image showing a texture as it is.
class RawImage : public Behaviour {
public:
  TextureRef texture;
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
};

/// A clickable button. `onClick` runs when clicked while active and interactable.
/// Its object's `Image` is tinted by the button's state.
class Button : public Behaviour, public PointerHandler {
public:
  bool interactable = true;
  std::vector<Binding> onClick;
  Color normalColor{1, 1, 1, 1};
  // Above 1: a hovered or focused button lights up (the tint multiplies its image's colour).
  Color highlightedColor{1.2f, 1.2f, 1.2f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Clicks it; returns false (and runs nothing) when it is inactive or not interactable.
  bool click();

  enum class State { Normal, Highlighted, Pressed, Disabled };
  /// What the button looks like now (highlighted: focused by keys or hovered).
  State state() const;
  /// The tint of the current state.
  Color tint() const;
  /// The keys' focus is on it (set by the screens' key navigation).
  bool highlighted = false;
  /// The mouse rests on it with no button held (set by the pointer router).
  bool hovered = false;

  void pointer_down(const PointerContext& p) override;
  void pointer_up(const PointerContext& p, bool inside) override;
  void pointer_cancel(int pointer) override;
  void OnDisable() override;

private:
  int pointer_ = -1;  // the pointer pressing it, -1 when none
};

/// A slider with `value` in [minValue, maxValue]; `onValueChanged` gets the new value.
class Slider : public Behaviour, public PointerHandler {
public:
  float minValue = 0;
  float maxValue = 1;
  bool interactable = true;
  std::vector<Binding> onValueChanged;
  /// The fill (stretched from the left to the value) and the knob (at the value); optional children.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  /// The value as a fraction 0..1 of the range.
  float normalized_value() const;
  /// Moves the fill and handle children to the value.
  void update_visuals();

  void pointer_down(const PointerContext& p) override;
  void pointer_drag(const PointerContext& p) override;
  void pointer_up(const PointerContext& p, bool inside) override;
  float value() const { return value_; }
  /// Sets the value (clamped); fires `onValueChanged` when it changed.
  void set_value(float v);
  void set_value_without_notify(float v);

private:
  void drag_to(const PointerContext& p);
  int pointer_ = -1;
  float value_ = 0;
};

/// Marks what the phone's back key (Escape, the gamepad's B) does on a screen:
/// the topmost active one on screen runs `onBack`, or clicks its object's
/// Button when nothing is bound (a panel's close button, the HUD's pause).
class BackKey : public Behaviour {
public:
  std::vector<Binding> onBack;
  void press();
};

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

/// The root of a screen's widgets; a disabled canvas hides them all.
/// Screen canvases are scaled so that the reference height fills the screen.
class Canvas : public Behaviour {
public:
  int sortingOrder = 0;
  Vec2 referenceResolution{1280, 720};
  /// World canvases (health bars over characters) float at their object's
  /// place in the scene: one reference pixel is `worldPixelSize` metres.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  float worldPixelSize = 0.01f;
};

/// Registers Text, Image, RawImage, Button, Slider, Canvas, BackKey and their enums.
void register_widget_types();

}  // namespace sky
