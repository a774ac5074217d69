#pragma once
// Base of the collider components. A collider on an object with a Rigidbody
// (or under one) is a shape of that body; otherwise it is a static body of
// its own. Trigger colliders are always bodies of their own: they report
// overlaps with moving bodies instead of colliding.
#include "platform/engine/component.h"
#include "platform/physics/physics_types.h"

namespace sky {

class Rigidbody;

class Collider : public Behaviour {
public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  ///< local to the object, before its scale (m)

  /// The body this collider moves with: its own object's Rigidbody or the
  /// nearest one above it; null for static colliders.
  Rigidbody* attachedRigidbody() const;
  /// The physics shape in the object's frame, sizes multiplied by `scale`
  /// (the object's world scale).
  virtual Shape shape(const Vec3& scale) const = 0;
  /// True when shape(Vec3(1)) would give `unscaled` again, number for number,
  /// told from the fields alone; false when a type cannot tell that cheaply
  /// (the caller then builds the shape and compares). Every body is checked
  /// against its colliders before every rigid-body call and query.
  virtual bool gives_unscaled(const Shape& unscaled) const { (void)unscaled; return false; }

  void OnEnable() override;
  void OnDisable() override;
};

/// Largest absolute component: how a uniform size (radius) follows a scale.
float max_abs(float a, float b);
float max_abs(const Vec3& v);

/// Registers Collider, the base of every collider (registered before them) (part of register_physics_types()).
void register_collider_type();

}  // namespace sky
