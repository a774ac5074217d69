/*
 * Once a collider tagged "Player" enters, the referenced door object is switched off; other
 * visitors are ignored, and nothing here switches it on again.
 */
#include "jobs/door_trigger.h"

#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"

namespace sky {

void DoorTrigger::OnTriggerEnter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  refs_.set_active(TriggeredDoor, "TriggeredDoor", false);
}

void register_door_trigger() {
  register_component<DoorTrigger>("DoorTrigger").field("TriggeredDoor", &DoorTrigger::TriggeredDoor, "switched off (opened) by the player's entry");
}

}  // namespace sky
