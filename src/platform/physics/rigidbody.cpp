/*
 * Gives game code one rigid body component in front of the physics system's simulated body. Each
 * velocity, force or pose read looks up the world's PhysicsSystem, passes this component to
 * prepare() and uses the returned id on physics(), so nothing simulated is stored here. Moves take
 * another route: they write the object's transform, which the system follows. Enabling adds the
 * component to the system and disabling removes it.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"

namespace sky {

void Rigidbody::on_enable() { PhysicsSystem::of(world()).add(*this); }

// Uses find_system() and tests the result, so disabling does nothing when the world has no physics
// system.
void Rigidbody::on_disable() {
  if (auto* s = world().find_system<PhysicsSystem>()) s->remove(*this);
}

Vec3 Rigidbody::velocity() const {
  auto& s = PhysicsSystem::of(world());
  return s.physics().linear_velocity(s.prepare(*this));
}

void Rigidbody::set_velocity(const Vec3& v) {
  auto& s = PhysicsSystem::of(world());
  s.physics().set_linear_velocity(s.prepare(*this), v);
}

// One id serves both the read and the write, and y is written back as it was read. With a velocity
// of (1, -4, 2), a call with x = 3 and z = 0 leaves (3, -4, 0).
void Rigidbody::set_horizontal_velocity(float x, float z) {
  auto& s = PhysicsSystem::of(world());
  const BodyId id = s.prepare(*this);
  s.physics().set_linear_velocity(id, {x, s.physics().linear_velocity(id).y, z});
}

Vec3 Rigidbody::angularVelocity() const {
  auto& s = PhysicsSystem::of(world());
  return s.physics().angular_velocity(s.prepare(*this));
}

void Rigidbody::set_angularVelocity(const Vec3& w) {
  auto& s = PhysicsSystem::of(world());
  s.physics().set_angular_velocity(s.prepare(*this), w);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  auto& s = PhysicsSystem::of(world());
  s.physics().add_force(s.prepare(*this), force, mode);
}

// The transform is the truth the system syncs from: kinematic bodies follow
// it with a swept move, dynamic ones are teleported.
void Rigidbody::MovePosition(const Vec3& p) { transform().set_position(p); }
void Rigidbody::MoveRotation(const Quat& q) { transform().set_rotation(q); }

// Reads the simulated pose, and answers with the transform's position when prepare() yields no
// valid body, so callers get a usable value either way.
Vec3 Rigidbody::position() const {
  auto& s = PhysicsSystem::of(world());
  BodyId id = s.prepare(*this);
  return s.physics().is_valid(id) ? s.physics().position(id) : transform().position();
}

Quat Rigidbody::rotation() const {
  auto& s = PhysicsSystem::of(world());
  BodyId id = s.prepare(*this);
  return s.physics().is_valid(id) ? s.physics().rotation(id) : transform().rotation();
}

void register_rigidbody_type() {
  register_enum<ForceMode>({{"Force", ForceMode::Force},
                            {"Impulse", ForceMode::Impulse},
                            {"VelocityChange", ForceMode::VelocityChange},
                            {"Acceleration", ForceMode::Acceleration}});
  // freezeRotation and the three per-axis flags stay separate fields here; frozen_rotation() ors
  // them, so clearing freezeRotation does not release an axis that has its own flag set.
  register_component<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass, "kg")
      .field("drag", &Rigidbody::drag, "linear damping, 1/s")
      .field("angularDrag", &Rigidbody::angularDrag, "angular damping, 1/s")
      .field("useGravity", &Rigidbody::useGravity, "falls under gravity (dynamic bodies)")
      .field("isKinematic", &Rigidbody::isKinematic, "moved by code (its transform); pushes dynamic bodies")
      .field("freezeRotation", &Rigidbody::freezeRotation, "locks rotation about all three axes")
      .field("freezeRotationX", &Rigidbody::freezeRotationX, "never turns about the world x axis")
      .field("freezeRotationY", &Rigidbody::freezeRotationY, "never turns about the world y axis")
      .field("freezeRotationZ", &Rigidbody::freezeRotationZ, "never turns about the world z axis")
      .field("freezePositionX", &Rigidbody::freezePositionX, "never moves along the world x axis")
      .field("freezePositionY", &Rigidbody::freezePositionY, "never moves along the world y axis")
      .field("freezePositionZ", &Rigidbody::freezePositionZ, "never moves along the world z axis");
}

}  // namespace sky
