#pragma once
// The playing side of an animator controller: one per animated object. It holds
// the parameter values and, per layer, the playing state and any cross-fade;
// update(dt) advances clip time, fires transitions and yields root motion.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/animator_controller_asset.h"

namespace sky {

/// What a layer reports about one of its states.
struct AnimatorStateInfo {
  std::string name;               ///< empty when there is no such state (bad layer, no fade)
  float normalized_time = 0.0f;   ///< clip time / length; keeps growing past 1, looping or not
  float length = 0.0f;            ///< clip length in seconds
  bool loop = false;

  bool is_name(std::string_view state_name) const { return !name.empty() && name == state_name; }
};

/// One frame's root motion in the object's local space.
struct AnimatorRootMotion {
  glm::vec3 delta_position{0.0f};  ///< metres, local (+z forward)
  float delta_yaw = 0.0f;          ///< degrees about local up
};

class AnimatorRuntime {
public:
  /// Starts every layer in its default state at time 0 with default parameters.
  /// An empty asset gives a runtime with no layers and no parameters that ignores every call.
  explicit AnimatorRuntime(std::shared_ptr<const AnimatorControllerAsset> asset);

  const std::shared_ptr<const AnimatorControllerAsset>& asset() const { return asset_; }

  /// Parameters and states back to their starting values; fades and damping dropped.
  void reset();

  // Parameters. Unknown names and wrong kinds are ignored (one log line per name).
  void set_float(std::string_view name, float value);
  /// Moves the float toward `value` with a critically damped spring that takes about
  /// `damp_time` seconds; `dt` is this frame's step in seconds.
  void set_float(std::string_view name, float value, float damp_time, float dt);
  void set_bool(std::string_view name, bool value);
  // The same by id (animator_name_id), for parameters set every frame.
  void set_float(int id, float value);
  void set_float(int id, float value, float damp_time, float dt);
  void set_bool(int id, bool value);
  void set_int(std::string_view name, int value);
  /// Stays set until a transition that reads it fires, or reset_trigger.
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  float get_float(std::string_view name) const;
  bool get_bool(std::string_view name) const;
  int get_int(std::string_view name) const;
  bool get_trigger(std::string_view name) const;
  bool has_parameter(std::string_view name) const;

  // States. `layer` -1 means the first layer that has a state of that name.
  /// Jumps to `state` at once (any fade is dropped), starting at `normalized_time`.
  void play(std::string_view state, int layer = -1, float normalized_time = 0.0f);
  /// Fades from the current state to `state` over `duration` seconds; the current state
  /// stays the source until the fade arrives. A fade to the state already being faded to
  /// is left running; a duration of 0 switches at once.
  void cross_fade(std::string_view state, float duration, int layer = -1, float normalized_offset = 0.0f);
  AnimatorStateInfo current_state(int layer) const;
  /// current_state(layer).normalized_time, without copying the state's name (asked every frame).
  float current_normalized_time(int layer) const;
  /// The fade target while in_transition(layer); an empty info otherwise.
  AnimatorStateInfo next_state(int layer) const;
  bool in_transition(int layer) const;
  /// How far the layer's cross-fade has come, 0..1; 0 when it is not fading.
  float transition_progress(int layer) const;
  bool has_state(int layer, std::string_view state) const;

  int layer_count() const { return static_cast<int>(layers_.size()); }
  /// Index of the layer with this name, or -1.
  int layer_index(std::string_view name) const;
  float layer_weight(int layer) const;
  void set_layer_weight(int layer, float weight);

  /// Playback speed multiplier of every layer (clip time, fades and root motion); not below 0.
  float speed() const { return speed_; }
  void set_speed(float speed);

  bool apply_root_motion() const { return apply_root_motion_; }
  void set_apply_root_motion(bool on) { apply_root_motion_ = on; }

  /// Advances `dt` seconds: clip times, fades, then at most one transition per layer.
  /// Triggers that fired a transition are consumed after every layer has looked at them.
  /// Returns this step's root motion (zero when apply_root_motion is off).
  AnimatorRootMotion update(float dt);

  /// The root motion of the last update.
  const AnimatorRootMotion& root_motion() const { return last_motion_; }

private:
  struct Playing {
    int state = 0;
    float time = 0.0f;  ///< clip seconds since the state started
  };
  struct Layer {
    Playing current;
    Playing next;
    bool fading = false;
    float fade_duration = 0.0f;
    float fade_elapsed = 0.0f;
    float weight = 1.0f;
  };
  struct Value {
    float f = 0.0f;
    int i = 0;
    bool b = false;
    float damp_velocity = 0.0f;
  };

  int find(std::string_view name) const { return asset_ ? asset_->find_parameter(name) : -1; }
  int find(int id) const;
  /// Index of the parameter `key` (a name or an id) when it is of `kind`; else -1, noted once.
  template <class Key> int parameter(Key key, AnimatorParameterKind kind) const;
  template <class Key> int bool_parameter(Key key) const;
  void assign_float(int p, float value);
  void damp_float(int p, float value, float damp_time, float dt);
  int resolve_layer(std::string_view state, int layer, int* state_index) const;
  AnimatorStateInfo info(int layer, const Playing& playing) const;
  float state_rate(const AnimatorStateDef& state) const;
  float normalized(const AnimatorStateDef& state, float time) const { return time / state.length; }
  AnimatorRootMotion state_motion(const AnimatorStateDef& state, float from_time, float to_time) const;
  bool conditions_hold(const AnimatorTransitionDef& t) const;
  bool exit_time_reached(const AnimatorTransitionDef& t, const AnimatorStateDef& source, float before, float after) const;
  const AnimatorTransitionDef* pick_transition(int layer_index, float before, float after) const;
  void start_fade(Layer& layer, int state, float duration, float normalized_offset);
  void note_unknown(std::string_view what, std::string_view name) const;

  std::shared_ptr<const AnimatorControllerAsset> asset_;
  // Parameter index by animator_name_id (-1: not in this controller). Ids are
  // process-wide, so the table is as long as the largest id among its names.
  std::vector<int> parameter_by_id_;
  std::vector<Value> values_;
  std::vector<Layer> layers_;
  float speed_ = 1.0f;
  bool apply_root_motion_ = true;
  AnimatorRootMotion last_motion_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace sky
