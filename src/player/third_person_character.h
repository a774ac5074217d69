#pragma once
// The player's character: the shared locomotion, driven every physics step by
// the kit's input controller, plus the showroom job's zone triggers.
#include "platform/engine/game_object.h"
#include "player/character_locomotion.h"

namespace sky {

class ThirdPersonCharacter : public CharacterLocomotion {
public:
  bool UseScaleCapsuleForCrouch = false;     ///< crouch shrinks the capsule
  bool UsePreventStandingInLowHead = false;  ///< a low ceiling on HeadLayer keeps it crouched

  // Objects switched by the zone triggers.
  Ref<GameObject> parkinglot;     ///< shown on entering "ShowroomBuy"
  Ref<GameObject> ActiveEnemies;  ///< shown on entering "Parking"
  Ref<GameObject> MoneyBags;      ///< hidden 3 s after entering "Parking"
  Ref<GameObject> enemyon;        ///< shown on entering "Parking"
  Ref<GameObject> OffMoney;       ///< kept for the scenes; not used

  void OnTriggerEnter(Collider& other) override;
  /// Hides MoneyBags (the delayed call of the "Parking" zone).
  void DelayFire();

protected:
  bool scales_capsule_for_crouch() const override { return UseScaleCapsuleForCrouch; }
  bool tests_low_headroom() const override { return UsePreventStandingInLowHead; }
  float rising_ground_check_distance() const override { return 0.3f; }
};

void register_third_person_character_type();

}  // namespace sky
