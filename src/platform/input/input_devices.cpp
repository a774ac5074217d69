/*
 * Reads key, mouse and gamepad bindings from JSON and feeds SDL events through them into the axes,
 * buttons and pointers of Input. handle gathers events into device state, apply turns that state
 * into axis and button writes, and end_frame settles left clicks once the widgets have had their
 * chance to take the pointer. A frame needs that order, so a left click reaches its bound button
 * at the apply after the one that first saw it. Axis values and held states are written only when
 * they change, which leaves a script's values alone while the devices are idle.
 */
#include "platform/input/input_devices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/input/virtual_inputs.h"

namespace sky {

namespace {

using Json = nlohmann::json;

// Thrown by the parsing helpers below and caught in InputBindings::read, which puts the label and
// the entry's place in front of the message.
struct BindingError {
  std::string message;
};

// A missing key gives an empty list and a single string a list of one, so "keys": "Space" and
// "keys": ["Space"] bind alike.
std::vector<std::string> names_of(const Json& entry, const char* key) {
  std::vector<std::string> out;
  if (!entry.contains(key)) return out;
  const Json& v = entry[key];
  if (v.is_string()) return {v.get<std::string>()};
  if (!v.is_array()) throw BindingError{std::string("\"") + key + "\" must be a name or a list of names"};
  for (const Json& n : v) {
    if (!n.is_string()) throw BindingError{std::string("\"") + key + "\" must hold names"};
    out.push_back(n.get<std::string>());
  }
  return out;
}

// Gives an SDL keycode, the same numbering as the keysym.sym values handle stores in keys_, so
// apply can look one up in the other.
int key_code(const std::string& name) {
  const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  if (k == SDLK_UNKNOWN) throw BindingError{"unknown key \"" + name + "\""};
  return static_cast<int>(k);
}

int mouse_button(const std::string& name) {
  if (name == "left") return SDL_BUTTON_LEFT;
  if (name == "middle") return SDL_BUTTON_MIDDLE;
  if (name == "right") return SDL_BUTTON_RIGHT;
  throw BindingError{"unknown mouse button \"" + name + "\" (left, middle, right)"};
}

int stick_axis(const std::string& name) {
  const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
  if (a == SDL_CONTROLLER_AXIS_INVALID) throw BindingError{"unknown gamepad axis \"" + name + "\""};
  return static_cast<int>(a);
}

float number(const Json& entry, const char* key, float fallback, float lo, float hi) {
  if (!entry.contains(key)) return fallback;
  if (!entry[key].is_number()) throw BindingError{std::string("\"") + key + "\" must be a number"};
  const float v = entry[key].get<float>();
  // The negated range test also refuses NaN, which fails both comparisons.
  if (!(v >= lo && v <= hi))
    throw BindingError{std::string("\"") + key + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi)};
  return v;
}

// Turns a misspelt setting into an error; without this it would be ignored and the default used.
void only_keys(const Json& entry, std::initializer_list<const char*> allowed) {
  for (auto& item : entry.items()) {
    const std::string& k = item.key();  // a plain reference: clang 14 lambdas cannot capture bindings
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
      throw BindingError{"unknown key \"" + k + "\""};
  }
}

// A name that nothing reads is a typo in the file: one line per such name; its
// binding is kept (it does no harm) and every other binding works.
void warn_unknown_names(const InputBindings& b, const std::string& label) {
  // Shared by both loops, so a name unknown both as an axis and as a button is logged once, as an
  // axis.
  std::set<std::string> said;
  for (const AxisBinding& a : b.axes)
    if (!virtual_input::is_axis(a.axis) && said.insert(a.axis).second)
      debug_log(label + ": \"" + a.axis + "\" is not a virtual axis of the game; nothing reads it");
  for (const ButtonBinding& bb : b.buttons)
    if (!virtual_input::is_button(bb.button) && said.insert(bb.button).second)
      debug_log(label + ": \"" + bb.button + "\" is not a virtual button of the game; nothing reads it");
}

}  // namespace

// Builds into a local object and moves it to out only at the end, so a failed read leaves the
// caller's bindings as they were. The first bad entry rejects the whole document. The variable
// where tracks the entry being parsed, giving errors such as: label: axes[1] (Horizontal): unknown
// key "Foo".
bool InputBindings::read(const Json& doc, const std::string& label, InputBindings& out, std::string* error) {
  if (!doc.is_object()) {
    if (error) *error = label + ": not a JSON object";
    return false;
  }
  InputBindings b;
  std::string where;
  try {
    only_keys(doc, {"deadZone", "lookButton", "axes", "buttons"});
    b.dead_zone = number(doc, "deadZone", 0.2f, 0, 0.95f);
    if (doc.contains("lookButton")) {
      if (!doc["lookButton"].is_string()) throw BindingError{"\"lookButton\" must be a mouse button name or \"none\""};
      const std::string n = doc["lookButton"].get<std::string>();
      // Zero means no look button: handle then counts mouse motion whether or not a button is
      // held.
      b.look_button = n == "none" ? 0 : mouse_button(n);
    }
    // A list left out counts as empty; a value of another type is refused below.
    const Json axes = doc.value("axes", Json::array());
    const Json buttons = doc.value("buttons", Json::array());
    if (!axes.is_array() || !buttons.is_array()) throw BindingError{"\"axes\" and \"buttons\" must be lists"};
    for (size_t i = 0; i < axes.size(); ++i) {
      const Json& a = axes[i];
      where = "axes[" + std::to_string(i) + "]";
      if (!a.is_object() || !a.contains("axis") || !a["axis"].is_string()) throw BindingError{"needs \"axis\": name"};
      only_keys(a, {"axis", "negative", "positive", "stick", "invertStick", "stickScale", "mouse", "mouseScale"});
      AxisBinding ab;
      ab.axis = a["axis"].get<std::string>();
      where += " (" + ab.axis + ")";
      for (auto& n : names_of(a, "negative")) ab.negative_keys.push_back(key_code(n));
      for (auto& n : names_of(a, "positive")) ab.positive_keys.push_back(key_code(n));
      if (a.contains("stick")) {
        if (!a["stick"].is_string()) throw BindingError{"\"stick\" must be a gamepad axis name"};
        ab.stick = stick_axis(a["stick"].get<std::string>());
      }
      if (a.contains("invertStick")) {
        if (!a["invertStick"].is_boolean()) throw BindingError{"\"invertStick\" must be true or false"};
        ab.invert_stick = a["invertStick"].get<bool>();
      }
      ab.stick_scale = number(a, "stickScale", 1, -100, 100);
      if (a.contains("mouse")) {
        const std::string m = a["mouse"].is_string() ? a["mouse"].get<std::string>() : "";
        if (m != "x" && m != "y") throw BindingError{"\"mouse\" must be \"x\" or \"y\""};
        // apply picks the horizontal motion for 0 and the vertical for 1, and skips the mouse when
        // this is negative.
        ab.mouse = m == "x" ? 0 : 1;
      }
      ab.mouse_scale = number(a, "mouseScale", 0.1f, -100, 100);
      b.axes.push_back(std::move(ab));
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Json& e = buttons[i];
      where = "buttons[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("button") || !e["button"].is_string()) throw BindingError{"needs \"button\": name"};
      only_keys(e, {"button", "keys", "mouse", "pad"});
      ButtonBinding bb;
      bb.button = e["button"].get<std::string>();
      where += " (" + bb.button + ")";
      for (auto& n : names_of(e, "keys")) bb.keys.push_back(key_code(n));
      for (auto& n : names_of(e, "mouse")) bb.mouse_buttons.push_back(mouse_button(n));
      for (auto& n : names_of(e, "pad")) {
        // SDL treats the two triggers as axes, so this lookup fails for them; they are stored as
        // axis codes instead, and apply compares their travel with a threshold.
        const SDL_GameControllerButton pb = SDL_GameControllerGetButtonFromString(n.c_str());
        if (pb != SDL_CONTROLLER_BUTTON_INVALID) {
          bb.pad_buttons.push_back(static_cast<int>(pb));
        } else if (n == "lefttrigger" || n == "righttrigger") {
          bb.pad_triggers.push_back(stick_axis(n));
        } else {
          throw BindingError{"unknown gamepad button \"" + n + "\""};
        }
      }
      b.buttons.push_back(std::move(bb));
    }
  } catch (const BindingError& e) {
    if (error) *error = label + ": " + (where.empty() ? "" : where + ": ") + e.message;
    return false;
  }
  warn_unknown_names(b, label);
  out = std::move(b);
  return true;
}

InputDevices::InputDevices() = default;

// The pads opened in handle are owned here and closed either on removal or now, so this has to run
// while SDL's controller subsystem is still up.
InputDevices::~InputDevices() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
}

// Events come in window units while pointers use pixels, and the two differ on high-density
// displays: a window 800 wide with 1600 pixels gives a scale of 2. A zero size, which would divide
// by zero, gives 1.
void InputDevices::set_window_size(int window_w, int window_h, int pixels_w, int pixels_h) {
  scale_x_ = window_w > 0 ? static_cast<float>(pixels_w) / static_cast<float>(window_w) : 1;
  scale_y_ = window_h > 0 ? static_cast<float>(pixels_h) / static_cast<float>(window_h) : 1;
  window_w_ = window_w;
  window_h_ = window_h;
  pixels_h_ = pixels_h;
}

// Records device state and queues pointer events; bound buttons and axes are not written until
// apply. With 1200 pixels of height and a scale of 2, a window y of 100 becomes 1200 - 200 = 1000,
// counted from the bottom.
void InputDevices::handle(const SDL_Event& e, Input& input) {
  // Pointer positions for the widgets: pixels, origin bottom left, y up.
  auto pointer = [&](int id, PointerPhase phase, float x, float y) {
    PointerEvent p;
    p.pointer = id;
    p.phase = phase;
    p.x = x * scale_x_;
    p.y = static_cast<float>(pixels_h_) - y * scale_y_;
    input.queue_pointer(p);
  };
  auto hover = [&](int x, int y) {
    input.set_mouse_hover(static_cast<float>(x) * scale_x_, static_cast<float>(pixels_h_) - static_cast<float>(y) * scale_y_);
  };
  switch (e.type) {
    case SDL_KEYDOWN:
      // Repeats are skipped, so a key still held through release_all stays out of keys_ until it
      // is pressed anew.
      if (!e.key.repeat) keys_.insert(static_cast<int>(e.key.keysym.sym));
      break;
    case SDL_KEYUP:
      keys_.erase(static_cast<int>(e.key.keysym.sym));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events below carry touches
      mouse_buttons_down_ |= SDL_BUTTON(e.button.button);
      input.clear_mouse_hover();
      if (e.button.button == SDL_BUTTON_LEFT) {
        pointer(0, PointerPhase::Down, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        // The left button also drives the widgets, so it is not held yet: it goes through
        // mouse_pending_ and end_frame first. Other buttons count as held at once.
        mouse_raw_down_.push_back(SDL_BUTTON_LEFT);
      } else {
        mouse_held_.insert(e.button.button);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) {
        pointer(0, PointerPhase::Up, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (!mouse_held_.count(SDL_BUTTON_LEFT)) mouse_released_.insert(SDL_BUTTON_LEFT);
      }
      mouse_held_.erase(e.button.button);
      mouse_buttons_down_ &= ~SDL_BUTTON(e.button.button);
      // Hovering resumes only when the last button is up, at the place of the release.
      if (mouse_buttons_down_ == 0) hover(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (e.motion.state == 0) hover(e.motion.x, e.motion.y);
      else input.clear_mouse_hover();
      if (e.motion.state & SDL_BUTTON_LMASK)
        pointer(0, PointerPhase::Move, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // If the look button is the left one, motion counts only after end_frame has put it in
      // mouse_held_, so a drag that a widget took does not turn the camera.
      if (bindings_.look_button == 0 || mouse_held_.count(bindings_.look_button)) {
        mouse_dx_ += static_cast<float>(e.motion.xrel);
        mouse_dy_ += static_cast<float>(e.motion.yrel);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                 : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                          : PointerPhase::Move;
      // The added 1 keeps finger ids clear of 0, the mouse's pointer.
      const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xffff);
      // SDL gives finger positions as fractions of the window; they become window units here
      // because the lambda scales those to pixels.
      pointer(id, phase, e.tfinger.x * static_cast<float>(window_w_), e.tfinger.y * static_cast<float>(window_h_));
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) input.clear_mouse_hover();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index, but for a removed one it is an instance id.
      // Storing pads by instance id lets the removal case find them.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        pads_.erase(it);
      }
      break;
    default:
      break;
  }
}

// Takes the strongest deflection among all pads, keeping its sign, so an idle pad does not mask
// one in use.
float InputDevices::stick_value(int axis) const {
  float best = 0;
  for (auto& [id, pad] : pads_) {
    const float v = SDL_GameControllerGetAxis(static_cast<SDL_GameController*>(pad), static_cast<SDL_GameControllerAxis>(axis)) / 32767.0f;
    if (std::abs(v) > std::abs(best)) best = v;
  }
  // Rescaled past the dead zone so a small push starts from zero, not from the dead zone's edge.
  const float dz = bindings_.dead_zone;
  // With a dead zone of 0.2, a reading of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The clamp also
  // absorbs SDL's lowest value, -32768, which divides to just under -1.
  if (std::abs(best) <= dz) return 0;
  return std::clamp((std::abs(best) - dz) / (1 - dz), 0.0f, 1.0f) * (best < 0 ? -1.0f : 1.0f);
}

bool InputDevices::pad_button(int button) const {
  for (auto& [id, pad] : pads_)
    if (SDL_GameControllerGetButton(static_cast<SDL_GameController*>(pad), static_cast<SDL_GameControllerButton>(button)))
      return true;
  return false;
}

void InputDevices::apply(Input& input, float real_delta) {
  // Length of the frame in sixtieths of a second, with a floor so that a zero delta cannot cause a
  // division by zero.
  const float frames = std::max(real_delta * 60.0f, 1e-3f);
  for (const AxisBinding& a : bindings_.axes) {
    float v = 0;
    for (int k : a.positive_keys) v += keys_.count(k) ? 1.0f : 0.0f;
    for (int k : a.negative_keys) v -= keys_.count(k) ? 1.0f : 0.0f;
    if (a.stick >= 0) v += stick_value(a.stick) * (a.invert_stick ? -1.0f : 1.0f) * a.stick_scale;
    // Keys and stick share the range -1 to 1, so using both is no faster than one. Mouse motion is
    // added afterwards and may go beyond it.
    v = std::clamp(v, -1.0f, 1.0f);
    // Dividing by the frame length makes this a speed, independent of frame rate: 40 units at
    // scale 0.1 over 1/30 s give 4 / 2 = 2.
    if (a.mouse >= 0) v += (a.mouse == 0 ? mouse_dx_ : mouse_dy_) * a.mouse_scale / frames;
    float& last = last_axes_[a.axis];
    if (v != last) input.set_axis(a.axis, v);
    last = v;
  }
  mouse_dx_ = mouse_dy_ = 0;
  // This frame's clicks wait for the widgets: end_frame learns whether one took them.
  mouse_pending_ = std::move(mouse_raw_down_);
  // A moved-from vector has unspecified contents, so it is emptied explicitly before handle fills
  // it again.
  mouse_raw_down_.clear();
  for (const ButtonBinding& b : bindings_.buttons) {
    bool held = false;
    for (int k : b.keys) held = held || keys_.count(k);
    for (int m : b.mouse_buttons) held = held || mouse_held_.count(m);
    for (int p : b.pad_buttons) held = held || pad_button(p);
    // The threshold applies after the dead zone is taken out: with a dead zone of 0.2 the trigger
    // must pass 0.6 of its raw travel.
    for (int t : b.pad_triggers) held = held || stick_value(t) > 0.5f;
    bool& last = last_buttons_[b.button];
    if (held != last) input.set_button(b.button, held);
    last = held;
    // A click that came and went within one frame is still a press.
    if (!held)
      for (int m : b.mouse_buttons)
        if (std::find(mouse_clicks_.begin(), mouse_clicks_.end(), m) != mouse_clicks_.end()) input.press(b.button);
  }
  // Clicks last for one apply, even if no binding used them or the button was already held by
  // other means.
  mouse_clicks_.clear();
}

// Call after the widgets have handled this frame's pointer events, since it reads their taken mark
// to decide whether a left press belongs to the game.
void InputDevices::end_frame(const Input& input) {
  for (int b : mouse_pending_) {
    const Pointer* p = input.pointer(0);
    const bool released = mouse_released_.erase(b) > 0;
    if (p && p->taken) continue;  // a widget's click
    if (released) mouse_clicks_.push_back(b);
    else mouse_held_.insert(b);
  }
  mouse_pending_.clear();
}

// Drops all gathered key and mouse state and lets go of what the devices had set. Pads stay open
// and are polled, so a pad button still down is pressed again at the next apply.
void InputDevices::release_all(Input& input) {
  keys_.clear();
  mouse_held_.clear();
  mouse_pending_.clear();
  mouse_raw_down_.clear();
  mouse_clicks_.clear();
  mouse_released_.clear();
  mouse_dx_ = mouse_dy_ = 0;
  mouse_buttons_down_ = 0;
  input.clear_mouse_hover();
  // Only buttons the devices last reported as held are released, so a button held by a script
  // alone is left as it is.
  for (auto& [name, held] : last_buttons_)
    if (held) input.set_button(name, false);
  for (auto& [name, v] : last_axes_)
    if (v != 0) input.set_axis(name, 0);
  // Cleared last, as the loops above need the entries; the next apply then compares against
  // released buttons and zero axes, matching what was just written.
  last_buttons_.clear();
  last_axes_.clear();
}

}  // namespace sky
