#pragma once
// Plain data of the physics layer: handles, shape and body descriptions,
// query results and trigger events. No Bullet types here: the engine and the
// game see only these.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/slot_pool.h"

namespace sky {

/// A body of a PhysicsWorld. Once the body is destroyed the id reads invalid
/// and every operation on it quietly does nothing.
using BodyId = Id<struct BodyTag>;

/// A joint of a PhysicsWorld; same rules as BodyId.
using JointId = Id<struct JointTag>;

/// 32 layers; a mask is a bit set of them (bit n = layer n).
inline constexpr uint32_t kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t layer_bit(uint32_t layer) { return layer < kLayerCount ? (1u << layer) : 0u; }

/// Static bodies never move (level geometry); kinematic bodies are moved by
/// code and push dynamic ones without being pushed; dynamic bodies are
/// simulated.
enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

/// How add_force reads its vector (mass in kg, one step of dt seconds):
/// Force (N) and Acceleration (m/s^2) act over the next step; Impulse (N s)
/// and VelocityChange (m/s) change the velocity at once.
enum class ForceMode : uint8_t { Force, Impulse, VelocityChange, Acceleration };

/// Triangle soup for static level geometry. Shared so that many bodies (and
/// the navmesh builder) can use one copy; the world keeps it alive while a
/// body uses it.
struct TriangleMesh {
  std::vector<glm::vec3> vertices;  ///< metres, in the body's local frame
  std::vector<uint32_t> indices;    ///< three per triangle
};

enum class ShapeKind : uint8_t { Capsule, Box, Sphere, Mesh };

/// One collider of a body, placed in the body's local frame at `center`
/// (metres) turned by `rotation`. Capsules stand along their local y axis.
struct Shape {
  ShapeKind kind = ShapeKind::Sphere;
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float radius = 0.5f;           ///< capsule, sphere (m)
  float height = 2.0f;           ///< capsule: total height including both caps (m)
  glm::vec3 size{1.0f};          ///< box: full extents (m)
  std::shared_ptr<const TriangleMesh> mesh;  ///< Mesh only

  static Shape capsule(float radius, float height, glm::vec3 center = glm::vec3(0.0f));
  static Shape box(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f));
  static Shape sphere(float radius, glm::vec3 center = glm::vec3(0.0f));
  static Shape triangle_mesh(std::shared_ptr<const TriangleMesh> mesh);
};

/// Everything needed to create a body. Position and rotation are those of
/// the owning object's origin, not of the centre of mass.
struct BodyDesc {
  std::vector<Shape> shapes;  ///< one or more; a body with none is refused
  BodyKind kind = BodyKind::Static;
  float mass = 1.0f;          ///< kg, used while dynamic
  bool use_gravity = true;
  bool is_trigger = false;    ///< reports overlaps instead of colliding
  bool moves = false;         ///< a static collider that code moves (a character); counts as moving for triggers
  uint32_t layer = 0;         ///< 0..31
  uint64_t user = 0;          ///< the engine's own value (a component handle)
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float friction = 0.5f;
  float linear_damping = 0.0f;   ///< 1/s
  float angular_damping = 0.05f; ///< 1/s
};

/// Closest hit of a ray or sphere cast.
struct RayHit {
  glm::vec3 point{0.0f};   ///< world contact point (m)
  glm::vec3 normal{0.0f};  ///< world surface normal, unit, facing the caster
  float distance = 0.0f;   ///< along the cast from its origin (m); for a sphere, how far its centre travelled
  BodyId body;
  uint64_t user = 0;       ///< the hit body's user value
};

enum class TriggerEventKind : uint8_t { Enter, Stay, Exit };

/// One trigger notice of a step. `trigger` is the trigger side of the pair
/// (the lower id when both are triggers); one event per pair, the engine
/// tells both sides.
struct TriggerEvent {
  TriggerEventKind kind = TriggerEventKind::Enter;
  BodyId trigger;
  BodyId other;
  uint64_t trigger_user = 0;
  uint64_t other_user = 0;
};

/// World-space bounding box (m).
struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

/// Registers the physics folder's component types (bodies, colliders, joints), once.
void register_physics_types();

}  // namespace sky
