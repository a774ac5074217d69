/*
 * Keeps named buttons, named axes and a list of live pointers, and turns state changes into down
 * and up edges that last one frame. begin_frame has to come first in a frame, since it wipes the
 * old edges; set_button, press and hold then write new ones for the getters to read. Pointer
 * events wait in a queue until apply_queued_pointers folds them into the pointer list.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace sky {

Input::Button* Input::find(std::string_view name) {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

const Input::Button* Input::find(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

// Pointers that went up are dropped before the queue is applied, so a release arriving now stays
// visible for this whole frame. Button edges are wiped before scripted releases are made, or the
// new up flag would be lost.
void Input::begin_frame(double real_time) {
  now_ = real_time;
  muted_ = false;
  frame_pointer_events_.clear();
  std::erase_if(pointers_, [](const Pointer& p) { return p.up; });
  for (Pointer& p : pointers_) p.dx = p.dy = 0, p.down = false;
  apply_queued_pointers();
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
  const Button* b = muted_ ? nullptr : find(name);
  return b && b->held;
}
bool Input::get_button_down(std::string_view name) const {
  const Button* b = muted_ ? nullptr : find(name);
  return b && b->down;
}
bool Input::get_button_up(std::string_view name) const {
  const Button* b = muted_ ? nullptr : find(name);
  return b && b->up;
}
float Input::get_axis(std::string_view name) const {
  if (muted_) return 0.0f;
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

// Edges add up within a frame: a press and a release between two begin_frame calls leave both down
// and up set, with held false. A write also cancels a pending scripted release.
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
  // Must follow set_button, which clears this flag; find cannot return null here because
  // set_button has made the entry.
  find(name)->release_next_frame = true;
}

void Input::consume(std::string_view name) {
  if (Button* b = find(name)) b->down = false;
}

void Input::hold(std::string_view name, double seconds) {
  set_button(name, true);
  // With now_ at 10 and seconds at 0.5, the first begin_frame at 10.5 or later releases it.
  find(name)->release_at = now_ + seconds;
}

void Input::set_axis(std::string_view name, float value) { axes_[std::string(name)] = value; }

void Input::reset() {
  buttons_.clear();
  axes_.clear();
  queued_pointers_.clear();
  frame_pointer_events_.clear();
  pointers_.clear();
  hovering_ = false;
}

void Input::apply_queued_pointers() {
  for (const PointerEvent& e : queued_pointers_) {
    frame_pointer_events_.push_back(e);
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == e.pointer; });
    if (e.phase == PointerPhase::Down) {
      // A second down for a live pointer (a lost up event) starts it afresh.
      if (it == pointers_.end()) it = pointers_.insert(pointers_.end(), Pointer{});
      *it = Pointer{e.pointer, e.x, e.y, 0, 0, true, false, false};
      continue;
    }
    if (it == pointers_.end() || it->up) continue;  // moves of a pointer not down (hovering mouse)
    // Deltas sum over the frame: moves from x 10 to 14 and back to 11 leave dx at 1.
    it->dx += e.x - it->x;
    it->dy += e.y - it->y;
    it->x = e.x;
    it->y = e.y;
    if (e.phase == PointerPhase::Up) it->up = true;
  }
  queued_pointers_.clear();
}

const Pointer* Input::pointer(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void Input::take_pointer(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) p.taken = true;
}

void Input::free_pointer_drag(float& dx, float& dy) const {
  dx = dy = 0;
  for (const Pointer& p : pointers_)
    if (!p.taken) dx += p.dx, dy += p.dy;
}

void Input::set_mouse_hover(float x, float y) {
  hovering_ = true;
  hover_x_ = x;
  hover_y_ = y;
}

bool Input::mouse_hover(float& x, float& y) const {
  if (!hovering_) return false;
  x = hover_x_;
  y = hover_y_;
  return true;
}

}  // namespace sky
