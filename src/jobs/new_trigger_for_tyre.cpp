/*
 * Moves the tyre job on by one step when the player's object enters: the next step's object
 * appears and the old wheel goes. The player is recognised by object name, not by tag.
 */
#include "jobs/new_trigger_for_tyre.h"

#include "jobs/trigger_tyre.h"
#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"

namespace sky {

void NewTriggerForTyre::OnTriggerEnter(Collider& other) {
  if (other.game_object().name() != TRIGGERTYRE::kPlayerName) return;
  refs_.set_active(NextTyreChange, "NextTyreChange", true);
  refs_.set_active(Wheel2, "Wheel2", false);
}

void register_new_trigger_for_tyre() {
  register_component<NewTriggerForTyre>("NewTriggerForTyre")
      .field("NextTyreChange", &NewTriggerForTyre::NextTyreChange, "the next step's object, shown")
      .field("Wheel2", &NewTriggerForTyre::Wheel2, "the wheel taken off, hidden");
}

}  // namespace sky
