#include "platform/ui/touch_button.h"

#include "platform/engine/clock.h"
#include "platform/engine/reflection.h"
#include "platform/input/input.h"

namespace sky {

void TouchButton::pointer_down(const PointerContext& p) {
  const bool was_pressed = is_pressed();
  pointers_.insert(p.pointer);
  if (was_pressed) return;
  input().set_button(buttonName, true);
  down_at_ = time().real_time();
}

void TouchButton::pointer_up(const PointerContext& p, bool) { lift(p.pointer); }

void TouchButton::pointer_cancel(int pointer) { lift(pointer); }

void TouchButton::OnDisable() {
  if (!is_pressed()) return;
  pointers_.clear();
  input().set_button(buttonName, false);
}

void TouchButton::lift(int pointer) {
  if (!pointers_.erase(pointer) || is_pressed()) return;
  // A tap that goes down and up within one frame must still be seen as held for that frame.
  if (down_at_ == time().real_time()) input().press(buttonName);
  else input().set_button(buttonName, false);
}

void register_touch_button_type() { register_component<TouchButton>("TouchButton").field("buttonName", &TouchButton::buttonName, "virtual button held while a finger is on it"); }

}  // namespace sky
