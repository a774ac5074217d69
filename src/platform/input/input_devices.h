#pragma once
// Keyboard, mouse and gamepad (SDL game controllers) mapped onto the game's
// virtual axes and buttons by a bindings file (content/config/input.json).
// The window runner hands every SDL event here and calls apply() once a frame
// right after input polling.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

union SDL_Event;

namespace sky {

class Input;

/// One virtual axis fed by keys, a gamepad axis and mouse motion, summed.
struct AxisBinding {
  std::string axis;
  std::vector<int> negative_keys;  ///< SDL keycodes
  std::vector<int> positive_keys;
  int stick = -1;                  ///< SDL_GameControllerAxis, -1 none
  bool invert_stick = false;       ///< sticks read y down; the game's forward is up
  float stick_scale = 1;
  int mouse = -1;                  ///< 0 horizontal motion, 1 vertical, -1 none
  float mouse_scale = 0.1f;        ///< axis units per pixel of motion at 60 frames a second
};

/// One virtual button held while any of its keys, mouse buttons or pad buttons is.
struct ButtonBinding {
  std::string button;
  std::vector<int> keys;           ///< SDL keycodes
  std::vector<int> mouse_buttons;  ///< SDL_BUTTON_LEFT, ...; only clicks no widget took
  std::vector<int> pad_buttons;    ///< SDL_GameControllerButton
  std::vector<int> pad_triggers;   ///< SDL_GameControllerAxis of a trigger, pressed past half way
};

struct InputBindings {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;
  int look_button = 3;     ///< SDL mouse button that drags the camera; 0: the mouse always looks
  float dead_zone = 0.2f;  ///< of the sticks, 0..1

  /// Reads the bindings from a parsed document (the file itself is read by
  /// the engine's JSON file reader, like every content file); false with one
  /// line starting with `label`.
  static bool read(const nlohmann::json& doc, const std::string& label, InputBindings& out, std::string* error);
};

class InputDevices {
public:
  InputDevices();
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  void set_bindings(InputBindings bindings) { bindings_ = std::move(bindings); }
  const InputBindings& bindings() const { return bindings_; }

  /// The window's size in event coordinates and in drawable pixels (pointer positions are in pixels).
  void set_window_size(int window_w, int window_h, int pixels_w, int pixels_h);

  /// Takes one SDL event (keys, mouse, controllers, touches, the pointer leaving the
  /// window); others are ignored.
  void handle(const SDL_Event& event, Input& input);

  /// Writes this frame's device state into the virtual axes and buttons. Only what a
  /// device changed is written, so a script's axes and holds are left alone.
  void apply(Input& input, float real_delta);

  /// After the widgets had their turn this frame: mouse clicks no widget took press the world's buttons next frame.
  void end_frame(const Input& input);

  /// Releases everything held (focus lost: no key stays stuck down).
  void release_all(Input& input);

private:
  float stick_value(int axis) const;
  bool pad_button(int button) const;

  InputBindings bindings_;
  std::set<int> keys_;                 // held keycodes
  std::set<int> mouse_held_;           // held mouse buttons the world owns
  std::vector<int> mouse_raw_down_;    // went down since the last frame
  std::vector<int> mouse_pending_;     // went down this frame, waiting to know if a widget took them
  std::set<int> mouse_released_;       // went up before the world owned them
  std::vector<int> mouse_clicks_;      // the world's clicks that came and went: a press next frame
  float mouse_dx_ = 0, mouse_dy_ = 0;  // motion since the last apply
  unsigned mouse_buttons_down_ = 0;    // every mouse button physically held, as SDL_BUTTON() bits (hover needs none)
  std::map<int, void*> pads_;          // instance id -> SDL_GameController*
  std::map<std::string, float> last_axes_;
  std::map<std::string, bool> last_buttons_;
  float scale_x_ = 1, scale_y_ = 1;
  int pixels_h_ = 720;
  int window_w_ = 1280, window_h_ = 720;
};

}  // namespace sky
