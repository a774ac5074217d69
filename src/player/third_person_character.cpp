/*
 * Switches scene objects on when the character enters a tagged trigger zone, and registers the
 * component's settings and its DelayFire op. Each object reference may be left unset, so it is
 * tested before use. Entering "Parking" also schedules DelayFire, which hides MoneyBags three
 * seconds after the other objects appear.
 */
#include "player/third_person_character.h"

#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace sky {

void ThirdPersonCharacter::OnTriggerEnter(Collider& other) {
  const GameObject& zone = other.game_object();
  if (zone.compare_tag("ShowroomBuy")) {
    if (parkinglot) parkinglot->set_active(true);
  }
  if (zone.compare_tag("Parking")) {
    if (ActiveEnemies) ActiveEnemies->set_active(true);
    if (enemyon) enemyon->set_active(true);
    // The delayed call names its method by string, the same name under which the op is registered
    // below, so rename both together.
    invoke("DelayFire", 3);
  }
  // This destroys the character's own object, not the zone, so it comes after the other tag tests.
  if (zone.compare_tag("Offit")) world().destroy(game_object());
}

void ThirdPersonCharacter::DelayFire() {
  if (MoneyBags) MoneyBags->set_active(false);
}

void register_third_person_character_type() {
  using F = LocomotionFields<ThirdPersonCharacter>;
  auto b = register_component<ThirdPersonCharacter>("ThirdPersonCharacter");
  F::speed_settings(b);
  F::layers(b, /*head_first=*/true);
  b.field("UseScaleCapsuleForCrouch", &ThirdPersonCharacter::UseScaleCapsuleForCrouch, "crouch shrinks the capsule")
      .field("UsePreventStandingInLowHead", &ThirdPersonCharacter::UsePreventStandingInLowHead, "a low ceiling on HeadLayer keeps it crouched");
  F::state(b);
  b.field("parkinglot", &ThirdPersonCharacter::parkinglot, "shown on entering \"ShowroomBuy\"")
      .field("ActiveEnemies", &ThirdPersonCharacter::ActiveEnemies, "shown on entering \"Parking\"")
      .field("MoneyBags", &ThirdPersonCharacter::MoneyBags, "hidden 3 s after entering \"Parking\"")
      .field("enemyon", &ThirdPersonCharacter::enemyon, "shown on entering \"Parking\"")
      .field("OffMoney", &ThirdPersonCharacter::OffMoney, "kept for the scenes; not used")
      .op("DelayFire", &ThirdPersonCharacter::DelayFire);
}

}  // namespace sky
