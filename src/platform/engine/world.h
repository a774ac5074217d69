#pragma once
// The world: every scene object, the frame loop, the clock, delayed calls,
// sequences, messages, templates and the scene manager. One per run (or per
// test); the engine areas (physics, navigation, animation, rendering, the
// phone services) plug in as systems.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/sequence.h"
#include "platform/input/input.h"

namespace sky {

class KeyValueStore;

/// An engine area driven by the frame loop. Hooks run in the order systems
/// were added; each is called at its place in the frame order.
class System {
public:
  virtual ~System() = default;
  virtual void after_input() {}               ///< after input polling, before physics
  virtual void physics_step(float /*dt*/) {}  ///< per fixed step, after FixedUpdate
  virtual void before_update() {}             ///< after the physics steps, before Start and Update
  virtual void after_update() {}              ///< after Update (navigation crowds)
  virtual void animate(float /*dt*/) {}       ///< animators advance
  virtual void render() {}                    ///< window mode only
  virtual void end_of_frame() {}              ///< after deferred destroys
  virtual void scene_loaded() {}              ///< a scene's objects exist and are awake
  virtual void before_scene_unload() {}       ///< the old scene is about to go
};

/// Where the runner and tests hook into a frame.
enum class FramePhase { AfterInput, EndOfFrame };

/// The scene's render settings (the sky material).
struct RenderSettings {
  MaterialRef skybox;
};

struct WorldOptions {
  std::filesystem::path content_dir;  ///< content/ folder (templates, scenes, build list)
  KeyValueStore* store = nullptr;     ///< progress store; an in-memory one when null
  uint32_t seed = 1;
  bool window = false;                ///< a window is open (render hooks run)
};

class World {
public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects
  /// A new active root object (or child of `parent`), awake at once.
  GameObject& create_object(std::string name = "GameObject", Transform* parent = nullptr);
  /// Destroys at the end of this frame (or after `delay` game seconds).
  void destroy(GameObject& object, float delay = 0);
  /// Removes a component at the end of this frame.
  void destroy(Component& component);
  /// The object's root stays alive across scene loads.
  void dont_destroy_on_load(GameObject& object);

  /// Copies a template (or a live object's subtree) with all components and
  /// field values; references inside the copied subtree are remapped to the
  /// copies, those outside are kept. Returns null (and logs) on a bad template.
  GameObject* instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  GameObject* instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
  GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);

  // ---- finding
  /// Active object by name, or by a path "Root/Child/Grandchild".
  GameObject* find(std::string_view name_or_path) const;
  /// Object by path from a root, active or not, first in hierarchy order.
  GameObject* find_path(std::string_view path) const;
  GameObject* find_with_tag(std::string_view tag) const;  ///< active only
  /// Live counts, for soak checks: delayed calls waiting (both clocks) and sequences running.
  size_t delayed_call_count() const { return game_invokes_.size() + real_invokes_.size(); }
  size_t sequence_count() const;
  std::vector<GameObject*> find_objects_with_tag(std::string_view tag) const;
  /// Calls `f(GameObject&)` on each object find_objects_with_tag would list, in
  /// the same order, without making the list (asked every physics step).
  template <class F> void each_object_with_tag(std::string_view tag, F&& f) const;
  template <class T> T* find_object_of_type(bool include_inactive = false) const;
  template <class T> std::vector<T*> find_objects_of_type(bool include_inactive = false) const;
  /// Root objects in creation order.
  std::vector<GameObject*> roots() const;
  /// Every object in hierarchy order (roots in creation order, children in order).
  std::vector<GameObject*> all_objects() const;

  // ---- frame
  /// One whole frame with `real_delta` seconds of real time.
  void step_frame(float real_delta);
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Input& input() { return input_; }
  KeyValueStore& store() { return *store_; }
  Random& random() { return random_; }
  RenderSettings& render_settings() { return render_settings_; }
  const std::filesystem::path& content_dir() const { return options_.content_dir; }
  bool has_window() const { return options_.window; }
  void add_frame_hook(FramePhase phase, std::function<void()> hook);

  // ---- operations by name
  /// Calls operation `op` of `target`. False (one log line) when it has none
  /// or the argument does not fit.
  bool call(Component& target, std::string_view op, const Json* arg = nullptr);
  /// Calls `op` on every component of `object` that has an operation of that name.
  int send_message(GameObject& object, std::string_view op, const Json* arg = nullptr);

  // ---- delayed calls and sequences (components use their own wrappers)
  void invoke(Component& c, std::string_view op, float seconds, bool real_time);
  void cancel_invoke(Component& c, std::string_view op);
  bool is_invoking(const Component& c, std::string_view op) const;
  uint64_t start_sequence(Component& owner, Sequence sequence);
  uint64_t start_sequence(Component& owner, std::string_view name, const Json* arg = nullptr);
  void stop_sequence(uint64_t id);
  void stop_all_sequences(Component& owner);
  bool is_sequence_running(uint64_t id) const;

  // ---- scenes
  SceneManager& scenes() { return *scenes_; }

  // ---- systems
  template <class S> S& system() {
    if (S* s = find_system<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S* raw = owned.get();
    systems_.push_back(std::move(owned));
    const size_t slot = system_slot<S>();
    if (system_by_slot_.size() <= slot) system_by_slot_.resize(slot + 1, nullptr);
    system_by_slot_[slot] = raw;
    return *raw;
  }
  template <class S> S* find_system() const {
    const size_t slot = system_slot<S>();
    return slot < system_by_slot_.size() ? static_cast<S*>(system_by_slot_[slot]) : nullptr;
  }

  /// A template document (cached after the first read); null and one log line when bad.
  const Json* template_document(const TemplateRef& tmpl);

  /// Engine internals used by GameObject/Component; not for game code.
  void on_component_attached(Component& c);
  void on_object_activation_changed(GameObject& o, bool now_active);
  /// Destroys every object of the scenes other than `keep_scene`, except kept ones.
  void unload_scene_objects(int keep_scene);

private:
  friend class SceneManager;
  friend class SceneLoader;
  friend class Behaviour;
  friend class GameObject;
  struct DelayedCall {
    Ref<Component> target;
    std::string op;
    int64_t frame;
    bool real_time;
  };
  struct RunningSequence {
    uint64_t id;
    Ref<Component> owner;
    Ref<GameObject> object;
    uint32_t deactivations;  // the object's deactivation count at start
    Sequence::Handle handle;
    // Its current wait, copied from the coroutine so that the per-frame
    // passes read this list only, not every coroutine frame.
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double due;
  };

  /// Runs `f` on every system; one created meanwhile (on first use) is in the pass too.
  template <class F> void each_system(F&& f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
  }
  /// Resumes the entry at `index` up to its next wait (the list may grow meanwhile).
  void resume_at(size_t index);
  void note_wait(RunningSequence& s);
  /// Ends a sequence's entry. One that is executing right now (it stopped
  /// itself, or its component's sequences) runs on to its next wait and is
  /// released there: its frame cannot be freed under it.
  void release(RunningSequence& s);
  /// Runs `h` up to its next wait; true when it ended (returned or was stopped meanwhile).
  bool run_to_next_wait(Sequence::Handle h, uint64_t id, const Component* owner);
  bool sequence_still_owned(const RunningSequence& s) const;
  void run_sequences(WaitKind kind);
  void run_due_invokes();
  void run_start_and_update();
  void run_fixed_steps();
  /// Calls `hook` of every started, enabled behaviour active in hierarchy,
  /// in creation order, skipping those known to lack it (`empty` bit).
  template <class Hook> void run_hook(uint8_t empty, Hook&& hook);
  void finish_frame();
  void purge_dead();
  void destroy_now(GameObject& object);
  void destroy_one(GameObject& object);
  /// Takes a new object into the list (its slot is its index there).
  GameObject& adopt(std::unique_ptr<GameObject> object);
  void remove_component_now(Component& c);
  void index_tag(GameObject& o);
  void unindex_tag(GameObject& o);
  /// The objects tagged `tag` in creation order; null for the default tag, which is not indexed.
  const std::vector<GameObject*>* tagged(std::string_view tag) const;
  static bool findable(const GameObject& o) {
    return !o.being_loaded_ && !o.destroy_pending_ && o.active_in_hierarchy();
  }
  GameObject* instantiate_document(const Json& doc, const std::string& label, Transform* parent,
                                   const Vec3* position, const Quat* rotation);

  WorldOptions options_;
  Clock clock_;
  Input input_;
  Random random_;
  RenderSettings render_settings_;
  std::unique_ptr<KeyValueStore> own_store_;
  KeyValueStore* store_ = nullptr;
  std::unique_ptr<SceneManager> scenes_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  // Objects by tag, each list in creation order (by slot, which purges keep in
  // order): the main camera is asked for every physics step and on every
  // spawn, and a scan of every object grows with the crowd. "Untagged", which
  // nearly everything carries, is left out and found by a scan.
  std::map<std::string, std::vector<GameObject*>, std::less<>> tagged_;
  // One entry per behaviour in creation order (null when removed), with the
  // hooks it was seen to lack, so that the per-frame passes skip those without
  // touching the behaviour or its object.
  struct UpdateSlot {
    Behaviour* behaviour;
    uint8_t empty_hooks;
  };
  std::vector<UpdateSlot> behaviours_;
  // For each pass (FixedUpdate, Update, LateUpdate) the indices in behaviours_
  // of those not known to lack that hook, ascending: most behaviours have one
  // of the three at most, so a pass walks its own short list instead of every
  // behaviour. New behaviours are appended; the lists are made again, outside
  // a pass, once a hook was seen to be empty or behaviours_ closed up.
  static constexpr uint8_t kPassHooks[3] = {Behaviour::kNoFixedUpdate, Behaviour::kNoUpdate, Behaviour::kNoLateUpdate};
  std::vector<uint32_t> pass_slots_[3];
  bool pass_slots_stale_ = false;
  void rebuild_pass_slots();
  std::vector<Ref<Behaviour>> pending_start_;
  std::vector<Ref<GameObject>> pending_destroy_;
  std::vector<Ref<Component>> pending_remove_;
  std::vector<DelayedDestroy> delayed_destroys_;
  std::multimap<std::pair<double, uint64_t>, DelayedCall> game_invokes_;
  std::multimap<std::pair<double, uint64_t>, DelayedCall> real_invokes_;
  uint64_t invoke_seq_ = 0;
  std::vector<RunningSequence> sequences_;
  struct Executing {
    uint64_t id;
    const Component* owner;
    bool stopped;
  };
  std::vector<Executing> executing_;  // sequences running right now, innermost last
  bool sequences_sweep_ = false;       // something died or left the hierarchy: check every owner once
  bool sequences_ended_ = false;       // entries to drop at the end of the frame
  int waiting_[7] = {};                // live entries per WaitKind (passes with none are skipped)
  uint64_t next_sequence_id_ = 1;
  bool behaviours_dirty_ = false;
  std::vector<std::unique_ptr<System>> systems_;
  // Systems are looked up several times per character per frame (every
  // rigid-body call and cast): a slot per system type, numbered on first use,
  // instead of a map keyed by type_index whose compares are string compares.
  static size_t next_system_slot();
  template <class S> static size_t system_slot() {
    static const size_t slot = next_system_slot();
    return slot;
  }
  std::vector<System*> system_by_slot_;
  std::vector<std::function<void()>> after_input_hooks_;
  std::vector<std::function<void()>> end_of_frame_hooks_;
  std::map<std::string, std::unique_ptr<Json>, std::less<>> template_cache_;
};

/// Resolves values at run time (script calls, bindings): live handles
/// ("@ref:i:g") and object paths from a root ("Canvas/Panel/Button").
class PathContext final : public ReadContext {
public:
  explicit PathContext(World& w) : world_(w) {}
  Object* resolve(std::string_view text, bool want_component, std::string_view type_name) override;
  int layer_by_name(std::string_view name) const override;

private:
  World& world_;
};

/// Writes references as object paths (for printing values).
class PathWriteContext final : public WriteContext {
public:
  Json reference(const Object* target) override;
};

/// The path of names from the object's root down to it, joined by '/'.
std::string object_path(const GameObject& g);

template <class F> void World::each_object_with_tag(std::string_view tag, F&& f) const {
  // `f` reads: it must not create objects or change tags.
  if (const std::vector<GameObject*>* list = tagged(tag)) {
    for (GameObject* o : *list)
      if (findable(*o)) f(*o);
    return;
  }
  for (auto& o : objects_)
    if (o && findable(*o) && o->tag() == tag) f(*o);
}

// Slots of objects destroyed this frame stay empty until the end of the
// frame (OnDestroy handlers and systems may look in between).
template <class T> T* World::find_object_of_type(bool include_inactive) const {
  for (auto& o : objects_) {
    if (!o || o->destroy_pending_ || o->being_loaded_) continue;
    if (!include_inactive && !o->active_in_hierarchy()) continue;
    if (auto* t = o->get_component<T>()) return t;
  }
  return nullptr;
}

template <class T> std::vector<T*> World::find_objects_of_type(bool include_inactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (!o || o->destroy_pending_ || o->being_loaded_) continue;
    if (!include_inactive && !o->active_in_hierarchy()) continue;
    for (auto* t : o->get_components<T>()) out.push_back(t);
  }
  return out;
}

}  // namespace sky
