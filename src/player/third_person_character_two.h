#pragma once
// The enemies' character: the shared locomotion, driven every frame by the
// pursuit controller with the navigation agent's desired velocity.
#include "player/character_locomotion.h"

namespace sky {

class ThirdPersonCharacterTwo : public CharacterLocomotion {
public:
  /// The enemy is within striking range: sets the animator's "Engaged".
  void InRangeEnemy();
  /// The enemy left striking range: clears "Engaged".
  void OutOfEnemyRange();

protected:
  bool scales_capsule_for_crouch() const override { return true; }
  bool tests_low_headroom() const override { return true; }
  float rising_ground_check_distance() const override { return 0.01f; }
};

void register_third_person_character_two_type();

}  // namespace sky
