#pragma once
// Virtual buttons and axes by name. Devices (keyboard, touch, gamepad) and
// the scripted source write into it; the game reads it.
#include <map>
#include <string>
#include <string_view>

namespace sky {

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
  /// Held from now for `seconds` of real time.
  void hold(std::string_view name, double seconds);
  void set_axis(std::string_view name, float value);

  /// Forgets every button and axis (a fresh device state).
  void reset();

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
};

}  // namespace sky
