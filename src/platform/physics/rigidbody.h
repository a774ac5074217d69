#pragma once
// A rigid body: makes the colliders of its object (and of child objects
// without a body of their own) one simulated or kinematic body.
#include "platform/engine/component.h"
#include "platform/physics/physics_types.h"

namespace sky {

/// Settings are plain fields: the physics system applies changes before the
/// next step (and before any call below), so `isKinematic = true` just works.
class Rigidbody : public Component {
public:
  float mass = 1;             ///< kg
  float drag = 0;             ///< linear damping, 1/s
  float angularDrag = 0.05f;  ///< angular damping, 1/s
  bool useGravity = true;
  bool isKinematic = false;   ///< moved by code (its transform); pushes dynamic bodies
  bool freezeRotation = false;  ///< locks rotation about all three axes
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;

  /// m/s of the centre of mass; setting it is ignored while kinematic.
  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  /// Sets x and z of the velocity and keeps its y (a walk driven by animation
  /// while gravity acts): the same as velocity() then set_velocity(), with one
  /// sync of the body instead of two.
  void set_horizontal_velocity(float x, float z);
  /// rad/s.
  Vec3 angularVelocity() const;
  void set_angularVelocity(const Vec3& w);
  /// Through the centre of mass; see ForceMode for units. Dynamic only.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Moves the object: kinematic bodies sweep there in the next step (pushing
  /// what is in the way), dynamic ones are teleported keeping velocity.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  /// World pose of the body (the object's origin).
  Vec3 position() const;
  Quat rotation() const;

  /// Effective rotation locks per world axis.
  glm::bvec3 frozen_rotation() const {
    return {freezeRotation || freezeRotationX, freezeRotation || freezeRotationY, freezeRotation || freezeRotationZ};
  }
  glm::bvec3 frozen_position() const { return {freezePositionX, freezePositionY, freezePositionZ}; }

  void on_enable() override;
  void on_disable() override;
};

/// Registers Rigidbody and ForceMode (part of register_physics_types()).
void register_rigidbody_type();

}  // namespace sky
