/*
 * Each frame reduces to one of three outcomes: stand still, pursue, or turn and attack. Start
 * looks up the agent, the locomotion and the fighter once, and Update checks each for null before
 * using it. The range test keeps the seen flag; while it is set, the agent receives the target's
 * position and its desired velocity is handed to the locomotion, which moves the body.
 */
#include "combat/ai_character_control_type_two.h"

#include "combat/player_fighting_mech.h"
#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"

namespace sky {

namespace {
// At a frame time of 0.02 s the body makes 4% of the remaining turn, so it turns fast at first and
// slows as it lines up.
constexpr float kTurnRate = 2;  // share of the remaining turn per second
}  // namespace

void AICharacterControlTypeTwo::Start() {
  agent_ = game_object().get_component_in_children<NavMeshAgent>(true);
  character_ = get_component<ThirdPersonCharacterTwo>();
  m_FighterCharacter = get_component<PlayerFightingMech>();
  // The locomotion turns the body; the agent only carries it along.
  if (NavMeshAgent* a = agent_.get()) {
    a->updateRotation = false;
    a->updatePosition = true;
  }
}

void AICharacterControlTypeTwo::stand() {
  // The agent would otherwise carry the standing body on to the last destination.
  if (NavMeshAgent* a = agent_.get()) a->isStopped = true;
  if (ThirdPersonCharacterTwo* c = character_.get()) {
    c->Move(Vec3(0), false, false);
    c->OutOfEnemyRange();
  }
  if (PlayerFightingMech* f = m_FighterCharacter.get()) f->Fight(false);
}

void AICharacterControlTypeTwo::Update() {
  Transform* goal = target.get();
  if (!goal) {
    // The seen flag is kept here, so with FollowOnceSeen an enemy that was already pursuing goes
    // after its next target at any distance.
    stand();
    return;
  }
  const Vec3 here = transform().position();
  const Vec3 there = goal->position();
  // With Range 10, a target at 8 m sets the flag and one at 12 m clears it; under FollowOnceSeen
  // the flag keeps its earlier value, so a target never seen stays unseen.
  if (glm::distance(here, there) <= Range) {
    seen = true;
  } else if (!FollowOnceSeen) {
    seen = false;
  }
  if (!seen) {
    stand();
    return;
  }

  NavMeshAgent* a = agent_.get();
  ThirdPersonCharacterTwo* c = character_.get();
  PlayerFightingMech* fighter = m_FighterCharacter.get();
  if (a) {
    // Undoes the stop that stand() left on the agent.
    a->isStopped = false;
    a->SetDestination(there);
  }
  // Without an agent this branch is never taken, so such an enemy does not attack.
  if (a && a->remainingDistanceAtMost(a->stoppingDistance)) {
    const Vec3 to_target = there - here;
    // Normalizing a zero vector would give NaNs, so a target at the same point leaves the rotation
    // alone.
    if (glm::dot(to_target, to_target) > 1e-8f) {
      // The clamp matters from frames of 0.5 s on, where the share would pass 1 and overshoot the
      // target direction.
      const float t = glm::clamp(kTurnRate * time().delta_time(), 0.0f, 1.0f);
      transform().set_rotation(glm::slerp(transform().rotation(), look_rotation(glm::normalize(to_target)), t));
    }
    if (fighter) {
      if (!OverriddenHits.empty()) {
        fighter->GenerateHit(OverriddenHits);
      } else {
        fighter->GenerateHit();
      }
      fighter->Fight(true);
    }
    if (c) c->InRangeEnemy();
  } else {
    if (fighter) fighter->Fight(false);
    if (c) c->OutOfEnemyRange();
  }
  if (c) c->Move(a ? a->desiredVelocity() : Vec3(0), false, false);
}

void AICharacterControlTypeTwo::StartFollow() { seen = true; }

void AICharacterControlTypeTwo::SetTarget(Transform* new_target) { target = new_target; }

void register_ai_character_control_type_two() {
  register_component<AICharacterControlTypeTwo>("AICharacterControlTypeTwo")
      .field("target", &AICharacterControlTypeTwo::target, "what the enemy pursues")
      .field("Range", &AICharacterControlTypeTwo::Range, "sight radius (m), measured in 3D")
      .field("OverriddenHits", &AICharacterControlTypeTwo::OverriddenHits, "attack rows to choose from; empty: all")
      .field("FollowOnceSeen", &AICharacterControlTypeTwo::FollowOnceSeen, "keep pursuing after the target has left Range")
      .op("StartFollow", &AICharacterControlTypeTwo::StartFollow)
      .op("SetTarget", &AICharacterControlTypeTwo::SetTarget);
}

}  // namespace sky
