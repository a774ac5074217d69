/*
 * Turns one pointer's drag into a deflection within the unit circle and writes it to two input
 * axes. A press claims the stick for one pointer id, follow() recomputes the deflection from the
 * pointer's current position, and release() drops the claim and centres the stick when that
 * pointer lifts or is cancelled, or the component is disabled.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/input/input.h"

namespace sky {

void Joystick::pointer_down(const PointerContext& p) {
  if (pointer_ >= 0) return;  // one thumb steers; a second finger on the stick is ignored
  pointer_ = p.pointer;
  follow(p);
}

void Joystick::pointer_drag(const PointerContext& p) {
  if (p.pointer == pointer_) follow(p);
}

void Joystick::pointer_up(const PointerContext& p, bool) {
  if (p.pointer == pointer_) release();
}

void Joystick::pointer_cancel(int pointer) {
  if (pointer == pointer_) release();
}

void Joystick::OnDisable() {
  // An idle, centred stick skips the release, so disabling it leaves the axes unwritten.
  if (pointer_ >= 0 || value_ != Vec2{0, 0}) release();
}

void Joystick::follow(const PointerContext& p) {
  // The floor keeps a zero or negative range from dividing by zero or flipping the stick. A 200
  // pixel wide stick with range 0.5 reads 1 at 50 pixels right of centre.
  const Vec2 half = p.rect.size() * 0.5f * std::max(handleRange, 0.01f);
  Vec2 v{half.x > 0 ? (p.position.x - p.rect.center().x) / half.x : 0,
         half.y > 0 ? (p.position.y - p.rect.center().y) / half.y : 0};
  // Round stick: the deflection is limited to the unit circle, not the square.
  const float len = glm::length(v);
  if (len > 1) v /= len;
  // A cut, not a rescale: with a dead zone of 0.2, 0.19 reads 0 but 0.21 stays 0.21.
  if (len < deadZone) v = {0, 0};
  value_ = v;
  write_axes();
  // `half` is in screen pixels and the knob's offset in reference pixels, hence the division: 50
  // at scale 2 moves it 25.
  if (RectTransform* knob = handle.get()) knob->set_anchoredPosition(v * (half / std::max(p.scale, 1e-6f)));
}

void Joystick::release() {
  pointer_ = -1;
  value_ = {0, 0};
  write_axes();
  if (RectTransform* knob = handle.get()) knob->set_anchoredPosition({0, 0});
}

void Joystick::write_axes() {
  input().set_axis(horizontalAxis, value_.x);
  input().set_axis(verticalAxis, value_.y);
}

void register_joystick_type() {
  register_component<Joystick>("Joystick")
      .field("horizontalAxis", &Joystick::horizontalAxis, "virtual axis written with the stick's left-right deflection, -1..1")
      .field("verticalAxis", &Joystick::verticalAxis, "virtual axis written with the stick's up-down deflection, -1..1")
      .field("handleRange", &Joystick::handleRange, "How far the thumb travels for a full deflection, as a fraction of the half size")
      .field("deadZone", &Joystick::deadZone, "Deflections below this (0..1) read as 0, so a resting thumb does not creep")
      .field("handle", &Joystick::handle, "The knob drawn under the thumb; moved with the drag (optional)");
}

}  // namespace sky
