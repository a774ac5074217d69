/*
 * Switches the referenced button off when a collider tagged "Player" enters the zone; any other
 * collider leaves it as it is.
 */
#include "jobs/guidlenies.h"

#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"

namespace sky {

void guidlenies::OnTriggerEnter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  refs_.set_active(button, "button", false);
}

void register_guidlenies() { register_component<guidlenies>("guidlenies").field("button", &guidlenies::button, "hidden on the player's entry"); }

}  // namespace sky
