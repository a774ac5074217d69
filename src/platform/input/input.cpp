#include "platform/input/input.h"

namespace sky {

Input::Button* Input::find(std::string_view name) {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

const Input::Button* Input::find(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

void Input::begin_frame(double real_time) {
  now_ = real_time;
  for (auto& [name, b] : buttons_) {
    b.down = b.up = false;
    const bool hold_over = b.release_at >= 0 && real_time >= b.release_at;
    if (b.release_next_frame || hold_over) {
      b.release_next_frame = false;
      b.release_at = -1;
      if (b.held) {
        b.held = false;
        b.up = true;
      }
    }
  }
}

bool Input::get_button(std::string_view name) const {
  const Button* b = find(name);
  return b && b->held;
}
bool Input::get_button_down(std::string_view name) const {
  const Button* b = find(name);
  return b && b->down;
}
bool Input::get_button_up(std::string_view name) const {
  const Button* b = find(name);
  return b && b->up;
}
float Input::get_axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::set_button(std::string_view name, bool held) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  Button& b = it->second;
  if (held && !b.held) b.down = true;
  if (!held && b.held) b.up = true;
  b.held = held;
  b.release_at = -1;
  b.release_next_frame = false;
}

void Input::press(std::string_view name) {
  set_button(name, true);
  find(name)->release_next_frame = true;
}

void Input::hold(std::string_view name, double seconds) {
  set_button(name, true);
  find(name)->release_at = now_ + seconds;
}

void Input::set_axis(std::string_view name, float value) { axes_[std::string(name)] = value; }

void Input::reset() {
  buttons_.clear();
  axes_.clear();
}

}  // namespace sky
