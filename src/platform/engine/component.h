#pragma once
// Components live on scene objects. Behaviours add the lifecycle callbacks
// and an enabled flag; plain components (colliders, widgets) only hold data.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace sky {

class GameObject;
class Behaviour;
class Transform;
class World;
struct TypeInfo;
struct Sequence;
class Collider;
class Input;
class KeyValueStore;
class Clock;

class Component : public Object {
public:
  ~Component() override;

  GameObject& game_object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  /// The registered type, or null for a type that never registered.
  const TypeInfo* type_info() const { return type_; }
  const std::string& type_name() const;

  /// Behaviours can be switched off; plain components are always enabled.
  virtual bool is_enabled() const { return true; }
  /// Active in hierarchy and enabled: the state Update runs in.
  bool is_active_and_enabled() const;
  /// This component as a Behaviour, or null: cheaper than a dynamic_cast in
  /// loops over every component of an object every frame.
  virtual Behaviour* as_behaviour() { return nullptr; }

  template <class T> T* get_component() const;

  // Conveniences every game component uses.
  const Clock& time() const;
  Input& input() const;
  KeyValueStore& store() const;

  /// Runs the operation `op` of this component after `seconds` of game time
  /// (or real time). It runs once, also if the object is inactive by then,
  /// and is dropped when the component is destroyed.
  void invoke(std::string_view op, float seconds, bool real_time = false);
  void cancel_invoke(std::string_view op = {});  ///< all when op is empty
  bool is_invoking(std::string_view op = {}) const;

  /// Starts a timed sequence: it runs at once up to its first wait.
  /// Returns an id usable with stop_sequence (0 when it ended at once).
  uint64_t start_sequence(Sequence sequence);
  /// Starts the sequence registered under `name`, with an optional argument.
  uint64_t start_sequence(std::string_view name);
  void stop_sequence(uint64_t id);
  void stop_all_sequences();

  /// Hooks the frame loop calls on behaviours; no-ops for plain components.
  virtual void on_awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

private:
  friend class World;
  friend class GameObject;
  friend class Behaviour;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  // Per component, not per object: a component added while its object is
  // inactive, or skipped because an Awake switched the object off, still
  // wakes once, and only one that got OnEnable gets OnDisable.
  bool awoken_ = false;       // Awake has run
  bool enable_sent_ = false;  // OnEnable has run, OnDisable not yet
};

/// A component with the lifecycle: Awake, OnEnable, Start, FixedUpdate,
/// Update, LateUpdate, OnDisable, OnDestroy, and trigger/root-motion notices.
class Behaviour : public Component {
public:
  bool is_enabled() const override { return enabled_; }
  Behaviour* as_behaviour() final { return this; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The three per-frame hooks and OnAnimatorMove do nothing here. When this
  // empty version runs, the behaviour's type has none of its own, so the
  // frame loop (or the animator) stops calling it: most components of a
  // character have no Update at all.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  /// The animator moved this object by `delta_position` (world space) this
  /// frame; a behaviour that takes root motion applies it here.
  /// Returns false when it does not take root motion (the engine then moves the object).
  virtual bool OnAnimatorMove(const Vec3& delta_position, const Quat& delta_rotation);
  /// False once the empty OnAnimatorMove above has run for this behaviour.
  bool may_take_root_motion() const { return !(empty_hooks_ & kNoAnimatorMove); }

  void on_awake() final { Awake(); }
  void on_enable() final { OnEnable(); }
  void on_disable() final { OnDisable(); }
  void on_destroy() final { OnDestroy(); }

private:
  friend class World;
  friend class SceneLoader;
  enum : uint8_t { kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4, kNoAnimatorMove = 8 };
  void note_empty_hook(uint8_t hook);
  uint8_t empty_hooks_ = 0;  // hooks seen to be the empty ones above
  bool enabled_ = true;
  bool started_ = false;
  bool in_update_list_ = false;
  size_t update_slot_ = 0;  // index in the world's update list while in_update_list_
};

}  // namespace sky
