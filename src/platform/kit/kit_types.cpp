/*
 * Gathers the kit's separate registration functions behind one entry point that runs them as a
 * single guarded batch.
 */
#include "platform/kit/kit_types.h"

#include "platform/kit/follow_camera.h"
#include "platform/kit/game_interface.h"
#include "platform/kit/roaming_character.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/kit/zone_events.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_kit_types() {
  register_once([] {
    // A new kit type is reached through this entry point only once its own register function is
    // called here.
    register_third_person_user_control_type();
    register_follow_camera_type();
    register_game_interface_type();
    register_roaming_character_type();
    register_zone_types();
  });
}

}  // namespace sky
