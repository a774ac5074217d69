#pragma once
// A navigation agent on the scene's navmesh, backed by a crowd agent.
#include <limits>

#include "platform/engine/component.h"
#include "platform/nav/nav_world.h"

namespace sky {

class Rigidbody;

/// Walks its object over the navmesh to a destination. Settings are fields,
/// applied before the next crowd step. With `updatePosition` the object and
/// the agent move together (an object moved by something else, such as root
/// motion or its rigid body, drags the agent along, which keeps it on the
/// mesh); without it only the simulated agent moves (`nextPosition`).
/// With `updateRotation` the object turns toward its velocity.
class NavMeshAgent : public Behaviour {
public:
  float speed = 3.5f;            ///< m/s
  float acceleration = 8.0f;     ///< m/s^2
  float angularSpeed = 120.0f;   ///< degrees/s, for updateRotation
  float stoppingDistance = 0.0f; ///< m before the destination where it comes to rest
  float radius = 0.5f;           ///< m
  float height = 2.0f;           ///< m
  bool updatePosition = true;
  bool updateRotation = true;
  bool isStopped = false;        ///< keeps the path but stands still

  /// Asks for a path to `target`; false when no mesh is near it or the agent.
  /// An unreachable target gives a partial path to the nearest point.
  bool SetDestination(const Vec3& target);
  void ResetPath();
  /// Teleports the agent (and, with updatePosition, the object) onto the mesh.
  bool Warp(const Vec3& position);

  Vec3 destination() const;
  Vec3 desiredVelocity() const;   ///< m/s the agent wants now; zero within the stopping distance
  Vec3 velocity() const;          ///< m/s it moved with in the last step
  Vec3 nextPosition() const;      ///< the simulated position, on the mesh
  /// Drags the simulated position (for objects moved by hand with updatePosition off).
  void set_nextPosition(const Vec3& p);
  Vec3 steeringTarget() const;    ///< the path corner it steers toward
  /// Metres along the path left to the destination; infinity without a path.
  float remainingDistance() const;
  /// remainingDistance() <= metres, cheap while the agent is far from its destination.
  bool remainingDistanceAtMost(float metres) const;
  bool hasPath() const;
  bool pathPending() const;
  bool isPathPartial() const;     ///< the path ends short of an unreachable destination

  NavAgentParams params() const;

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class NavSystem;
  NavWorld* nav() const;
  AgentId id_;
  NavAgentParams applied_;
  Vec3 written_{std::numeric_limits<float>::quiet_NaN()};  // the position last given to the object
  Ref<Rigidbody> body_;  // the object's rigid body, once found
};

/// Registers NavMeshAgent.
void register_nav_mesh_agent_type();

}  // namespace sky
