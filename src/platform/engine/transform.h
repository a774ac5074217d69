#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <vector>

#include "platform/engine/component.h"

namespace sky {

class Transform : public Component {
public:
  // Local (relative to the parent).
  const Vec3& local_position() const { return local_position_; }
  const Quat& local_rotation() const { return local_rotation_; }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_position(const Vec3& p) { local_position_ = p; touch(); }
  void set_local_rotation(const Quat& q) { local_rotation_ = glm::normalize(q); touch(); }
  void set_local_scale(const Vec3& s) { local_scale_ = s; touch(); }
  Vec3 local_euler_angles() const;
  void set_local_euler_angles(const Vec3& degrees);

  // World.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;
  void set_position(const Vec3& p);
  void set_rotation(const Quat& q);
  Vec3 euler_angles() const;  ///< degrees
  void set_euler_angles(const Vec3& degrees);
  void set_position_and_rotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Vec3 transform_point(const Vec3& local) const;
  Vec3 inverse_transform_point(const Vec3& world) const;
  Vec3 transform_direction(const Vec3& local) const;       ///< rotation only
  Vec3 inverse_transform_direction(const Vec3& world) const;

  void translate(const Vec3& world_delta) { set_position(position() + world_delta); }
  /// Rotates by `degrees` about `axis`, in local space (the default) or world space.
  void rotate(const Vec3& axis, float degrees, bool world_space = false);
  void look_at(const Vec3& world_point, const Vec3& up = kUp);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  /// Re-parents; keeps the world pose when `keep_world` (the default).
  void set_parent(Transform* parent, bool keep_world = true);
  /// In the order they were added (drawing and hierarchy order).
  const std::vector<Transform*>& children() const {
    if (holes_) close_holes();
    return children_;
  }
  int child_count() const { return static_cast<int>(children_.size() - holes_); }
  Transform* child(int i) const;
  /// Child by name, or by a path of names joined by '/'.
  Transform* find(std::string_view path) const;
  bool is_child_of(const Transform* other) const;
  Transform* root();

  /// Switches this transform's object on or off; bound in scene files as
  /// {"target": "#id/Transform", "call": "SetActive", "arg": false}.
  void set_object_active(bool active);

  /// Bumped on every change of this transform (physics uses it to notice teleports).
  uint64_t version() const { return version_; }

private:
  friend class GameObject;
  friend class World;
  friend class SceneLoader;
  void touch() { ++version_; }
  void add_child(Transform* child);
  void detach_from_parent();
  void close_holes() const;

  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1, 1, 1};
  Transform* parent_ = nullptr;
  // A child that leaves leaves a hole (null) in its slot, so taking one child
  // out of a wide parent costs the same as taking out the last; the holes are
  // closed up, order kept, when the list is next read or once they outnumber
  // the children, so a run of removals stays linear overall.
  mutable std::vector<Transform*> children_;
  mutable size_t holes_ = 0;
  size_t slot_in_parent_ = 0;  ///< this transform's index in parent_->children_
  uint64_t version_ = 0;
};

}  // namespace sky
