#pragma once
// The on-screen stick under the left thumb: a drag inside its rectangle
// writes two named axes (-1..1); releasing sets them back to 0.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/input/virtual_inputs.h"
#include "platform/ui/pointer_handler.h"

namespace sky {

class Joystick : public Behaviour, public PointerHandler {
public:
  std::string horizontalAxis = virtual_input::kHorizontalJoystick;
  std::string verticalAxis = virtual_input::kVerticalJoystick;
  /// How far the thumb travels for a full deflection, as a fraction of the half size.
  float handleRange = 1;
  /// Deflections below this (0..1) read as 0, so a resting thumb does not creep.
  float deadZone = 0;
  /// The knob drawn under the thumb; moved with the drag (optional).
  Ref<RectTransform> handle;

  float Horizontal() const { return value_.x; }
  float Vertical() const { return value_.y; }

  void pointer_down(const PointerContext& p) override;
  void pointer_drag(const PointerContext& p) override;
  void pointer_up(const PointerContext& p, bool inside) override;
  void pointer_cancel(int pointer) override;
  void OnDisable() override;

private:
  void follow(const PointerContext& p);
  void release();
  void write_axes();
  int pointer_ = -1;
  Vec2 value_{0, 0};
};

void register_joystick_type();

}  // namespace sky
