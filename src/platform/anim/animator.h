#pragma once
// The animator component: plays one controller (content/animators/<name>.json)
// for its object. The game sets parameters and plays states through it; the
// AnimSystem advances it once a frame with the game delta and hands its root
// motion to the object.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_runtime.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/world.h"

namespace sky {

class Animator : public Behaviour {
public:
  /// What a layer reports about its current (or next) state.
  struct StateInfo {
    std::string name;           ///< empty when there is no such state
    float normalizedTime = 0;   ///< clip time / length; keeps growing past 1
    float length = 0;           ///< clip seconds
    bool loop = false;
    bool IsName(std::string_view state) const { return !name.empty() && name == state; }
  };

  AnimatorRef controller{{"character"}};  ///< loaded on first use; a bad one leaves the animator inert
  bool applyRootMotion = true;            ///< root motion moves the object (or goes to OnAnimatorMove)

  /// Playback speed multiplier (clip time, fades, root motion); not below 0.
  float speed() const { return speed_; }
  void set_speed(float s);

  // Parameters. Unknown names and wrong kinds are ignored (logged once per name).
  void SetFloat(const std::string& name, float value);
  /// Moves the float toward `value` over about `dampTime` seconds; `deltaTime` is this call's step.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  void SetBool(const std::string& name, bool value);
  /// A number for a parameter name, for the overloads below: code that sets a
  /// parameter every frame looks its name up once.
  static int StringToHash(std::string_view name);
  void SetFloat(int id, float value);
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  void SetBool(int id, bool value);
  void SetInteger(const std::string& name, int value);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name);
  bool GetBool(const std::string& name);
  int GetInteger(const std::string& name);

  // States. Layer -1: the first layer that has a state of that name.
  /// Jumps to `state` at once, at `normalizedTime`.
  void Play(const std::string& state);
  void Play(const std::string& state, int layer, float normalizedTime = 0);
  /// Fades to `state` over `seconds`; the old state stays current until the fade arrives.
  void CrossFade(const std::string& state, float seconds, int layer = -1, float normalizedTimeOffset = 0);
  StateInfo GetCurrentAnimatorStateInfo(int layer);
  /// The fade target while IsInTransition(layer); empty otherwise.
  StateInfo GetNextAnimatorStateInfo(int layer);
  bool IsInTransition(int layer);
  int GetLayerIndex(const std::string& name);
  float GetLayerWeight(int layer);
  void SetLayerWeight(int layer, float weight);

  /// This frame's root motion in world space (metres); zero while applyRootMotion is off.
  Vec3 deltaPosition() const { return delta_position_; }
  /// This frame's root rotation in world space (about the object's up axis).
  Quat deltaRotation() const { return delta_rotation_; }

  /// True once a controller has loaded; false while unset or when its file is bad.
  bool has_controller();
  /// The runtime of the current controller (loaded on demand; never null).
  AnimatorRuntime& runtime();

  /// Advances `dt` game seconds and hands over root motion (called by AnimSystem).
  void advance(float dt);

  void Awake() override;

private:
  void apply_root_motion();
  void collect_root_motion_takers();

  std::unique_ptr<AnimatorRuntime> runtime_;
  std::string loaded_name_;  // the controller name runtime_ was made for (also when it failed)
  float speed_ = 1;
  Vec3 delta_position_{0};
  Quat delta_rotation_{1, 0, 0, 0};
  // The object's other behaviours that may take root motion, in component
  // order, made for the object's component_changes() count in takers_for_:
  // the hand-over runs every frame and most components are not behaviours
  // that take it.
  std::vector<Behaviour*> root_motion_takers_;
  uint32_t takers_for_ = 0;
  bool takers_known_ = false;
};

/// Registers Animator.
void register_animator_type();

}  // namespace sky
