#pragma once
// A scene object: name, tag, layer, active flag, a transform and components.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace sky {

class GameObject : public Object {
public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  /// Also keeps the world's index of tagged objects in step.
  void set_tag(std::string tag);
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Activates or deactivates; lifecycle notices go to the whole subtree at once.
  void set_active(bool active);

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }

  template <class T> T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First component in this object or its descendants (active or not when `include_inactive`).
  template <class T> T* get_component_in_children(bool include_inactive = false) const;
  template <class T> T* get_component_in_parent() const;
  /// A component by registered type name (base type names match too).
  Component* get_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Counts additions and removals of components, so that a list made from
  /// components() can tell that it is out of date.
  uint32_t component_changes() const { return component_changes_; }

  /// Adds a component of type T (registered or not); lifecycle as for scene loads.
  template <class T> T* add_component() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    attach(std::move(owned), nullptr);
    return raw;
  }
  /// Adds a component of a registered type by name; nullptr when unknown.
  Component* add_component(std::string_view type_name);

  /// The scene this object belongs to (kept objects belong to none).
  int scene_handle() const { return scene_; }
  bool is_destroy_pending() const { return destroy_pending_; }

private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Behaviour;
  friend class SceneLoader;
  GameObject() = default;
  void attach(std::unique_ptr<Component> c, const TypeInfo* type);
  void refresh_activity();
  static void propagate_activity(GameObject& o, bool parent_active, std::vector<std::pair<GameObject*, bool>>& changes);

  std::string name_ = "GameObject";
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool awakened_ = false;
  bool active_in_hierarchy_ = false;
  uint32_t deactivations_ = 0;  // times it left the active hierarchy (ends its sequences)
  bool destroy_pending_ = false;
  bool being_loaded_ = false;  // created by a load that has not finished yet
  int scene_ = 0;
  size_t slot_ = 0;  // index in the world's object list (kept by the world)
  World* world_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t component_changes_ = 0;
};

/// Switches a referenced object on or off; nothing when the reference is empty or dead.
inline void set_active(const Ref<GameObject>& object, bool active) {
  if (GameObject* g = object.get()) g->set_active(active);
}

template <class T> T* Component::get_component() const { return object_->get_component<T>(); }

template <class T> T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy()) return nullptr;
  if (auto* t = get_component<T>()) return t;
  for (Transform* c : transform_->children())
    if (auto* t = c->game_object().get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T> T* GameObject::get_component_in_parent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->game_object().get_component<T>()) return c;
  return nullptr;
}

}  // namespace sky
