/*
 * Turns the enemy's range changes into the animator's "Engaged" flag and registers both calls as
 * ops of the component. Without an animator the calls do nothing.
 */
#include "player/third_person_character_two.h"

namespace sky {

namespace {

// Set by every enemy every frame: looked up by name once.
int engaged_parameter() {
  // The static is initialised on the first call and then shared by all instances.
  static const int id = Animator::StringToHash("Engaged");
  return id;
}

}  // namespace

void ThirdPersonCharacterTwo::InRangeEnemy() {
  if (Animator* a = animator()) a->SetBool(engaged_parameter(), true);
}

void ThirdPersonCharacterTwo::OutOfEnemyRange() {
  if (Animator* a = animator()) a->SetBool(engaged_parameter(), false);
}

void register_third_person_character_two_type() {
  using F = LocomotionFields<ThirdPersonCharacterTwo>;
  auto b = register_component<ThirdPersonCharacterTwo>("ThirdPersonCharacterTwo");
  F::speed_settings(b);
  F::state(b);
  F::layers(b, /*head_first=*/false);
  b.op("InRangeEnemy", &ThirdPersonCharacterTwo::InRangeEnemy)
      .op("OutOfEnemyRange", &ThirdPersonCharacterTwo::OutOfEnemyRange);
}

}  // namespace sky
