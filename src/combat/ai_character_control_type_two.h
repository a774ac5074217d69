#pragma once
// The brain of a melee enemy: sees its target within a range, walks to it
// over the navmesh through its locomotion and, within the agent's stopping
// distance, faces it and attacks through its fighting component.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "player/third_person_character_two.h"

namespace sky {

class PlayerFightingMech;

class AICharacterControlTypeTwo : public Behaviour {
public:
  Ref<Transform> target;          ///< what the enemy pursues
  float Range = 10;               ///< sight radius (m), measured in 3D
  std::vector<int> OverriddenHits;  ///< attack rows to choose from; empty: all
  bool FollowOnceSeen = false;    ///< keep pursuing after the target has left Range

  /// The path finder, on the enemy or its children; found before the first frame.
  NavMeshAgent* agent() const { return agent_.get(); }
  /// The enemy's locomotion.
  ThirdPersonCharacterTwo* character() const { return character_.get(); }

  void Start() override;
  void Update() override;

  /// Starts the pursuit (the next frame's range test may end it again).
  void StartFollow();
  void SetTarget(Transform* new_target);

  bool is_seen() const { return seen; }

private:
  void stand();

  Ref<NavMeshAgent> agent_;
  Ref<ThirdPersonCharacterTwo> character_;
  Ref<PlayerFightingMech> m_FighterCharacter;
  bool seen = false;
};

void register_ai_character_control_type_two();

}  // namespace sky
