/*
 * Opens and closes a passage by switching door objects off and on as the player crosses a trigger
 * zone. Entering opens Door1 alone, while leaving closes all three doors.
 */
#include "jobs/door_slider.h"

#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"

namespace sky {

void Doorslider::OnTriggerEnter(Collider& other) {
  // Other colliders crossing the zone must not move the doors, so both handlers filter on the
  // Player tag.
  if (!other.game_object().compare_tag("Player")) return;
  refs_.set_active(Door1, "Door1", false);
}

void Doorslider::OnTriggerExit(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  debug_log("door closed");
  refs_.set_active(Door1, "Door1", true);
  refs_.set_active(Door2, "Door2", true);
  refs_.set_active(Door3, "Door3", true);
}

void register_doorslider() {
  register_component<Doorslider>("Doorslider")
      .field("Door1", &Doorslider::Door1, "opened (switched off) when the player enters; closed again when the player leaves")
      .field("Door2", &Doorslider::Door2, "closed (switched on) when the player leaves")
      .field("Door3", &Doorslider::Door3, "an active door is closed, an inactive one open");
}

}  // namespace sky
