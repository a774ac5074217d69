/*
 * Gathers the registration of the player's component types behind a single entry point. The calls
 * sit in a lambda handed to register_once, so calling the entry point again does not register the
 * types a second time.
 */
#include "player/player_types.h"

#include "player/actionfeatures.h"
#include "player/actions.h"
#include "player/end_point.h"
#include "player/fall_recovery.h"
#include "player/qm_char_controller.h"
#include "player/third_person_character.h"
#include "player/third_person_character_two.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_player_types() {
  register_once([] {
    register_third_person_character_type();
    register_third_person_character_two_type();
    register_qm_char_controller_type();
    register_actions_types();
    register_actionfeatures_type();
    register_end_point_type();
    register_fall_recovery();
  });
}

}  // namespace sky
