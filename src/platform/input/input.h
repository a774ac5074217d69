#pragma once
// Virtual buttons and axes by name. Devices (keyboard, touch, gamepad) and
// the scripted source write into it; the game reads it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

/// What a pointer did: went down, moved (held), went up.
enum class PointerPhase { Down, Move, Up };

/// A mouse or finger event as a device reports it. Positions are screen
/// pixels with the origin at the bottom left and y up (the widgets' frame).
struct PointerEvent {
  int pointer = 0;  ///< the mouse is pointer 0; fingers have their own ids
  PointerPhase phase = PointerPhase::Down;
  float x = 0, y = 0;
};

/// A pointer that is down, as the frame sees it.
struct Pointer {
  int id = 0;
  float x = 0, y = 0;    ///< where it is now
  float dx = 0, dy = 0;  ///< how far it moved this frame
  bool down = false;     ///< went down this frame
  bool up = false;       ///< went up this frame (it is gone next frame)
  /// A widget holds it: the world (camera look, aiming) must not read it.
  bool taken = false;
};

class Input {
public:
  /// Start of a frame: clears last frame's down/up flags, ends scripted
  /// presses and holds that are over. `real_time` in seconds.
  void begin_frame(double real_time);

  bool get_button(std::string_view name) const;       ///< held
  bool get_button_down(std::string_view name) const;  ///< went down this frame
  bool get_button_up(std::string_view name) const;    ///< went up this frame
  float get_axis(std::string_view name) const;        ///< 0 when never set

  /// A device or script sets a button's held state; edges are derived.
  void set_button(std::string_view name, bool held);
  /// Down this frame, up the next.
  void press(std::string_view name);
  /// Hides this frame's press of a button from everyone who reads later in the frame
  /// (the back key an ad or a screen took).
  void consume(std::string_view name);
  /// Held from now for `seconds` of real time.
  void hold(std::string_view name, double seconds);
  void set_axis(std::string_view name, float value);

  /// For the rest of this frame every button reads as released and every axis
  /// as 0 (a modal dialog or a full-screen ad over the game). The devices'
  /// state is kept: a key still held reads again once the overlay is gone.
  void mute_for_this_frame() { muted_ = true; }
  bool muted() const { return muted_; }

  /// Forgets every button and axis (a fresh device state).
  void reset();

  // ---- pointers (mouse and touches)
  /// A device reports a pointer event; it is applied at the next frame's
  /// input step (or by the pointer router later in this frame's input step).
  void queue_pointer(const PointerEvent& e) { queued_pointers_.push_back(e); }
  /// Applies the queued events to the pointers and appends them to this frame's list.
  void apply_queued_pointers();
  /// This frame's pointer events, in order (the widget router reads them).
  const std::vector<PointerEvent>& pointer_events() const { return frame_pointer_events_; }
  /// Every pointer down this frame (also those that went up this frame).
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* pointer(int id) const;
  /// Marks a pointer as held by a widget; it stays taken until it goes up.
  void take_pointer(int id);
  /// How far the pointers no widget holds moved this frame, summed (camera look).
  void free_pointer_drag(float& dx, float& dy) const;

  /// The mouse rests over the window at (x, y) with no button held, so widgets
  /// under it show as hovered. Fingers never hover: only the mouse device sets it.
  void set_mouse_hover(float x, float y);
  /// The mouse went down, left the window or the window lost focus.
  void clear_mouse_hover() { hovering_ = false; }
  /// Where the mouse hovers; false when it does not.
  bool mouse_hover(float& x, float& y) const;

private:
  struct Button {
    bool held = false;
    bool down = false;
    bool up = false;
    bool release_next_frame = false;
    double release_at = -1;  // real time of a scripted hold's end
  };
  Button* find(std::string_view name);
  const Button* find(std::string_view name) const;
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, float, std::less<>> axes_;
  double now_ = 0;
  bool muted_ = false;
  std::vector<PointerEvent> queued_pointers_;
  std::vector<PointerEvent> frame_pointer_events_;
  std::vector<Pointer> pointers_;
  bool hovering_ = false;
  float hover_x_ = 0, hover_y_ = 0;
};

}  // namespace sky
