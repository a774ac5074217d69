/*
 * A component's handle on one crowd agent, which lives in NavWorld and is reached through id_.
 * Enabling hands the component to NavSystem, which fills in id_; disabling takes the agent out and
 * resets it. The calls here forward to the crowd, while NavSystem's after_update applies edited
 * settings and moves or turns the object. Without a NavSystem the queries return neutral values.
 */
#include "platform/nav/nav_mesh_agent.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/nav/nav_system.h"

namespace sky {

NavWorld* NavMeshAgent::nav() const {
  auto* s = world().find_system<NavSystem>();
  return s ? &s->nav() : nullptr;
}

NavAgentParams NavMeshAgent::params() const {
  NavAgentParams p;
  // Stopping is just a speed of 0, so the path stays; sync_agent notices the difference from
  // applied_ and passes it on, and clearing the flag restores the speed the same way.
  p.speed = isStopped ? 0.0f : speed;
  p.acceleration = acceleration;
  p.radius = radius;
  p.height = height;
  p.stopping_distance = stoppingDistance;
  return p;
}

void NavMeshAgent::OnEnable() { NavSystem::of(world()).add(*this); }

void NavMeshAgent::OnDisable() {
  if (auto* s = world().find_system<NavSystem>()) s->remove(*this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  auto* s = world().find_system<NavSystem>();
  // The id is invalid until OnEnable has run and again after OnDisable.
  if (!s || !s->nav().is_valid(id_)) return false;
  // A stale mesh is rebuilt now rather than in after_update, so the path is asked for on current
  // geometry.
  s->ensure_mesh();
  return s->nav().set_destination(id_, target);
}

void NavMeshAgent::ResetPath() {
  if (NavWorld* n = nav()) n->reset_path(id_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  NavWorld* n = nav();
  if (!n || !n->warp(id_, position)) return false;
  if (updatePosition) {
    // Keeps the position the crowd settled on, not the one requested. after_update compares the
    // object with written_ to within 1e-5 m, and a mismatch would look like something else had
    // moved it.
    written_ = n->position(id_);
    transform().set_position(written_);
  }
  return true;
}

Vec3 NavMeshAgent::destination() const {
  NavWorld* n = nav();
  return n ? n->destination(id_) : transform().position();
}
Vec3 NavMeshAgent::desiredVelocity() const {
  NavWorld* n = nav();
  return n ? n->desired_velocity(id_) : Vec3(0);
}
Vec3 NavMeshAgent::velocity() const {
  NavWorld* n = nav();
  return n ? n->velocity(id_) : Vec3(0);
}
Vec3 NavMeshAgent::nextPosition() const {
  NavWorld* n = nav();
  // A disabled agent has no simulated position, so its object's own is given.
  return n && n->is_valid(id_) ? n->position(id_) : transform().position();
}
void NavMeshAgent::set_nextPosition(const Vec3& p) {
  if (NavWorld* n = nav()) n->set_position(id_, p);
}
Vec3 NavMeshAgent::steeringTarget() const {
  NavWorld* n = nav();
  return n ? n->next_position(id_) : transform().position();
}
float NavMeshAgent::remainingDistance() const {
  NavWorld* n = nav();
  return n ? n->remaining_distance(id_) : NavWorld::kNoDistance;
}
bool NavMeshAgent::remainingDistanceAtMost(float metres) const {
  NavWorld* n = nav();
  // Without a system this compares infinity with the limit, so any finite limit gives false, in
  // step with remainingDistance().
  return n ? n->remaining_within(id_, metres) : NavWorld::kNoDistance <= metres;
}
bool NavMeshAgent::hasPath() const {
  NavWorld* n = nav();
  return n && n->has_path(id_);
}
bool NavMeshAgent::pathPending() const {
  NavWorld* n = nav();
  return n && n->path_pending(id_);
}
bool NavMeshAgent::isPathPartial() const {
  NavWorld* n = nav();
  return n && n->is_partial(id_);
}

void register_nav_mesh_agent_type() {
  // angularSpeed, updatePosition and updateRotation are read straight from the component by
  // after_update; the other settings reach the crowd through params().
  register_component<NavMeshAgent>("NavMeshAgent")
      .field("speed", &NavMeshAgent::speed, "m/s")
      .field("acceleration", &NavMeshAgent::acceleration, "m/s^2")
      .field("angularSpeed", &NavMeshAgent::angularSpeed, "degrees/s, for updateRotation")
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance, "m before the destination where it comes to rest")
      .field("radius", &NavMeshAgent::radius, "m")
      .field("height", &NavMeshAgent::height, "m")
      .field("updatePosition", &NavMeshAgent::updatePosition, "the agent moves its object (off: the object moves itself, the agent follows)")
      .field("updateRotation", &NavMeshAgent::updateRotation, "the agent turns its object toward where it walks")
      .field("isStopped", &NavMeshAgent::isStopped, "keeps the path but stands still")
      .op("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace sky
